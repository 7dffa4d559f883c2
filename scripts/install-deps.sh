#!/usr/bin/env bash
# Installs the Debian packages that parts of the project need, part by part.
# As root it installs what is missing. Otherwise a part that is needed stops
# the caller with the apt-get line to run as root, and an optional part
# (--optional) is skipped with one line saying what it needs; under CI
# (CI=true), which installs everything, an optional part missing is an error.
# Usage: scripts/install-deps.sh [--optional] PART...
#   PART: build tests xxhsum python dask xarray benchmarks timing sanitize install windows,
#         or base (every part but windows) or all
# Exit status: 0 when every part is there, 3 when an optional part is skipped,
# 1 when a needed part is missing, 2 for a usage error.
set -euo pipefail

declare -A packages what
packages[build]="cmake g++ make pkg-config libpng-dev libtiff-dev zlib1g-dev libdeflate-dev libzstd-dev libisal-dev libxxhash-dev"
what[build]="building the module and geospot"
packages[tests]="libgtest-dev libgmock-dev"
what[tests]="the test suite"
packages[xxhsum]="xxhash"
what[xxhsum]="the check of geospot checksum against xxhsum"
packages[python]="pybind11-dev python3-dev python3-numpy python3-pytest"
what[python]="the Python package and its tests"
packages[dask]="python3-dask python3-distributed"
what[dask]="the Python package's dask tests"
packages[xarray]="python3-xarray"
what[xarray]="the Python package's xarray tests"
packages[benchmarks]="libbenchmark-dev"
what[benchmarks]="the benchmark programs"
packages[timing]="hyperfine time python3"
what[timing]="the end-to-end timings of scripts/bench.sh"
packages[sanitize]="clang libclang-rt-14-dev"
what[sanitize]="the sanitizer and fuzzer builds"
packages[install]="dpkg-dev file lintian"
what[install]="the install and package check"
# The Windows DLL: clang-cl (clang-tools-14), lld-link (lld-14), llvm-dlltool,
# llvm-rc, llvm-lib and llvm-readobj (llvm-14), 32-bit Wine to run its tests, and
# python3 for the reference the tests compare with.
packages[windows]="clang-14 clang-tools-14 lld-14 llvm-14 wine wine32:i386 python3"
what[windows]="the 32-bit Windows DLL and its tests under Wine"
base=(build tests xxhsum python dask xarray benchmarks timing sanitize install)

usage() { echo "usage: $0 [--optional] PART...   (parts: ${base[*]} windows base all)" >&2; exit 2; }

optional=0
if [ "${1:-}" = --optional ]; then optional=1; shift; fi
named=()
for part in "${@:-base}"; do
  case "$part" in
    base) named+=("${base[@]}") ;;
    all) named+=("${base[@]}" windows) ;;
    *) [ -n "${packages[$part]:-}" ] || usage; named+=("$part") ;;
  esac
done
parts=()  # each part once, however often it is named
for part in "${named[@]}"; do
  [[ " ${parts[*]} " == *" $part "* ]] || parts+=("$part")
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
declare -A lacking  # part: its packages that are missing
for part in "${parts[@]}"; do
  for p in ${packages[$part]}; do
    installed "$p" && continue
    lacking[$part]="${lacking[$part]:-}${lacking[$part]:+ }$p"
    [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  line="apt-get install --no-install-recommends ${missing[*]}"
  if [ "$optional" -eq 1 ] && [ "${CI:-}" != true ]; then
    for part in "${parts[@]}"; do
      [ -n "${lacking[$part]:-}" ] && echo "skipped: ${what[$part]}: missing Debian packages ${lacking[$part]}" >&2
    done
    echo "  to include it, run as root: $line" >&2
    exit 3
  fi
  for part in "${parts[@]}"; do
    [ -n "${lacking[$part]:-}" ] && echo "error: missing Debian packages for ${what[$part]}: ${lacking[$part]}" >&2
  done
  [ "${CI:-}" = true ] && echo "error: CI installs every package, so none may be missing" >&2
  echo "install them by running as root: $line" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
for p in "${missing[@]}"; do
  case "$p" in
    *:i386) dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
done
echo "installing: ${missing[*]}" >&2
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
