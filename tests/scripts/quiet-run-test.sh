#!/usr/bin/env bash
# scripts/quiet-run.sh on small CMake projects of its own: a test run with a
# test that passes, one that fails and one that skips, and a build that
# fails; piped and at a terminal (a pseudo-terminal of script(1)).
# Usage: quiet-run-test.sh SOURCE_DIR CMAKE CTEST
set -euo pipefail
source "$(dirname "$0")/stand-ins.sh"
quiet="$1/scripts/quiet-run.sh" cmake="$2" ctest="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/tests"
cat >"$tmp/tests/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(quiet NONE)
enable_testing()
foreach(i RANGE 1 30)
  add_test(NAME passes${i} COMMAND sh -c "echo output-of-a-passing-test")
endforeach()
add_test(NAME fails COMMAND sh -c "echo first-line-of-the-failure; echo second-line-of-the-failure; exit 1")
add_test(NAME skips COMMAND sh -c "exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
CMAKE
"$cmake" -S "$tmp/tests" -B "$tmp/tests/build" >/dev/null
run_tests=("$quiet" test "$tmp/test.log" "$ctest" --test-dir "$tmp/tests/build" --output-on-failure -j 4)

# Piped: plain lines, at most one for each tenth of the way; the failure in full.
status=0
"${run_tests[@]}" >"$tmp/piped" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a failing test run exited 0"
grep -q "^FAILED: fails: Failed [0-9.]* sec$" "$tmp/piped" || fail "no FAILED line: $(cat "$tmp/piped")"
grep -A2 "^FAILED: " "$tmp/piped" | grep -q "^first-line-of-the-failure$" &&
  grep -q "^second-line-of-the-failure$" "$tmp/piped" || fail "the failure's output is not shown: $(cat "$tmp/piped")"
! grep -q "output-of-a-passing-test\|Passed\|Start " "$tmp/piped" || fail "passing tests are shown: $(cat "$tmp/piped")"
progress="$(grep -c "^tests: [0-9]*/32 done$" "$tmp/piped")" || true
[ "$progress" -ge 5 ] && [ "$progress" -le 11 ] || fail "$progress progress lines: $(cat "$tmp/piped")"
grep -q "^the whole output: $tmp/test.log$" "$tmp/piped" || fail "the log is not named: $(cat "$tmp/piped")"
grep -q "skips (Skipped)" "$tmp/piped" && grep -q "fails (Failed)" "$tmp/piped" || fail "CTest's summary is not shown"
[ "$(wc -l <"$tmp/piped")" -lt 30 ] || fail "$(wc -l <"$tmp/piped") lines for 32 tests"
grep -q "output-of-a-passing-test" "$tmp/tests/build/Testing/Temporary/LastTest.log" ||
  fail "CTest's log holds no output of the passing tests"
grep -qE "Test +#1: passes1 " "$tmp/test.log" || fail "$tmp/test.log is not CTest's output"

# At a terminal: one line rewritten in place, the failure on lines of its own.
script -qec "$(printf '%q ' "${run_tests[@]}")" "$tmp/typescript" >/dev/null 2>&1 || true
tr -d '\r' <"$tmp/typescript" | grep -q "^first-line-of-the-failure$" || fail "at a terminal, the failure is not shown"
grep -q $'\r\033\[Ktests: [0-9]*/32 passes' "$tmp/typescript" || fail "at a terminal, no updating progress line"
! grep -q "tests: [0-9]*/32 done" "$tmp/typescript" || fail "at a terminal, plain progress lines"

# A build that fails: the compiler's message in full, no progress lines piped beyond the tenths.
mkdir "$tmp/broken"
printf 'int main() { return undeclared_name_here; }\n' >"$tmp/broken/main.cpp"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(broken CXX)\nadd_executable(broken main.cpp)\n' \
  >"$tmp/broken/CMakeLists.txt"
"$cmake" -S "$tmp/broken" -B "$tmp/broken/build" >/dev/null
status=0
"$quiet" build "$tmp/build.log" "$cmake" --build "$tmp/broken/build" >"$tmp/built" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a failing build exited 0"
grep -q "undeclared_name_here" "$tmp/built" || fail "the compiler's message is not shown: $(cat "$tmp/built")"
! grep -q "Building CXX object" "$tmp/built" || fail "the build's progress lines are shown piped: $(cat "$tmp/built")"
grep -q "Building CXX object" "$tmp/build.log" || fail "the build log lacks the build's lines"
echo "quiet-run.sh: a test run and a build, piped and at a terminal"
