#!/usr/bin/env bash
# Cross-builds the module as a 32-bit Windows DLL with MinGW-w64, checks that
# it exports exactly its two entry points, and runs the Windows test program
# under Wine, headless. Fails loudly when the toolchain or Wine is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
  echo "error: $*" >&2
  echo "error: the Windows tests did NOT run" >&2
  exit 1
}

scripts/install-deps.sh windows || die "MinGW-w64 for i686 and 32-bit Wine could not be installed"
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-windres i686-w64-mingw32-objdump wine wineboot; do
  command -v "$tool" >/dev/null || die "$tool not found"
done

build="${GEOSPOT_WIN32_BUILD_DIR:-build-win32}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGEOSPOT_WERROR=ON -DGEOSPOT_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

dll="$build/geospot-reader.dll"
exports="$(i686-w64-mingw32-objdump -p "$dll" |
           sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
echo "exports of $dll: $exports"
[ "$exports" = "moduleIdentify newRastrelFileAnalyzer " ] ||
  die "$dll must export exactly moduleIdentify and newRastrelFileAnalyzer, undecorated"

# A private, throw-away Wine prefix; no display and no Mono or Gecko needed.
prefix="$(mktemp -d "${TMPDIR:-/tmp}/geospot-wine.XXXXXX")"
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEARCH=win32
unset DISPLAY WAYLAND_DISPLAY
wineboot --init >/dev/null 2>&1 || die "wineboot could not set up a Wine prefix"
wineserver -w

echo "== Windows test program under $(wine --version)"
wine "$build/geospot_windows_tests.exe"
