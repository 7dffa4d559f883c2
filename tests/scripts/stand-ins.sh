# Stand-ins for the system commands the set-up scripts ask, sourced by the
# script tests: dpkg-query reports every package installed but those in
# $HIDDEN, id -u answers $FAKE_UID, apt-get only notes its arguments in
# $APT_LOG. make_stand_ins FOLDER writes them there. part_packages reads the
# package lists of scripts/install-deps.sh.
make_stand_ins() {
  mkdir -p "$1"
  cat >"$1/dpkg-query" <<'SH'
#!/bin/sh
for package; do :; done
case " $HIDDEN " in *" $package "*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;; esac
printf 'install ok installed'
SH
  cat >"$1/id" <<'SH'
#!/bin/sh
if [ "$1" = -u ]; then echo "$FAKE_UID"; else exec /usr/bin/id "$@"; fi
SH
  cat >"$1/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >>"$APT_LOG"
SH
  chmod +x "$1/dpkg-query" "$1/id" "$1/apt-get"
}

# part_packages SOURCE_DIR PART: the packages scripts/install-deps.sh names for
# PART (a sed pattern: '[a-z]*' gives every part's list, one line each).
part_packages() {
  sed -n "s/^packages\[$2\]=\"\(.*\)\"$/\1/p" "$1/scripts/install-deps.sh"
}

fail() { echo "FAIL: $*" >&2; exit 1; }
