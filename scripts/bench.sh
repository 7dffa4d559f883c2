#!/usr/bin/env bash
# Builds Release into build-bench and runs the micro-benchmarks (bench/report.py)
# and the end-to-end timings (bench/run-e2e.sh, and bench/run-parallel.sh for one
# large image on many threads). Prints every figure with PASS or MISS; the exit
# status only says whether everything ran.
# Usage: scripts/bench.sh [--micro-only|--e2e-only|--parallel-only]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build tests benchmarks timing
build="${GEOSPOT_BENCH_BUILD_DIR:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGEOSPOT_BUILD_BENCH=ON -DGEOSPOT_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target geospot_bench geospot geospot_make_samples geospot_module \
  geospot_bench_picture geospot_png_reference >/dev/null

echo "== machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores"
if [ "${1:-}" = "--parallel-only" ]; then
  bench/run-parallel.sh "$build"
  exit 0
fi
if [ "${1:-}" != "--e2e-only" ]; then
  echo "== micro-benchmarks"
  python3 bench/report.py --bench "$build/bench/geospot_bench" --repetitions "${GEOSPOT_BENCH_REPETITIONS:-15}"
fi
if [ "${1:-}" != "--micro-only" ]; then
  echo "== end to end"
  bench/run-e2e.sh "$build"
  echo "== one large image on many threads"
  bench/run-parallel.sh "$build"
fi
if [ "${1:-}" != "--micro-only" ] && cmake --build "$build" --target help | grep -q geospot_python; then
  echo "== the Python package"
  cmake --build "$build" -j "$(nproc)" --target geospot_python >/dev/null
  /usr/bin/python3 bench/python_bench.py --build "$build"
fi
