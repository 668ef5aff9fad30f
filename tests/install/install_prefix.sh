#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the program, and a
# manual page that man finds under that prefix and that renders without a single warning.
# Usage: install_prefix.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build=$1 version=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }

bin=$prefix/bin/filepurge
man=$prefix/share/man/man1/filepurge.1.gz

[ -f "$bin" ] && [ -x "$bin" ] || fail "$bin is missing or not executable"
[ "$(head -c4 "$bin" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "$bin is not an ELF binary"
# Installed stripped: the build tree's program keeps the symbols, the installed one does not.
readelf -SW "$bin" | grep -E ' \.(symtab|comment|debug_[a-z]*) ' >/dev/null && fail "$bin is not stripped"
readelf -SW "$build/filepurge" | grep ' \.debug_info ' >/dev/null || fail "the build tree's program lost its debug information"
[ -f "$man" ] || fail "$man is missing"
gzip -t "$man" || fail "$man is not valid gzip"

# Nothing but these two may be installed (no test helpers, libraries or headers).
extra=$(cd "$prefix" && find . -type f ! -path ./bin/filepurge ! -path ./share/man/man1/filepurge.1.gz)
[ -z "$extra" ] || fail "unexpected installed files: $extra"

# The page's footer names the version that is being installed.
# grep stops at the first match; zcat, still writing, must not fail the pipe for it.
th=$(grep -m1 '^\.TH ' <(zcat "$man")) || fail "the manual page has no .TH line"
case $th in
  *"\"filepurge $version\""*) ;;
  *) fail "the manual page's .TH line does not name filepurge $version: $th" ;;
esac

# man finds the page where it was installed, and its NAME line makes a whatis entry.
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat
found=$(MANPATH=$prefix/share/man man -w filepurge) || fail "man -w does not find the installed page"
[ "$found" = "$man" ] || fail "man -w found $found instead of $man"
whatis=$(lexgrog "$man") || fail "lexgrog reads no NAME entry: $(lexgrog "$man" 2>&1)"
[[ $whatis == *'"filepurge - '* ]] || fail "lexgrog reads no NAME entry: $whatis"
# apropos finds the page by what a user looks for.
for word in wipe shred delete; do
  [[ $whatis == *"$word"* ]] || fail "apropos $word would not find the page: $whatis"
done

# Rendering: groff with every warning, and man-db's own warnings, must print nothing.
zcat "$man" | groff -man -wall -ww -z >"$tmp/groff.out" 2>&1 || fail "groff failed: $(cat "$tmp/groff.out")"
[ ! -s "$tmp/groff.out" ] || fail "groff warnings:
$(cat "$tmp/groff.out")"
man --warnings -l "$man" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l failed: $(cat "$tmp/man.err")"
[ ! -s "$tmp/man.err" ] || fail "man warnings:
$(cat "$tmp/man.err")"
for section in NAME SYNOPSIS DESCRIPTION 'KEYS AND MOUSE' 'DRIVES AND NAMES' FILES 'EXIT STATUS' \
               CAVEATS BUGS 'SEE ALSO'; do
  grep -qx "$section" "$tmp/man.txt" || fail "the rendered page has no $section section"
done
echo "installed and rendered cleanly under $prefix"
