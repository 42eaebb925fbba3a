#!/usr/bin/env bash
# Builds the libFuzzer targets of the image and window-description readers
# with clang (address and undefined-behaviour checks) into build/fuzz and runs
# each for a bounded time, seeded with a valid image and form.
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_JOBS     compile jobs (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-2}
out=build/fuzz
cxx=${FUZZ_CXX:-clang++}
common=(-std=c++20 -g -O1 -I. -fsanitize=address,undefined -fno-sanitize-recover=undefined)
mkdir -p "$out/obj" "$out/artifacts"

# The library once, instrumented for the fuzzer but without its main.
objects=()
for source in image/*.cpp; do
  object="$out/obj/$(basename "${source%.cpp}").o"
  objects+=("$object")
  "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -c "$source" -o "$object" &
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
done
wait

"$cxx" "${common[@]}" tests/fuzz/make_seeds.cpp tests/image/samples.cpp "${objects[@]}" \
  -fsanitize=fuzzer-no-link -o "$out/make_seeds"
for target in image form; do
  "$cxx" "${common[@]}" -fsanitize=fuzzer "tests/fuzz/${target}_fuzz.cpp" "${objects[@]}" -o "$out/${target}_fuzz"
done

rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"

failed=()
for target in image form; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  if ! "$out/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/${target}-" "$corpus" "$out/seeds/$target"; then
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: FAILED: ${failed[*]} (inputs in $out/artifacts)" >&2
  exit 1
fi
echo "fuzz: no failures"
