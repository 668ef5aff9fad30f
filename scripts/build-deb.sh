#!/usr/bin/env bash
# Builds the Debian source and binary packages as a Debian developer would: a clean export of
# this tree (the files git tracks or would track, or, outside a git work tree, everything but the
# build trees), unpacked under OUT_DIR with the upstream tarball beside it, built there by
# `dpkg-buildpackage -us -uc` with debian/. OUT_DIR then holds the .dsc, the upstream tarball and
# the Debian one, the .changes, the .buildinfo, the .deb and the -dbgsym .deb; the build's log is
# OUT_DIR/build.log. Needs no root (Rules-Requires-Root: no). Prints the path of the .changes.
# DEB_BUILD_OPTIONS passes through (nocheck leaves the tests out).
#
# With --orig it makes the upstream tarball alone, filepurge_<upstream version>.orig.tar.xz in
# DIR (default: the directory above the tree, where dpkg-buildpackage looks for it), and prints
# its path: the export less debian/, with fixed owners, order and times, so that one tree always
# gives the same bytes and a new Debian revision of one upstream version the same tarball.
#   scripts/build-deb.sh [OUT_DIR]        default: build-deb
#   scripts/build-deb.sh --orig [DIR]     default: ..
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)

orig_only=0
if [ "${1:-}" = --orig ]; then
  orig_only=1
  shift
fi
[ $# -le 1 ] || { echo "usage: $0 [OUT_DIR] | --orig [DIR]" >&2; exit 2; }

changelog=$src/debian/changelog
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version#*:}
upstream=${upstream%-*}
orig_name=filepurge_$upstream.orig.tar.xz

# Writes the files of the tree that a release holds into directory $1: what git tracks or would
# track (never what .gitignore keeps out: the build trees), or outside git all but the build
# trees and the caches.
export_tree() {
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -xf - -C "$1"
  else
    (cd "$src" && tar --exclude='./build' --exclude='./build-*' --exclude='./obj-*' \
      --exclude=./.git --exclude=./.cache --exclude=./compile_commands.json -cf - .) |
      tar -xf - -C "$1"
  fi
}

# The upstream tarball of exported tree $1 (a directory named filepurge-<upstream>), written to
# $2. Its times are the date of the changelog's first entry for this upstream version, which no
# later Debian revision changes; xz runs in one thread, whose output does not depend on the
# machine.
make_orig() {
  local tree=$1 tarball=$2 released
  released=$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 |
    awk -v up="$upstream" '
      /^Version: / { v = $2; sub(/^[0-9]+:/, "", v); sub(/-[^-]*$/, "", v) }
      /^Timestamp: / && v == up { t = $2 }
      END { print t }')
  [ -n "$released" ] || { echo "debian/changelog has no entry for $upstream" >&2; return 1; }
  tar -C "$(dirname "$tree")" --exclude="$(basename "$tree")/debian" --sort=name \
    --mtime="@$released" --owner=0 --group=0 --numeric-owner --format=gnu \
    -cf - "$(basename "$tree")" | xz -6 -T1 -c >"$tarball.new"
  mv "$tarball.new" "$tarball"
}

if [ "$orig_only" -eq 1 ]; then
  dir=$(realpath -m "${1:-$src/..}")
  mkdir -p "$dir"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/filepurge-$upstream"
  export_tree "$work/filepurge-$upstream"
  make_orig "$work/filepurge-$upstream" "$dir/$orig_name"
  echo "$dir/$orig_name"
  exit 0
fi

out=$(realpath -m "${1:-$src/build-deb}")
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
tree=$out/filepurge-$upstream

rm -rf "$out"
mkdir -p "$tree"
export_tree "$tree"
make_orig "$tree" "$out/$orig_name"

# dpkg-buildpackage takes SOURCE_DATE_EPOCH from the changelog's newest entry, so the package's
# file times are the same in every build of one version.
(cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 ||
  { tail -50 "$out/build.log" >&2; echo "dpkg-buildpackage failed; its log: $out/build.log" >&2; exit 1; }
ls "$out/filepurge_${version#*:}_${arch}.changes"
