#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need.
# As root it installs what is missing; otherwise it names what to install.
# Usage: scripts/install-deps.sh [base|windows|all]   (default: base)
set -euo pipefail

want="${1:-base}"
base=(cmake g++ clang make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libtiff-dev
      zlib1g-dev libdeflate-dev libzstd-dev libisal-dev
      libclang-rt-14-dev hyperfine time dpkg-dev file libxxhash-dev xxhash
      pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed python3-xarray)
# The Windows DLL: clang-cl (clang-tools-14), lld-link (lld-14), llvm-dlltool,
# llvm-rc, llvm-lib and llvm-readobj (llvm-14), and 32-bit Wine to run its tests.
windows=(clang-14 clang-tools-14 lld-14 llvm-14 wine wine32:i386)

packages=()
case "$want" in
  base) packages=("${base[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  all) packages=("${base[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 [base|windows|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "error: missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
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
