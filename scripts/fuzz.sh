#!/usr/bin/env bash
# Builds the libFuzzer targets of every reader of untrusted bytes with clang
# (address and undefined-behaviour checks) into build/fuzz and runs each for a
# bounded time, seeded with valid inputs:
#   image, form     the application image and window-description readers
#   pe              the PE header and section reader
#   bmp             the plug-in's BMP loader (and a search for what it read)
#   picture_list    the plug-in's picture list, picture paths and tolerance
#   result          the arrow loop's reading of a search result
#   settings        the settings file the runtime reads at start
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_TARGETS  targets to run (default: all, in the order above)
#   FUZZ_JOBS     compile jobs (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
targets=(${FUZZ_TARGETS:-image form pe bmp picture_list result settings})
jobs=${FUZZ_JOBS:-2}
out=build/fuzz
cxx=${FUZZ_CXX:-clang++}
common=(-std=c++20 -g -O1 -I. -fsanitize=address,undefined -fno-sanitize-recover=undefined)
mkdir -p "$out/obj" "$out/artifacts"

# The libraries once, instrumented for the fuzzer but without its main.
sources=(app_image/*.cpp vision/*.cpp plugin/picture_list.cpp dance/arrow_keys.cpp tools/pictures/pictures.cpp tests/fuzz/heap_entries.cpp
  runtime/settings/settings_text.cpp runtime/settings/kept_settings.cpp)
declare -A object
for source in "${sources[@]}"; do
  object[$source]="$out/obj/$(echo "${source%.cpp}" | tr / _).o"
  "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -c "$source" -o "${object[$source]}" &
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
done
wait
objects_of() { for source in "$@"; do echo "${object[$source]}"; done; }

image_objects=($(objects_of app_image/*.cpp))
vision_objects=($(objects_of vision/*.cpp))
declare -A target_objects=(
  [image]="${image_objects[*]}"
  [form]="${image_objects[*]}"
  [pe]="${image_objects[*]}"
  [bmp]="${vision_objects[*]}"
  [picture_list]="${vision_objects[*]} $(objects_of plugin/picture_list.cpp)"
  [result]="$(objects_of dance/arrow_keys.cpp tests/fuzz/heap_entries.cpp)"
  [settings]="$(objects_of runtime/settings/settings_text.cpp runtime/settings/kept_settings.cpp)"
)

"$cxx" "${common[@]}" tests/fuzz/make_seeds.cpp tests/app_image/samples.cpp "${image_objects[@]}" \
  $(objects_of tools/pictures/pictures.cpp) -fsanitize=fuzzer-no-link -o "$out/make_seeds"
for target in "${targets[@]}"; do
  "$cxx" "${common[@]}" -fsanitize=fuzzer "tests/fuzz/${target}_fuzz.cpp" ${target_objects[$target]} \
    -o "$out/${target}_fuzz"
done

rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"

failed=()
for target in "${targets[@]}"; do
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
