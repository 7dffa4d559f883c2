#!/usr/bin/env bash
# Builds the module's code and the thread tests with clang and ThreadSanitizer
# (build-tsan) and runs the tests that use it from many threads at once. The
# tests link the module's code in: the shared ThreadSanitizer runtime that a
# loaded module would need does not start on this platform. Also runs the
# geospot writers' parallel encoders in-process (geospot_encoder_tests).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build tests sanitize
build="${GEOSPOT_TSAN_BUILD_DIR:-build-tsan}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DGEOSPOT_WERROR=ON -DGEOSPOT_SANITIZE=thread -DGEOSPOT_BUILD_TESTS=ON -DGEOSPOT_BUILD_TOOLS=ON \
  -DGEOSPOT_BUILD_BENCH=OFF -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS= >/dev/null
cmake --build "$build" -j "$(nproc)" --target geospot_thread_tests geospot_encoder_tests
echo "== thread tests under ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir "$build" --output-on-failure -R '^(Threads|Encoding)\.' --timeout 900
