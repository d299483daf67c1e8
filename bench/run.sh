#!/usr/bin/env bash
# Builds the tool and the benchmark programs in release mode and runs the
# benchmark; results go to bench/results/. Pass --quick for a shorter run.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v gnuplot >/dev/null || missing+=(gnuplot-nox)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPC_BUILD_BENCH=ON \
  -DPC_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j2 >/dev/null
python3 bench/run.py --build build-bench "$@"
