#!/usr/bin/env bash
# scripts/install-deps.sh on a machine where every package is missing, played by stand-ins for
# dpkg-query, id and apt-get on PATH (nothing is installed, apt-get is never really run):
# - another user than root is given the command that works on a fresh machine, whose package
#   lists are empty: apt-get update, then the install;
# - as root, where the lists are empty, the install fails, the lists are brought up to date and
#   the install runs again, asking nothing, and apt's and debconf's chatter is not shown;
# - as root, where apt-get cannot install at all, what it said is shown and the script fails.
# Any user.
# Usage: install_deps.sh SOURCE_DIR
set -euo pipefail
src=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stubs=$tmp/bin
mkdir "$stubs"
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$stubs/id" <<'EOF'
#!/bin/sh
echo "$STUB_UID"
EOF
# apt-get as on a fresh machine: no package is known until the lists are updated; each call is
# written to the calls file with the frontend debconf would use.
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
echo "$1 DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"$STUB_DIR/calls"
case $STUB_APT in broken) echo "E: Could not open lock file" >&2; exit 100 ;; esac
case $1 in
  update) echo "Get:1 http://deb.example bookworm InRelease"; : >"$STUB_DIR/lists" ;;
  install)
    [ -f "$STUB_DIR/lists" ] || { echo "E: Unable to locate package $4" >&2; exit 100; }
    echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
    echo "Setting up $4 ..." ;;
esac
EOF
chmod +x "$stubs"/*

# run UID APT: runs the script with the stand-ins; its status, output and calls in $tmp/case.
run() {
  rm -rf "$tmp/case"
  mkdir "$tmp/case"
  status=0
  STUB_UID=$1 STUB_APT=$2 STUB_DIR=$tmp/case PATH="$stubs:$PATH" \
    bash "$src/scripts/install-deps.sh" >"$tmp/case/out" 2>"$tmp/case/err" || status=$?
  touch "$tmp/case/calls"
}

run 1000 fresh
[ "$status" -eq 1 ] || fail "as another user: exit status $status, not 1"
[ ! -s "$tmp/case/calls" ] || fail "as another user, apt-get was run: $(cat "$tmp/case/calls")"
grep -q '^install them as root: apt-get update && apt-get install --no-install-recommends build-essential .*libblkid-dev$' \
  "$tmp/case/err" || fail "as another user, no command that updates the lists first:
$(cat "$tmp/case/err")"
grep -qF "su -c 'apt-get update && apt-get install --no-install-recommends build-essential" "$tmp/case/err" ||
  fail "as another user, no su -c example with the update:
$(cat "$tmp/case/err")"

run 0 fresh
[ "$status" -eq 0 ] || fail "as root: exit status $status:
$(cat "$tmp/case/out" "$tmp/case/err")"
expected='install DEBIAN_FRONTEND=noninteractive
update DEBIAN_FRONTEND=noninteractive
install DEBIAN_FRONTEND=noninteractive'
[ "$(cat "$tmp/case/calls")" = "$expected" ] || fail "as root, apt-get was called so:
$(cat "$tmp/case/calls")
instead of:
$expected"
[ "$(cat "$tmp/case/out" "$tmp/case/err")" = "installing: build-essential cmake ninja-build pkgconf libncurses-dev libblkid-dev" ] ||
  fail "as root, the script said more than what it installs:
$(cat "$tmp/case/out" "$tmp/case/err")"

run 0 broken
[ "$status" -eq 1 ] || fail "as root with a broken apt-get: exit status $status, not 1"
grep -q '^E: Could not open lock file$' "$tmp/case/err" || fail "as root with a broken apt-get, its error is not shown:
$(cat "$tmp/case/err")"
echo "install-deps.sh: the update before the install for another user; as root a quiet install, its log shown when it fails"
