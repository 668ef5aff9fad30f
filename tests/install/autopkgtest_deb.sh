#!/usr/bin/env bash
# The package's autopkgtest (debian/tests), run by autopkgtest itself on the upload build_deb.sh
# made, with the null testbed: autopkgtest installs the package and the tests' Depends with apt
# and runs them there. So that this leaves the machine as it was, the testbed is the machine seen
# through a private overlay: in a mount namespace of its own, the root file system is mounted
# read-only under a writable layer on a tmpfs, with /proc, /sys and /dev bound in and a /tmp of
# its own, and autopkgtest runs chrooted into it; what apt and dpkg write there goes with the
# namespace. Needs root (for the mounts) and autopkgtest; skips (exit 77) without them, or where
# the kernel gives no private mounts or overlays.
# Usage: autopkgtest_deb.sh PACKAGE_DIR VERSION      (the Debian version: 1.0.0-1)
set -euo pipefail
dir=$1 version=$2

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v autopkgtest >/dev/null || skip "autopkgtest is not installed"
[ "$(id -u)" -eq 0 ] || skip "the null testbed installs into the system, here a private overlay of it, which needs root"
changes=filepurge_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes
[ -f "$dir/$changes" ] || fail "no $changes"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/layer" "$tmp/root"

# In the namespace: the overlay, the testbed's mounts, the upload bound in read-only, and
# autopkgtest. Its status is autopkgtest's, or 77 where the namespace cannot be made.
cat >"$tmp/testbed.sh" <<'EOF'
set -euo pipefail
tmp=$1 dir=$2 changes=$3
mount --make-rprivate / 2>/dev/null || { echo "mounts cannot be made private here"; exit 77; }
mount -t tmpfs tmpfs "$tmp/layer" || { echo "no tmpfs for the overlay's layer here"; exit 77; }
mkdir "$tmp/layer/upper" "$tmp/layer/work"
mount -t overlay overlay -o "lowerdir=/,upperdir=$tmp/layer/upper,workdir=$tmp/layer/work" \
  "$tmp/root" 2>/dev/null || { echo "no overlay of the root file system here"; exit 77; }
[ -x "$tmp/root/usr/bin/autopkgtest" ] ||
  { echo "the root file system alone does not hold autopkgtest"; exit 77; }
for d in proc sys dev; do mount --rbind "/$d" "$tmp/root/$d"; done
mount -t tmpfs tmpfs "$tmp/root/tmp"
mkdir "$tmp/root/tmp/upload"
mount --bind "$dir" "$tmp/root/tmp/upload"
mount -o remount,bind,ro "$tmp/root/tmp/upload"
exec chroot "$tmp/root" autopkgtest "/tmp/upload/$changes" -- null
EOF
unshare --mount true 2>/dev/null || skip "no mount namespace of its own here"
status=0
unshare --mount bash "$tmp/testbed.sh" "$tmp" "$(realpath "$dir")" "$changes" >"$tmp/log" 2>&1 || status=$?
[ "$status" -ne 77 ] || skip "$(tail -1 "$tmp/log")"
[ "$status" -eq 0 ] || { cat "$tmp/log" >&2; fail "autopkgtest failed (exit status $status)"; }
grep -E '^wipe +PASS' "$tmp/log" >/dev/null || { cat "$tmp/log" >&2; fail "autopkgtest did not pass the wipe test"; }
echo "autopkgtest $changes -- null: wipe PASS (in a private overlay of the root file system)"
