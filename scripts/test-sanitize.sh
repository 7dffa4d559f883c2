#!/usr/bin/env bash
# Builds the module, the whole test suite and the geospot command with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan) and runs every
# test with leak detection on; any sanitizer report fails the run. Then runs
# the thread tests under ThreadSanitizer (scripts/test-tsan.sh, build-tsan).
# Usage: scripts/test-sanitize.sh [asan|tsan|all]   (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

what="${1:-all}"
scripts/install-deps.sh build tests sanitize

if [ "$what" = asan ] || [ "$what" = all ]; then
  build="${GEOSPOT_ASAN_BUILD_DIR:-build-asan}"
  # The module is a shared object loaded into sanitized executables: every
  # binary links the one shared sanitizer runtime, so that the module's
  # references to it resolve (it is linked with -z defs) and there is a single
  # runtime in the process.
  rt="$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)")"
  link="-shared-libsan -Wl,-rpath,$rt"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DGEOSPOT_WERROR=ON -DGEOSPOT_SANITIZE=address,undefined -DGEOSPOT_BUILD_TESTS=ON -DGEOSPOT_BUILD_BENCH=OFF \
    "-DCMAKE_EXE_LINKER_FLAGS=$link" "-DCMAKE_SHARED_LINKER_FLAGS=$link" >/dev/null
  cmake --build "$build" -j "$(nproc)"
  echo "== test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900
fi

if [ "$what" = tsan ] || [ "$what" = all ]; then
  scripts/test-tsan.sh
fi
