#!/usr/bin/env bash
# scripts/install-deps.sh for a user without root and for root, with packages
# hidden from it: what it asks for, the line it prints, what it installs.
# Usage: install-deps-test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/stand-ins.sh"
script="$1/scripts/install-deps.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
make_stand_ins "$tmp/bin"
export PATH="$tmp/bin:$PATH" APT_LOG="$tmp/apt.log"
unset CI

# case: uid, hidden packages, CI, arguments, exit status, what stderr holds (a grep -E pattern; empty: nothing)
cases=(
  "1000|hyperfine||build|0|"
  "1000|hyperfine||build tests|0|"
  "1000|hyperfine||build benchmarks timing|1|missing Debian packages for the end-to-end timings of scripts/bench.sh: hyperfine$"
  "1000|hyperfine||base timing|1|missing Debian packages for the end-to-end timings of scripts/bench.sh: hyperfine$"
  "1000|hyperfine libpng-dev||build timing|1|run(ning)? as root: apt-get install --no-install-recommends libpng-dev hyperfine$"
  "1000|hyperfine||--optional timing|3|^skipped: the end-to-end timings of scripts/bench.sh: missing Debian packages hyperfine$"
  "1000|pybind11-dev||--optional python|3|as root: apt-get install --no-install-recommends pybind11-dev$"
  "1000|pybind11-dev||--optional dask|0|"
  "1000|pybind11-dev|true|--optional python|1|CI installs every package"
  "1000|xxhash||--optional xxhsum|3|^skipped: the check of geospot checksum against xxhsum"
  "1000|||base|0|"
  "1000|||nonsense|2|usage"
  "0|hyperfine||build timing|0|installing: hyperfine"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r uid hidden ci args want pattern <<<"$entry"
  : >"$APT_LOG"
  status=0
  # shellcheck disable=SC2086  # the arguments are words
  FAKE_UID="$uid" HIDDEN="$hidden" CI="$ci" "$script" $args 2>"$tmp/err" || status=$?
  label="uid $uid, without '$hidden', CI '$ci': install-deps.sh $args"
  [ "$status" -eq "$want" ] || fail "$label: exit status $status, expected $want; it said: $(cat "$tmp/err")"
  if [ -z "$pattern" ]; then
    [ ! -s "$tmp/err" ] || fail "$label said: $(cat "$tmp/err")"
  else
    grep -qE -- "$pattern" "$tmp/err" || fail "$label did not say /$pattern/: $(cat "$tmp/err")"
  fi
  ! grep -q sudo "$tmp/err" || fail "$label assumes sudo: $(cat "$tmp/err")"
  if [ "$uid" -eq 0 ] && [ -n "$hidden" ]; then
    grep -qx "apt-get install -y -qq --no-install-recommends $hidden" "$APT_LOG" ||
      fail "$label: root did not install $hidden: $(cat "$APT_LOG")"
  else
    [ ! -s "$APT_LOG" ] || fail "$label ran apt-get: $(cat "$APT_LOG")"
  fi
done
echo "install-deps.sh: ${#cases[@]} cases"
