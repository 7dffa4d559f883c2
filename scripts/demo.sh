#!/usr/bin/env bash
# The quick start: installs what building needs (nothing of the tests, the
# benchmarks or the Python package), builds the module and the geospot command
# (Release), shows what the module reads from every bundled sample, and
# converts them all to PNG files in out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
build="${GEOSPOT_BUILD_DIR:-build-release}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGEOSPOT_BUILD_TESTS=OFF -DGEOSPOT_BUILD_BENCH=OFF \
      -DGEOSPOT_BUILD_PYTHON=OFF >/dev/null
cmake --build "$build" -j "${GEOSPOT_JOBS:-$(nproc)}" --target geospot geospot_module >/dev/null

echo "== geospot module"
"$build/geospot" module
echo
echo "== geospot info examples/*.bil"
"$build/geospot" info examples/*.bil
echo
echo "== geospot convert examples/*.bil --out-dir out"
"$build/geospot" convert examples/*.bil --out-dir out
echo
echo "PNG files of every sample are in $(pwd)/out/"
