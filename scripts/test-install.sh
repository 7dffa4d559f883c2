#!/usr/bin/env bash
# Installs the project as a host developer gets it and builds the example host
# (examples/host/) against nothing but the installed files, with find_package
# and with pkg-config, then reads samples through the installed module:
#   - a `cmake --install --prefix` of the default layout (lib/geospot/);
#   - a DESTDIR staging of the Debian layout (prefix /usr, lib/<multiarch>/geospot/),
#     used from where it was staged, so the CMake package must be relocatable;
#   - the .deb of `cpack -G DEB`: its contents, dependencies and documents, lintian's
#     verdict (no error, no warning), unpacked with dpkg -x,
#     and with --system installed with dpkg -i, used from /usr and removed again; where
#     it holds the Python package, /usr/bin/python3 reads a sample with it as well.
# Usage: scripts/test-install.sh [--system]
# Build folders go to $GEOSPOT_INSTALL_BUILD_DIR (default build-install/).
set -euo pipefail
cd "$(dirname "$0")/.."

system=0
case "${1:-}" in
  --system) system=1 ;;
  "") ;;
  *) echo "usage: $0 [--system]" >&2; exit 2 ;;
esac

scripts/install-deps.sh build install
# The .deb holds the Python package where it is built; checked where it is.
scripts/install-deps.sh --optional python || [ $? -eq 3 ]
for tool in dpkg-shlibdeps dpkg-parsechangelog file gzip lintian; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

builds="${GEOSPOT_INSTALL_BUILD_DIR:-build-install}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
jobs="${GEOSPOT_JOBS:-$(nproc)}"   # every core unless GEOSPOT_JOBS says otherwise
multiarch="$(gcc -print-multiarch)"
strict=(-std=c++17 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wold-style-cast -Werror)
# What goes to include/geospot/: host/, and the class library's exceptions that host/Exceptions.h hands on.
host_headers=(host/*.h platform/include/platform/ClassLibraryExceptions.h)

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

build_project() {  # build folder, install prefix it is configured for
  cmake -S . -B "$1" -DCMAKE_INSTALL_PREFIX="$2" -DGEOSPOT_WERROR=ON -DGEOSPOT_BUILD_TESTS=OFF \
        -DGEOSPOT_BUILD_BENCH=OFF -DGEOSPOT_BUILD_FUZZ=OFF >/dev/null
  cmake --build "$1" -j "$jobs" >/dev/null
}

# The host's sources, away from the source tree, so nothing of it can be found.
cp -r examples/host "$tmp/host-src"
# The README's CMake lines as a host writes them, asking for no language
# standard: the package must make it C++17 even where the compiler's default is
# older (Microsoft's and clang 14's are C++14), which CMAKE_CXX_STANDARD 14
# stands for here. The headers are included with -I rather than as system
# headers, so that what C++14 takes only as an extension (inline variables)
# fails the build, as it does with Microsoft's compiler.
mkdir -p "$tmp/readme-host"
cp examples/host/ReadImage.cpp "$tmp/readme-host/MyHost.cpp"
{
  echo 'cmake_minimum_required(VERSION 3.20)'
  echo 'project(ReadmeHost LANGUAGES CXX)'
  sed -n '/^## Building a host/,/^## /{/^```cmake$/,/^```$/{/^```/d;p}}' README.md
} >"$tmp/readme-host/CMakeLists.txt"
grep -q 'find_package(geospot' "$tmp/readme-host/CMakeLists.txt" || fail "no CMake lines under README's Building a host"

# Each installed header compiles on its own with nothing but -I PREFIX/include.
check_headers() {  # include folder
  local count=0 header
  for header in "$1"/geospot/*.h; do
    printf '#include <geospot/%s>\n' "$(basename "$header")" |
      c++ "${strict[@]}" -fsyntax-only -I "$1" -x c++ - || fail "<geospot/$(basename "$header")> does not compile alone"
    count=$((count + 1))
  done
  for header in "${host_headers[@]}"; do
    [ -f "$1/geospot/$(basename "$header")" ] || fail "$1/geospot/$(basename "$header") is not installed"
  done
  [ "$count" -gt 0 ] || fail "no headers in $1/geospot"
}

# The program finds the module that was installed with it.
check_tool() {  # folder of geospot, the module it must load
  local said
  said="$("$1/geospot" module)" || fail "$1/geospot module failed"
  grep -qx "module *$(realpath "$2")" <<<"$said" || grep -qx "module *$2" <<<"$said" ||
    fail "$1/geospot loaded another module than $2: $said"
}

build_host_cmake() {  # output folder, then cmake arguments
  local out="$1"; shift
  cmake -S "$tmp/host-src" -B "$out" -DCMAKE_CXX_FLAGS="${strict[*]}" "$@" >/dev/null
  cmake --build "$out" >/dev/null
}

build_readme_host() {  # output folder, then cmake arguments
  local out="$1"; shift
  # The strict flags without their -std.
  cmake -S "$tmp/readme-host" -B "$out" -DCMAKE_CXX_STANDARD=14 -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON \
        -DCMAKE_CXX_FLAGS="${strict[*]:1}" "$@" >/dev/null
  cmake --build "$out" >/dev/null
}

build_host_pkgconfig() {  # output folder, then pkg-config arguments
  local out="$1"; shift
  local cflags module
  cflags="$(pkg-config --cflags "$@" geospot)"
  module="$(pkg-config --variable=moduledir "$@" geospot)/geospot-reader.so"
  [ "$(pkg-config --variable=module "$@" geospot)" = "$module" ] || fail "pkg-config's module is not in its moduledir"
  mkdir -p "$out"
  # shellcheck disable=SC2086  # cflags are words
  c++ "${strict[@]}" $cflags -DGEOSPOT_MODULE_PATH="\"$module\"" "$tmp/host-src/ReadImage.cpp" -ldl \
      -o "$out/geospot-read-image"
}

# Size from the header; the CRC-32 of the rows, for one-band 8-bit samples the
# pixel bytes after SKIPBYTES, as gzip computes it.
expected_line() {  # sample base path
  local hdr="$1.hdr" cols rows skip crc
  cols="$(awk 'toupper($1) == "NCOLS" {print $2}' "$hdr")"
  rows="$(awk 'toupper($1) == "NROWS" {print $2}' "$hdr")"
  skip="$(awk 'toupper($1) == "SKIPBYTES" {print $2}' "$hdr")"
  crc="$(tail -c +"$((${skip:-0} + 1))" "$1.bil" | gzip -c | tail -c 8 | od -An -tx4 -N4 | tr -d ' ')"
  echo "$1.bil: $cols x $rows, 1 band(s) of 8 bits, rows crc32 $crc"
}

run_host() {  # the built example host
  local sample got
  for sample in examples/ramp examples/shapes; do
    got="$("$1" "$sample.bil")" || fail "$1 $sample.bil failed"
    [ "$got" = "$(expected_line "$sample")" ] || fail "$1 $sample.bil said: $got; expected: $(expected_line "$sample")"
  done
  for sample in examples/*.bil; do
    "$1" "$sample" >/dev/null || fail "$1 $sample failed"
  done
  if "$1" README.md 2>/dev/null; then fail "$1 took README.md for an image"; fi
}

# The Python package, where the .deb holds it: /usr/bin/python3 imports it and
# reads a sample through the module with the same CRC-32 of its rows.
check_python() {  # label, folder to put on PYTHONPATH (empty: none), module to name (empty: its default)
  "$python_in_deb" || return 0
  /usr/bin/python3 -c 'import numpy' 2>/dev/null || { step "$1: numpy is missing, the Python package not tried"; return 0; }
  local expected
  expected="$(expected_line examples/ramp | sed 's/.*crc32 //')"
  PYTHONPATH="$2" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - "$3" "$expected" <<'PY' || fail "$1: the Python package does not read examples/ramp.bil"
import sys, zlib
import geospot
image = geospot.open("examples/ramp.bil", module=sys.argv[1] or None)
assert (image.width, image.height) == (256, 48), (image.width, image.height)
crc = "%08x" % zlib.crc32(image.read().tobytes())
assert crc == sys.argv[2], (crc, sys.argv[2])
PY
  step "$1: the Python package reads a sample"
}

check_host_both_ways() {  # label, cmake arguments as one string, pkg-config arguments as one string
  local out="$tmp/host-$1"
  # shellcheck disable=SC2086
  build_host_cmake "$out-cmake" $2 || fail "$1: the example host does not build with find_package"
  run_host "$out-cmake/geospot-read-image"
  # shellcheck disable=SC2086
  build_readme_host "$out-readme" $2 || fail "$1: the README's CMake lines do not build a C++17 host"
  run_host "$out-readme/my-host"
  # shellcheck disable=SC2086
  build_host_pkgconfig "$out-pkgconfig" $3 || fail "$1: the example host does not build with pkg-config"
  run_host "$out-pkgconfig/geospot-read-image"
  step "$1: the example host builds with find_package and with pkg-config and reads the samples"
}

step "default layout: cmake --install --prefix"
build_project "$builds/default" /usr/local
prefix="$tmp/local"
cmake --install "$builds/default" --prefix "$prefix" >"$tmp/install.log"
# The install says where the Python package went and that this prefix needs PYTHONPATH.
python_folders=("$prefix"/lib/python3*/dist-packages)
if [ -f "${python_folders[0]}/geospot/__init__.py" ]; then
  grep -qxF -- "-- Python package geospot: in ${python_folders[0]}; /usr/bin/python3 finds it only with PYTHONPATH=${python_folders[0]}" \
    "$tmp/install.log" || fail "the install does not say to put ${python_folders[0]} on PYTHONPATH: $(grep -i python "$tmp/install.log")"
fi
check_headers "$prefix/include"
[ -f "$prefix/lib/geospot/geospot-reader.so" ] || fail "the module is not in $prefix/lib/geospot"
check_tool "$prefix/bin" "$prefix/lib/geospot/geospot-reader.so"
[ "$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --variable=moduledir geospot)" = "$prefix/lib/geospot" ] ||
  fail "pkg-config's moduledir is not $prefix/lib/geospot"
[ "$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags geospot | sed "s/ *$//")" = "-I$prefix/include" ] ||
  fail "pkg-config's cflags are not -I$prefix/include"
if [ -f docs/geospot.1 ]; then
  [ -f "$prefix/share/man/man1/geospot.1.gz" ] || fail "the man page is not installed, gzipped"
fi
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
check_host_both_ways default "-DCMAKE_PREFIX_PATH=$prefix" ""
unset PKG_CONFIG_PATH

step "Debian layout: DESTDIR staging, used where it was staged"
build_project "$builds/debian" /usr
stage="$tmp/stage"
DESTDIR="$stage" cmake --install "$builds/debian" >"$tmp/install.log"
if [ -f "$stage/usr/lib/python3/dist-packages/geospot/__init__.py" ]; then
  grep -qxF -- "-- Python package geospot: in $stage/usr/lib/python3/dist-packages, where /usr/bin/python3 finds it once it is in /usr/lib/python3/dist-packages" \
    "$tmp/install.log" || fail "the staged install does not say where the Python package goes: $(grep -i python "$tmp/install.log")"
fi
libdir="$stage/usr/lib/$multiarch"
[ -f "$libdir/geospot/geospot-reader.so" ] || fail "the module is not in $libdir/geospot"
check_tool "$stage/usr/bin" "$libdir/geospot/geospot-reader.so"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
check_host_both_ways staged "-DCMAKE_PREFIX_PATH=$stage/usr" "--define-variable=prefix=$stage/usr"
unset PKG_CONFIG_PATH
# A package version the installed one does not satisfy is refused.
mkdir -p "$tmp/host-v2" && cp "$tmp/host-src/ReadImage.cpp" "$tmp/host-v2/"
sed 's/find_package(geospot 1.0 /find_package(geospot 2.0 /' "$tmp/host-src/CMakeLists.txt" >"$tmp/host-v2/CMakeLists.txt"
if refused="$(cmake -S "$tmp/host-v2" -B "$tmp/host-v2-build" -DCMAKE_PREFIX_PATH="$stage/usr" 2>&1)"; then
  fail "find_package(geospot 2.0) accepted version 1"
fi
# Refused for its version, having found the staged package, not for any other fault of the build.
flat="$(tr -s ' \n' '  ' <<<"$refused")"
grep -qF 'compatible with requested version "2.0"' <<<"$flat" &&
  grep -qF "$libdir/cmake/geospot/geospotConfig.cmake, version:" <<<"$refused" ||
  fail "find_package(geospot 2.0) failed for another reason than the staged package's version: $refused"

step "the .deb"
rm -f "$builds/debian"/geospot_*.deb
(cd "$builds/debian" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb="$(ls "$builds/debian"/geospot_*.deb)"
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
wanted=(./usr/bin/geospot "./usr/lib/$multiarch/geospot/geospot-reader.so"
        "./usr/lib/$multiarch/pkgconfig/geospot.pc" "./usr/lib/$multiarch/cmake/geospot/geospotConfig.cmake"
        "./usr/lib/$multiarch/cmake/geospot/geospotConfigVersion.cmake")
for header in "${host_headers[@]}"; do wanted+=("./usr/include/geospot/$(basename "$header")"); done
[ -f docs/geospot.1 ] && wanted+=(./usr/share/man/man1/geospot.1.gz)
wanted+=(./usr/share/doc/geospot/copyright ./usr/share/doc/geospot/changelog.gz)
python_in_deb=false
if grep -qx "./usr/lib/python3/dist-packages/geospot/__init__.py" <<<"$contents"; then
  python_in_deb=true
  dpkg-deb -f "$deb" Recommends | grep -q python3-numpy || fail "$deb holds the Python package but does not recommend numpy"
fi
for file in "${wanted[@]}"; do
  grep -qxF -- "$file" <<<"$contents" || fail "$deb does not hold $file"
done
# Every library the program and the module link directly comes from a package the .deb depends on.
depends="$(dpkg-deb -f "$deb" Depends)"
depended="$(tr ',|' '\n' <<<"$depends" | awk '{print $1}')"
unpacked="$tmp/deb"
dpkg-deb -x "$deb" "$unpacked"
for elf in "$unpacked/usr/bin/geospot" "$unpacked/usr/lib/$multiarch/geospot/geospot-reader.so"; do
  for needed in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    library="$(ldd "$elf" | awk -v name="$needed" '$1 == name && $2 == "=>" {print $3}')"
    if [ -z "$library" ]; then
      case "$needed" in ld-linux*) continue ;; esac  # the dynamic loader, shown without a path
      fail "$elf needs $needed, which is not found"
    fi
    owner="$(dpkg -S "$library" 2>/dev/null || dpkg -S "$(realpath "$library")" 2>/dev/null ||
             dpkg -S "${library#/usr}" 2>/dev/null)" || fail "no package owns $library"
    owner="${owner%%:*}"
    grep -qxF "$owner" <<<"$depended" || fail "$deb does not depend on $owner (for $library): $depends"
  done
done
step "the .deb holds everything and depends on: $depends"

# What Debian asks of a package: lintian finds no error and no warning; the
# copyright file is machine-readable and states the module's own notice; the
# changelog is Debian's, for this version; maintainer and home page agree
# wherever they are written.
if ! lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1; then
  cat "$tmp/lintian.log" >&2
  fail "lintian finds fault with $deb"
fi
copyright="$unpacked/usr/share/doc/geospot/copyright"
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
homepage="$(dpkg-deb -f "$deb" Homepage)"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "$copyright is not in the machine-readable format"
notice="$("$unpacked/usr/bin/geospot" --module "$unpacked/usr/lib/$multiarch/geospot/geospot-reader.so" module |
          sed -n 's/^copyright *//p')"
[ -n "$notice" ] && grep -qxF " $notice" "$copyright" || fail "$copyright does not state the module's notice: $notice"
grep -qxF "Upstream-Contact: $maintainer" "$copyright" && grep -qxF "Source: $homepage" "$copyright" ||
  fail "$copyright names another contact or source than the package's $maintainer, $homepage"
changelog="$(gzip -dc "$unpacked/usr/share/doc/geospot/changelog.gz" | dpkg-parsechangelog -l -)" ||
  fail "changelog.gz is no Debian changelog"
grep -qxF "Version: $(dpkg-deb -f "$deb" Version)" <<<"$changelog" || fail "changelog.gz is not for this version: $changelog"
grep -qxF "Maintainer: $maintainer" <<<"$changelog" || fail "changelog.gz is signed by another than $maintainer"
step "the .deb passes lintian, with its copyright and changelog; maintainer $maintainer, home page $homepage"
check_tool "$unpacked/usr/bin" "$unpacked/usr/lib/$multiarch/geospot/geospot-reader.so"
export PKG_CONFIG_PATH="$unpacked/usr/lib/$multiarch/pkgconfig"
check_host_both_ways unpacked "-DCMAKE_PREFIX_PATH=$unpacked/usr" "--define-variable=prefix=$unpacked/usr"
check_python unpacked "$unpacked/usr/lib/python3/dist-packages" "$unpacked/usr/lib/$multiarch/geospot/geospot-reader.so"
unset PKG_CONFIG_PATH

if [ "$system" -eq 1 ]; then
  step "the .deb installed with dpkg -i"
  [ "$(id -u)" -eq 0 ] || fail "--system installs the .deb and needs root"
  # One system install at a time, should two checks run on one machine.
  exec 9>/tmp/geospot-test-install.lock
  flock 9
  if dpkg-query -W -f='${Status}' geospot 2>/dev/null | grep -q "install ok installed"; then
    fail "a geospot package is installed already; --system would replace it"
  fi
  dpkg -i "$deb" >/dev/null
  trap 'dpkg -r geospot >/dev/null || true; rm -rf "$tmp"' EXIT
  check_tool /usr/bin "/usr/lib/$multiarch/geospot/geospot-reader.so"
  [ "$(command -v geospot)" = /usr/bin/geospot ] || fail "geospot on the path is $(command -v geospot)"
  geospot module >/dev/null || fail "geospot module failed after dpkg -i"
  if [ -f docs/geospot.1 ]; then
    [ -f /usr/share/man/man1/geospot.1.gz ] || fail "the man page is not in /usr/share/man/man1, gzipped"
  fi
  check_host_both_ways system "" ""
  check_python system "" ""
  dpkg -r geospot >/dev/null
  trap 'rm -rf "$tmp"' EXIT
  [ ! -e "/usr/lib/$multiarch/geospot/geospot-reader.so" ] || fail "dpkg -r left the module behind"
  step "the .deb installs, works from /usr and is removed again"
fi

echo "install check passed"
