#!/usr/bin/env bash
# scripts/demo.sh as a user without root on a machine that has only what
# building needs: every other package the project names is hidden from the
# set-up, and the configure step cannot find Google Test, Google Benchmark,
# pybind11 or Python. The demo must still build (the build itself stands in:
# the geospot of this build) and convert every sample.
# Usage: demo-test.sh SOURCE_DIR GEOSPOT CMAKE
set -euo pipefail
source "$(dirname "$0")/stand-ins.sh"
src="$1" geospot="$2" real_cmake="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
make_stand_ins "$tmp/bin"
cat >"$tmp/bin/cmake" <<SH
#!/bin/sh
if [ "\$1" = --build ]; then
  printf '#!/bin/sh\nexec "%s" "\$@"\n' "$geospot" >"\$2/geospot" && chmod +x "\$2/geospot"
  exit
fi
exec "$real_cmake" "\$@" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -Wno-dev
SH
chmod +x "$tmp/bin/cmake"

# A copy of the tree: the scripts copied, so that the demo works in the copy, the rest linked.
mkdir "$tmp/tree"
for entry in "$src"/* "$src"/.ci; do
  case "$(basename "$entry")" in build* | out) continue ;; esac
  ln -s "$entry" "$tmp/tree/"
done
rm "$tmp/tree/scripts" && cp -r "$src/scripts" "$tmp/tree/scripts"

# Everything but the build's packages hidden.
build_packages="$(part_packages "$src" build)"
[ -n "$build_packages" ] || fail "install-deps.sh names no packages for building"
hidden="$(part_packages "$src" '[a-z]*' | tr ' ' '\n' |
          grep -vxF -f <(tr ' ' '\n' <<<"$build_packages") | tr '\n' ' ')"
grep -qw hyperfine <<<"$hidden" && grep -qw libgtest-dev <<<"$hidden" || fail "the hidden packages are not the optional ones: $hidden"

status=0
PATH="$tmp/bin:$PATH" APT_LOG="$tmp/apt.log" FAKE_UID=1000 HIDDEN="$hidden" CI= GEOSPOT_BUILD_DIR= \
  "$tmp/tree/scripts/demo.sh" >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -eq 0 ] || fail "demo.sh failed ($status) without the optional packages: $(cat "$tmp/err")"
! grep -qi "missing\|apt-get" "$tmp/err" || fail "demo.sh asked for packages: $(cat "$tmp/err")"
grep -q "^PNG files of every sample are in $tmp/tree/out/\$" "$tmp/out" || fail "demo.sh said: $(cat "$tmp/out")"
for sample in "$src"/examples/*.bil; do
  name="$(basename "$sample" .bil)"
  [ -s "$tmp/tree/out/$name.png" ] || fail "demo.sh made no out/$name.png"
done
[ ! -e "$tmp/apt.log" ] || fail "demo.sh ran apt-get: $(cat "$tmp/apt.log")"
echo "demo.sh: built and converted $(ls "$src"/examples/*.bil | wc -l) samples with only the build's packages"
