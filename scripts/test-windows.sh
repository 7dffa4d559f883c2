#!/usr/bin/env bash
# Cross-builds the module as a 32-bit Windows DLL in the Microsoft C++ ABI
# with clang-cl and lld-link, checks its export and import tables, and runs
# the Windows test hosts under Wine, headless, with the DLL in a folder of
# its own. Fails loudly when the toolchain or Wine is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
  echo "error: $*" >&2
  echo "error: the Windows tests did NOT run" >&2
  exit 1
}

# The Linux build as well: its geospot makes the samples' reference.
scripts/install-deps.sh build tests windows || die "clang-cl, lld-link, the LLVM tools, 32-bit Wine or the Linux build's packages could not be installed"

# Debian names the LLVM tools with their version.
llvm_tool() {
  local name
  for name in "$1" "$1-16" "$1-15" "$1-14"; do
    if command -v "$name" >/dev/null; then echo "$name"; return; fi
  done
  die "$1 not found"
}
for tool in clang-cl lld-link llvm-dlltool llvm-rc llvm-lib; do llvm_tool "$tool" >/dev/null; done
readobj="$(llvm_tool llvm-readobj)"
for tool in wine wineboot wineserver; do command -v "$tool" >/dev/null || die "$tool not found"; done

build="${GEOSPOT_WIN32_BUILD_DIR:-build-win32}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-clang-cl-i686.cmake -DCMAKE_BUILD_TYPE=Release \
      -DGEOSPOT_WERROR=ON -DGEOSPOT_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
dll="$build/geospot-reader.dll"

# The export table: exactly the two plain names.
exports="$("$readobj" --coff-exports "$dll" | sed -n 's/^ *Name: \(.\+\)$/\1/p' | sort | tr '\n' ' ')"
echo "exports of $dll: $exports"
[ "$exports" = "moduleIdentify newRastrelFileAnalyzer " ] ||
  die "$dll must export exactly moduleIdentify and newRastrelFileAnalyzer, undecorated"
# The import table: KERNEL32.dll and msvcrt.dll, nothing else.
imports="$("$readobj" --coff-imports "$dll" | sed -n 's/^ *Name: \(.\+\)$/\1/p' | sort | tr '\n' ' ')"
echo "imports of $dll: $imports"
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] || die "$dll must import from KERNEL32.dll and msvcrt.dll only"
# The handler table that lets 32-bit Windows run the DLL's exception handlers.
"$readobj" --coff-load-config "$dll" | grep -q 'SEHandlerCount: [1-9]' ||
  die "$dll has no SafeSEH handler table (its load configuration record is missing)"

# The reference for the samples: every row and every tag as the Linux build
# of the same module code delivers them.
linux="${GEOSPOT_BUILD_DIR:-build}"
[ -f "$linux/CMakeCache.txt" ] ||
  cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEOSPOT_WERROR=ON >/dev/null
cmake --build "$linux" -j "$(nproc)" --target geospot geospot_module >/dev/null

# A private, throw-away Wine prefix; no display and no Mono or Gecko needed.
# The DLL goes into a folder of its own, apart from the test programs, as a
# plug-in does: Windows looks there for nothing the DLL might need.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/geospot-wine.XXXXXX")"
cleanup() {
  WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/prefix" "$scratch/plugins" "$scratch/reference"
cp "$dll" "$scratch/plugins/"
"$linux/geospot" --module "$linux/geospot-reader.so" convert --format raw --out-dir "$scratch/reference" examples/*.bil \
  >/dev/null
"$linux/geospot" --module "$linux/geospot-reader.so" info --palette --json examples/*.bil | python3 -c '
import json, os, sys
for line in sys.stdin:
    d = json.loads(line)
    palette = d.get("palette")
    print(os.path.splitext(os.path.basename(d["file"]))[0], d["width"], d["height"], d["bitsPerSample"],
          d["samplesPerPixel"], d["photometric"], d["resolutionUnit"], repr(float(d["xResolution"])),
          repr(float(d["yResolution"])), " ".join(str(c) for e in palette for c in e) if palette else "-")
' >"$scratch/reference/samples.txt" || die "the Linux reference for the samples could not be made"
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEARCH=win32
unset DISPLAY WAYLAND_DISPLAY
wineboot --init >/dev/null 2>&1 || die "wineboot could not set up a Wine prefix"
wineserver -w
plugin="$(winepath -w "$scratch/plugins/geospot-reader.dll" 2>/dev/null)" || die "winepath failed"
GEOSPOT_SAMPLES="$(winepath -w "$PWD/examples")" GEOSPOT_REFERENCE="$(winepath -w "$scratch/reference")"
export GEOSPOT_SAMPLES GEOSPOT_REFERENCE

echo "== Windows test hosts under $(wine --version), the DLL at $plugin"
status=0
for program in geospot_vtable_host geospot_windows_tests geospot_windows_unit_tests; do
  echo "== $program"
  wine "$build/$program.exe" "$plugin" || { echo "error: $program failed" >&2; status=1; }
done
exit $status
