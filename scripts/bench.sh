#!/usr/bin/env bash
# Builds and runs the picture-search benchmark in its own build folder
# (build/bench), installing OpenCV (the comparison baseline) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! dpkg-query -W -f='${Status}' libopencv-dev 2>/dev/null | grep -q "install ok installed"; then
  echo "bench: installing libopencv-dev"
  if [ "$(id -u)" -ne 0 ]; then echo "bench: run as root to install libopencv-dev" >&2; exit 1; fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends libopencv-dev
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON
cmake --build build/bench -j "${JOBS:-2}" --target velmora_vision_bench
build/bench/tests/bench/velmora_vision_bench
