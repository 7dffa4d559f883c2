#!/usr/bin/env bash
# Regenerates the bundled sample images in examples/ with the generator.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${GEOSPOT_BUILD_DIR:-build-release}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target geospot_make_samples >/dev/null
mkdir -p examples
"$build/geospot-make-samples" --examples examples
"$build/geospot-make-samples" --list
