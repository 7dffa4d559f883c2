#!/usr/bin/env bash
# Builds the libFuzzer fuzzers (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds (default 60). Fails when a fuzzer
# finds a crash, a leak, a sanitizer report or a timeout; the input that failed is
# left in build-fuzz/artifacts/<fuzzer>/ and belongs in fuzz/regressions/<fuzzer>/,
# with a line in that folder's README.md on the fault it caught.
# Usage: scripts/fuzz.sh [seconds] [fuzzer...]   (fuzzers: keyword_scanner recognition pipeline)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
fuzzers=("$@")
[ ${#fuzzers[@]} -eq 0 ] && fuzzers=(keyword_scanner recognition pipeline)
build="${GEOSPOT_FUZZ_BUILD_DIR:-build-fuzz}"

scripts/install-deps.sh build sanitize
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DGEOSPOT_WERROR=ON -DGEOSPOT_SANITIZE=address,undefined \
  -DGEOSPOT_BUILD_FUZZ=ON -DGEOSPOT_BUILD_TESTS=OFF -DGEOSPOT_BUILD_TOOLS=OFF -DGEOSPOT_BUILD_BENCH=OFF >/dev/null
targets=()
for f in "${fuzzers[@]}"; do targets+=("fuzz_$f"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
run_one() {
  local f="$1"
  local corpus="$build/corpus/$f"       # grows across runs; the seeds stay untouched
  local artifacts="$build/artifacts/$f/"
  local log="$build/logs/$f.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  local extra=()
  [ "$f" = keyword_scanner ] && extra+=(-max_len=1048700)   # room for a one-mebibyte line
  if "$build/fuzz/fuzz_$f" "${extra[@]}" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -dict=fuzz/geospot.dict -artifact_prefix="$artifacts" "$corpus" "fuzz/corpus/$f" >"$log" 2>&1; then
    echo "== fuzz $f: ${seconds}s, no failure"
    grep -E '^#[0-9]+.*DONE' "$log" | tail -n 1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" || true
  else
    echo "!! fuzzer $f failed (log: $log); last lines:" >&2
    tail -n 40 "$log" >&2
    ls -l "$artifacts" >&2 || true
    return 1
  fi
}

# Side by side when there are cores enough, else one after the other.
status=0
if [ "$(nproc)" -gt "${#fuzzers[@]}" ]; then
  pids=()
  for f in "${fuzzers[@]}"; do
    echo "== fuzz $f for ${seconds}s (log: $build/logs/$f.log)"
    run_one "$f" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
else
  for f in "${fuzzers[@]}"; do
    echo "== fuzz $f for ${seconds}s (log: $build/logs/$f.log)"
    run_one "$f" || status=1
  done
fi
exit $status
