#!/usr/bin/env bash
# README's reference for newcomers, builders and host developers against
# what it describes: its quick start names each optional part's packages as
# scripts/install-deps.sh has them; every CMake setting of the build is in its
# options list; its HostFile table gives each operation the module calls, with
# the signature host/HostFile.h declares; its getTag table gives every tag of
# host/ImageTags.h with the type the header states.
# Usage: readme-reference-test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/stand-ins.sh"
src="$1"
readme="$src/README.md"

# The optional parts' packages.
quick_start="$(sed -n '/^## Quick start/,/^## /p' "$readme" | tr -s ' \n' '  ')"
for part in python dask xarray benchmarks xxhsum; do
  packages="$(part_packages "$src" "$part")"
  [ -n "$packages" ] || fail "scripts/install-deps.sh has no part $part"
  grep -qF "\`$packages\`" <<<"$quick_start" || fail "README's quick start does not name $part's packages: $packages"
done

# The settings.
options="$(sed -n '/^CMake options:/,/^$/p' "$readme")"
[ -n "$options" ] || fail "README has no paragraph of CMake options"
settings="$(cd "$src" && find -L . -path './build*' -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print |
            xargs grep -hoE '^ *(option\(GEOSPOT_[A-Z_]+|set\(GEOSPOT_[A-Z_]+ .*CACHE)' |
            grep -oE 'GEOSPOT_[A-Z_]+' | sort -u)"
[ -n "$settings" ] || fail "no CMake settings found"
for setting in $settings; do
  grep -q "\`$setting[\`=]" <<<"$options" || fail "README's CMake options do not name $setting"
done

# The HostFile operations: a table of `signature` | called by | returns.
table() {  # the header row's first cell: the rows below it, up to the first line that is no row
  sed -n "/^ *| $1 |/,/^ *[^ |]/p" "$readme" | { grep '^ *|' || true; } | tail -n +3
}
unnamed() {  # a declaration without parameter names, comments, virtual or body
  sed -E 's|/\*[^*]*\*/||g; s/^ *virtual +//; s/ *\{.*$//; :a; s/([(,] *[^,() ][^,()]*[*& ])[a-z][A-Za-z]*( *[,)])/\1\2/; ta;
          s/ +([,)])/\1/g; s/, */, /g'
}
declared="$(grep -E '^ *virtual ' "$src/host/HostFile.h" | unnamed)"
rows="$(table operation)"
[ -n "$rows" ] || fail "README has no table of HostFile operations"
documented="$(cut -d'|' -f2 <<<"$rows" | grep -oE '`[^`]+`' | tr -d '`' | unnamed)"
while IFS= read -r signature; do
  grep -qxF "$signature" <<<"$declared" || fail "README's HostFile has $signature; host/HostFile.h declares: $declared"
done <<<"$documented"
called="$(grep -rhoE '\bfile->[a-zA-Z]+\(' "$src/analyzer" "$src/reader" "$src/header" | sed 's/file->//; s/($//' | sort -u)"
[ -n "$called" ] || fail "the module calls no HostFile operation?"
for operation in $called; do
  grep -qE "^[^(]* $operation\(" <<<"$documented" || fail "README's HostFile table lacks $operation, which the module calls"
done

# The tags: `  name = number,  // type: meaning` in ImageTags.h.
rows="$(table 'tag (`image_tags::`)')"
[ -n "$rows" ] || fail "README has no table of getTag's tags"
sed -n '/^enum Tag/,/^};/p' "$src/host/ImageTags.h" | grep -E '^ +[a-zA-Z]+ = [0-9]+,' |
while read -r name _ number rest; do
  number="${number%,}"
  type="$(sed -E 's|^ *// *||; s/:.*$//' <<<"$rest")"
  case "$type" in
    int32) type='`std::int32_t`' ;;
    float) type='`float`' ;;
    'const ColorMapEntry*') type='`const image_tags::ColorMapEntry*`' ;;
    *) fail "ImageTags.h gives $name a type this test does not know: $type" ;;
  esac
  row="$(grep -F "$number \`$name\`" <<<"$rows")" || fail "README's getTag table lacks $number $name"
  grep -qF "| $type" <<<"$row" || fail "README's getTag table does not give $name the type $type: $row"
done
echo "README: the optional packages, the settings, the HostFile operations and the tags as the sources have them"
