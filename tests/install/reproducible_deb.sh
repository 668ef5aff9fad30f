#!/usr/bin/env bash
# Two builds of one tree give the same packages byte for byte, and a tree where `make` has run
# gives the same source package as a clean one. The second build goes the way the README gives
# for building by hand, under another path (so the build path differs too): the upstream tarball
# made by `scripts/build-deb.sh --orig`, a tree unpacked from it with the first build's debian/,
# holding build trees, a cache and a compilation database as a developer's does, and
# `dpkg-buildpackage -us -uc` run in it, with nocheck (the tests built or not, the packages are
# the same). Its source package and binary packages are compared with the ones build_deb.sh made.
# Any user.
# Usage: reproducible_deb.sh SOURCE_DIR PACKAGE_DIR VERSION      (the Debian version: 1.0.0-1)
set -euo pipefail
src=$1 dir=$2 version=$3
upstream=${version%-*}

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-buildpackage >/dev/null || { echo "SKIP: dpkg-buildpackage is not installed"; exit 77; }
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$tmp/another/path
tree=$out/filepurge-$upstream

"$src/scripts/build-deb.sh" --orig "$out" >/dev/null
tar -xJf "$out/filepurge_$upstream.orig.tar.xz" -C "$out"
tar -xJf "$dir/filepurge_$version.debian.tar.xz" -C "$tree"
mkdir -p "$tree/build/src" "$tree/build-asan" "$tree/.cache/clangd"
head -c 100000 /dev/urandom >"$tree/build/filepurge"
echo 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' >"$tree/build/CMakeCache.txt"
echo 'int main() {}' >"$tree/build/src/generated.cpp"
head -c 1000 /dev/urandom >"$tree/build-asan/filepurge"
echo '{}' >"$tree/.cache/clangd/index"
echo '[]' >"$tree/compile_commands.json"

(cd "$tree" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
  dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 ||
  { tail -30 "$out/build.log" >&2; fail "dpkg-buildpackage failed in a tree with build trees in it"; }

for f in "filepurge_$upstream.orig.tar.xz" "filepurge_$version.debian.tar.xz" "filepurge_$version.dsc" \
         "filepurge_${version}_$arch.deb" "filepurge-dbgsym_${version}_$arch.deb"; do
  [ -f "$dir/$f" ] || fail "the first build made no $f"
  [ -f "$out/$f" ] || fail "the second build made no $f"
  cmp -s "$dir/$f" "$out/$f" || fail "$f differs between two builds: $(cmp "$dir/$f" "$out/$f" 2>&1)"
done
echo "two builds under two paths, one in a tree with build trees in it, made the same source and binary packages"
