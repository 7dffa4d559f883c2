#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite,
# showing progress and failures; the full output stays in the build folder.
# The parts that need optional Debian packages (the Python package, the
# benchmarks, the xxhsum, dask and xarray checks) are skipped with a line saying what
# to install when those are missing, except under CI (CI=true).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build tests
have() {  # part: 0 when its packages are there, 1 when it is skipped
  local status=0
  scripts/install-deps.sh --optional "$1" || status=$?
  [ "$status" -eq 3 ] && return 1
  [ "$status" -eq 0 ] || exit "$status"
}
options=()
if have python; then
  options+=(-DGEOSPOT_BUILD_PYTHON=AUTO)
  have dask || true       # their tests skip themselves
  have xarray || true
else
  options+=(-DGEOSPOT_BUILD_PYTHON=OFF)
fi
if have benchmarks; then options+=(-DGEOSPOT_BUILD_BENCH=ON); else options+=(-DGEOSPOT_BUILD_BENCH=OFF); fi
have xxhsum || true       # its test skips itself

build="${GEOSPOT_BUILD_DIR:-build}"
jobs="${GEOSPOT_JOBS:-$(nproc)}"   # every core unless GEOSPOT_JOBS says otherwise
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEOSPOT_WERROR=ON -DGEOSPOT_BUILD_TESTS=ON \
      "${options[@]}" >/dev/null
scripts/quiet-run.sh build "$build/build.log" cmake --build "$build" -j "$jobs"
status=0
scripts/quiet-run.sh test "$build/test.log" ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
echo "every test's output: $build/Testing/Temporary/LastTest.log"
exit "$status"
