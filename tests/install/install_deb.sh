#!/usr/bin/env bash
# Builds the Debian package from the build tree, installs it with dpkg -i, checks the installed
# files and the package state, removes it with dpkg -r and checks that nothing of it is left.
# Needs root; skips (exit 77) otherwise. Whatever happens, the package is not left installed.
# Usage: install_deb.sh BUILD_DIR
set -euo pipefail
build=$1

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a Debian package needs root"
command -v dpkg >/dev/null || skip "dpkg is not available"

bin=/usr/bin/filepurge
man=/usr/share/man/man1/filepurge.1.gz

# One run at a time on this machine, also across build trees and worktrees.
exec 9>/run/lock/filepurge-install-deb-test.lock
flock -w 200 9 || fail "another run of this test holds the lock"

state() { dpkg-query -W -f='${db:Status-Abbrev}' filepurge 2>/dev/null || true; }

# A run that was killed (a CTest timeout sends SIGKILL) leaves this marker beside its package.
marker=/var/tmp/filepurge-install-deb-test.installed
if [ -e "$marker" ]; then
  echo "removing the package left by an interrupted run" >&2
  if [ -n "$(state)" ] && [[ $(state) != 'un '* ]]; then dpkg --purge filepurge >&2; fi
  rm -f "$marker"
fi

# Never replace or remove what someone installed on purpose.
case $(state) in
  '' | 'un '*) ;;
  *) skip "a filepurge package is already on this system ($(state)); not touching it" ;;
esac
[ ! -e "$bin" ] || skip "$bin exists outside any package; not touching it"
[ ! -e "$man" ] || skip "$man exists outside any package; not touching it"

# dpkg refuses at once when apt or another dpkg holds its lock; wait for it instead.
dpkg_retry() {
  local out
  for _ in $(seq 1 60); do
    if out=$(dpkg "$@" 2>&1); then return 0; fi
    grep -qi 'lock' <<<"$out" || { echo "$out" >&2; return 1; }
    sleep 2
  done
  echo "$out" >&2
  return 1
}

tmp=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ] && [ -n "$(state)" ] && [[ $(state) != 'un '* ]]; then
    echo "cleanup: purging filepurge" >&2
    dpkg_retry --purge filepurge || echo "cleanup: dpkg --purge filepurge failed" >&2
  fi
  [[ $(state) != 'ii '* ]] && rm -f "$marker"
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
debs=("$tmp"/filepurge_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single filepurge_*.deb in $tmp"
deb=${debs[0]}

# The control fields; Depends must name the package of every library the binary needs.
[ "$(dpkg-deb -f "$deb" Package)" = filepurge ] || fail "Package is not filepurge"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "Section is not utils"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no Description"
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//; s/[[:space:]]//g')
dpkg-deb -x "$deb" "$tmp/root"
for lib in $(readelf -d "$tmp/root$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  # Every reader here reads to the end: with pipefail, a writer cut off by SIGPIPE fails the run.
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !found { print $NF; found = 1 }')
  [ -n "$path" ] || fail "the binary needs $lib, which this system does not have"
  owner=
  for candidate in "$path" "${path#/usr}" "/usr$path"; do  # /lib and /usr/lib are one on merged-/usr
    owner=$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p') && [ -n "$owner" ] && break
  done
  [ -n "$owner" ] || fail "no package owns $path"
  grep -qxF "$owner" <<<"$depends" || fail "Depends lacks $owner, which holds $lib:
$(dpkg-deb -f "$deb" Depends)"
done

# A path-exclude in dpkg's configuration (as in slim container images) drops manual pages.
man_expected=1
while read -r pattern; do
  # shellcheck disable=SC2053
  [[ $man == $pattern ]] && man_expected=0
done < <(sed -n 's/^path-exclude[= ]\{1,\}//p' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* 2>/dev/null)

installed=1
touch "$marker"
dpkg_retry -i "$deb" || fail "dpkg -i failed"

[[ $(state) == 'ii '* ]] || fail "dpkg-query shows '$(state)' after dpkg -i"
dpkg -s filepurge | grep -x 'Status: install ok installed' >/dev/null || fail "dpkg -s does not show it installed"
[ -f "$bin" ] && [ -x "$bin" ] || fail "$bin is missing or not executable"
dpkg -L filepurge | grep -x "$man" >/dev/null || fail "dpkg -L does not list $man"
if [ "$man_expected" -eq 1 ]; then
  [ -f "$man" ] || fail "$man is missing"
  [ "$(MANPATH=/usr/share/man man -w filepurge)" = "$man" ] || fail "man does not find $man"
else
  echo "note: dpkg excludes $man here; not checking the installed manual page"
fi

dpkg_retry -r filepurge || fail "dpkg -r failed"
[[ $(state) == '' || $(state) == 'un '* ]] || fail "dpkg-query shows '$(state)' after dpkg -r"
[ ! -e "$bin" ] || fail "$bin is still there after dpkg -r"
[ ! -e "$man" ] || fail "$man is still there after dpkg -r"
installed=0
rm -f "$marker"
echo "installed and removed $(basename "$deb") cleanly"
