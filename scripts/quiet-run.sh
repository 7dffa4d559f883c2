#!/usr/bin/env bash
# Runs a build (cmake --build) or a test run (ctest --output-on-failure) with
# its whole output kept in a log file, and shows only how far it has got and
# what went wrong: progress as one updating line at a terminal, a plain line
# every tenth of the way when piped; a build's messages (errors, warnings) and
# each failed test with its output in full; CTest's closing summary.
# Usage: scripts/quiet-run.sh build|test LOG COMMAND...
# Exit status: the command's.
set -euo pipefail

[ $# -ge 3 ] && { [ "$1" = build ] || [ "$1" = test ]; } ||
  { echo "usage: $0 build|test LOG COMMAND..." >&2; exit 2; }
mode="$1" log="$2"
shift 2
tty=0
[ -t 1 ] && tty=1
width="$(tput cols 2>/dev/null || echo 80)"
mkdir -p "$(dirname "$log")"

# mawk and gawk alike: no gawk extensions.
filter='
function clear() { if (shown) { printf "\r\033[K"; shown = 0 } }
function show(text, step) {
  if (tty) { printf "\r\033[K%s", substr(text, 1, width - 1); shown = 1; fflush() }
  else if (step > laststep) { print text; laststep = step; fflush() }
}
function say(line) { clear(); print line; fflush() }
BEGIN { laststep = -1 }
mode == "build" {
  # Make: "[ 45%] Building CXX object ..."; Ninja: "[12/345] Building CXX object ...".
  if (match($0, /^\[ *[0-9]+%\]/)) {
    percent = substr($0, 2, RLENGTH - 3) + 0
    show(tty ? "build: " $0 : sprintf("build: %d%%", int(percent / 10) * 10), int(percent / 10))
  } else if (match($0, /^\[[0-9]+\/[0-9]+\]/)) {
    split(substr($0, 2, RLENGTH - 2), part, "/")
    show(tty ? "build: " $0 : sprintf("build: %d/%d", part[1], part[2]), int(part[1] * 10 / part[2]))
  } else if ($0 !~ /^Consolidate compiler generated dependencies of target /) {
    say($0)
  }
  next
}
summary { say($0); next }
/^[0-9]+% tests passed, / { summary = 1; say($0); next }
/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / {
  failing = 0
  split($1, count, "/")
  name = $0
  sub(/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /, "", name)
  sub(/ +\.*(\*\*\*| ).*$/, "", name)
  if ($0 ~ /   Passed +[0-9.]+ sec$/ || $0 ~ /\*\*\*Skipped +[0-9.]+ sec$/) {
    show(sprintf("tests: %d/%d %s", count[1], count[2], tty ? name : "done"), int(count[1] * 10 / count[2]))
  } else {
    failing = 1
    result = $0
    sub(/^[^*]*\*\*\*/, "", result)
    gsub(/  +/, " ", result)
    say("FAILED: " name ": " result)
  }
  next
}
/^ *Start +[0-9]+: / { failing = 0; next }
/^Internal ctest changing into directory: / || /^Test project / { next }
failing { say($0); next }
{ say($0) }
END { clear() }
'
set +e
"$@" 2>&1 | tee "$log" | awk -v mode="$mode" -v tty="$tty" -v width="$width" "$filter"
status="${PIPESTATUS[0]}"
set -e
[ "$status" -eq 0 ] || echo "the whole output: $log" >&2
exit "$status"
