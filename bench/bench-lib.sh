# Shell helpers of the end-to-end benchmark scripts (bench/run-*.sh), sourced
# after they have set `build`, `runs` and the tools they name.

# need_built FILE...: each a program of the build; need_commands NAME...: each on PATH.
need_built() {
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "error: $tool not built (cmake --build $build)" >&2; exit 2; }
  done
}
need_commands() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "error: $tool not found (scripts/install-deps.sh)" >&2; exit 2; }
  done
}

# make_work PATH_OR_EMPTY NAME: sets `work` to the folder given, else to a new
# one under /tmp that is removed when the script ends.
make_work() {
  if [ -n "$1" ]; then
    work="$1"; mkdir -p "$work"
  else
    work="$(mktemp -d "/tmp/geospot-$2-XXXXXX")"
    trap 'rm -rf "$work"' EXIT
  fi
}

# timed NAME HYPERFINE_ARGS...: $runs runs of each command into $work/NAME.json.
# With `fresh` set to a folder, every run starts with that folder emptied:
# a conversion then writes a new file, as a user's usually does. (Replacing a
# file costs the kernel's work on the old one's pages, and on ext4 the rename
# writes the new file out first: a tenth of a second for 150 MB, all on the
# thread that renames.)
timed() {
  local name="$1"; shift
  local prepare=()
  [ -n "${fresh:-}" ] && mkdir -p "$fresh" && prepare=(--prepare "find $fresh -mindepth 1 -delete")
  hyperfine --style none --warmup 1 --runs "$runs" "${prepare[@]}" --export-json "$work/$name.json" "$@" \
    >/dev/null 2>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
}

# Peak resident memory in KiB of a command.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}
