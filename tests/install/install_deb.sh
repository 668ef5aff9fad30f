#!/usr/bin/env bash
# Checks the Debian packages that build_deb.sh made: the source package and the upload's files,
# the upstream tarball holding the tree's files less debian/ and no build tree (the tree it was
# made from has had `make` run in it, under `make test`), the Debian tarball debian/ alone;
# the binary package's control fields and dependencies, its files, a program stripped and built
# with every hardening feature, the copyright file and the changelog; the debug symbols package;
# then installs the package with dpkg into a throw-away root of its own (a fresh dpkg database in
# a temporary directory, never the machine's), and removes it there again. Any user, with an
# ordinary user's PATH.
# Usage: install_deb.sh SOURCE_DIR PACKAGE_DIR VERSION       (the Debian version: 1.0.0-1)
set -euo pipefail
src=$1 dir=$2 version=$3
upstream=${version%-*}

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-query dpkg-architecture readelf; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=$dir/filepurge_${version}_$arch.deb
dbgsym=$dir/filepurge-dbgsym_${version}_$arch.deb
changes=$dir/filepurge_${version}_$arch.changes
orig=$dir/filepurge_$upstream.orig.tar.xz
debian=$dir/filepurge_$version.debian.tar.xz
# The upload: the source package (.dsc, the upstream tarball and the Debian one), both binary
# packages, the .buildinfo, all named in the .changes.
for f in "$dir/filepurge_$version.dsc" "$orig" "$debian" "$deb" "$dbgsym" \
         "$dir/filepurge_${version}_$arch.buildinfo" "$changes"; do
  [ -f "$f" ] || fail "dpkg-buildpackage made no $(basename "$f")"
  [ "$f" = "$changes" ] || grep -q " $(basename "$f")\$" "$changes" || fail "the .changes does not list $(basename "$f")"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The source package: a quilt package, whose upstream tarball holds the tree's files under
# filepurge-<upstream>/, debian/ and the build trees, caches and VCS data excepted, and whose
# Debian tarball holds debian/ alone, with no patch made of a file the tree had beside the
# upstream ones.
grep -qx 'Format: 3.0 (quilt)' "$dir/filepurge_$version.dsc" || fail "the source package is not 3.0 (quilt)"
tar -tJf "$orig" >"$tmp/orig" || fail "$(basename "$orig") cannot be read"
grep -v "^filepurge-$upstream/" "$tmp/orig" >"$tmp/outside" &&
  fail "$(basename "$orig") holds entries outside filepurge-$upstream/: $(head -3 "$tmp/outside")"
grep -E "^filepurge-$upstream/(debian|build|build-[^/]*|obj-[^/]*|\.cache|\.git)(/|\$)|/compile_commands\.json\$" \
  "$tmp/orig" >"$tmp/unwanted" && fail "$(basename "$orig") holds $(wc -l <"$tmp/unwanted") entries it must not, such as:
$(head -5 "$tmp/unwanted")"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files --cached --others --exclude-standard | grep -v '^debian/' |
    while IFS= read -r f; do [ -e "$f" ] && echo "filepurge-$upstream/$f"; done | sort) >"$tmp/tree"
  grep -v '/$' "$tmp/orig" | sort >"$tmp/orig-files"
  cmp -s "$tmp/tree" "$tmp/orig-files" || fail "$(basename "$orig") does not hold the tree's files:
$(diff "$tmp/tree" "$tmp/orig-files" | head -10)"
fi
tar -tJf "$debian" >"$tmp/debian" || fail "$(basename "$debian") cannot be read"
grep -v '^debian/' "$tmp/debian" >"$tmp/outside" &&
  fail "$(basename "$debian") holds more than debian/: $(head -3 "$tmp/outside")"
grep -q '^debian/patches/' "$tmp/debian" && fail "dpkg-source made patches: $(grep '^debian/patches/' "$tmp/debian")"
grep -qx 'debian/tests/control' "$tmp/debian" || fail "$(basename "$debian") has no debian/tests/control"

# The control fields; Depends must name the package of every library the binary needs.
[ "$(dpkg-deb -f "$deb" Package)" = filepurge ] || fail "Package is not filepurge"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "Section is not utils"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no Description"

bin=/usr/bin/filepurge
man=/usr/share/man/man1/filepurge.1.gz
doc=/usr/share/doc/filepurge
expected="$bin
$doc/changelog.Debian.gz
$doc/copyright
/usr/share/lintian/overrides/filepurge
$man"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
[ "$files" = "$expected" ] || fail "the package holds:
$files
instead of:
$expected"

dpkg-deb -x "$deb" "$tmp/x"
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//; s/[[:space:]]//g')
# Where the dynamic loader finds each library, as ldd (on every user's PATH) tells it.
ldd "$tmp/x$bin" >"$tmp/ldd" || fail "ldd cannot read the program"
for lib in $(readelf -d "$tmp/x$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  # Every reader here reads to the end: with pipefail, a writer cut off by SIGPIPE fails the run.
  path=$(awk -v l="$lib" '$1 == l && $2 == "=>" && !found { print $3; found = 1 }' "$tmp/ldd")
  [ -n "$path" ] || fail "the binary needs $lib, which this system does not have"
  owner=
  for candidate in "$path" "${path#/usr}" "/usr$path"; do  # /lib and /usr/lib are one on merged-/usr
    owner=$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p') && [ -n "$owner" ] && break
  done
  [ -n "$owner" ] || fail "no package owns $path"
  grep -qxF "$owner" <<<"$depends" || fail "Depends lacks $owner, which holds $lib:
$(dpkg-deb -f "$deb" Depends)"
done

# Stripped: no symbol table, no debug information, none of the sections Debian strips.
sections=$(readelf -SW "$tmp/x$bin" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p')
for section in .symtab .comment .note '.debug_*'; do
  # shellcheck disable=SC2053
  while read -r s; do [[ $s == $section ]] && fail "the program keeps its $s section"; done <<<"$sections"
done
# Debian's hardening: position independent, read-only relocations resolved at start (bind-now),
# and the fortified C library functions.
[ "$(readelf -hW "$tmp/x$bin" | awk '$1 == "Type:" { print $2 }')" = DYN ] || fail "not position independent"
readelf -lW "$tmp/x$bin" | grep GNU_RELRO >/dev/null || fail "no read-only relocations (relro)"
readelf -dW "$tmp/x$bin" | grep -E '\((BIND_NOW|FLAGS_1)\).*(BIND_NOW|NOW)' >/dev/null || fail "not linked with bind-now"
readelf --dyn-syms -W "$tmp/x$bin" | grep '__[a-z_]*_chk' >/dev/null || fail "no fortified functions"
# Control-flow protection, marked in the program (hardening-check reads the same note), and
# stack-clash protection, which leaves a mark only in functions of large frames: every compile
# and the link had both.
if [ "$arch" = amd64 ]; then
  readelf -nW "$tmp/x$bin" | grep 'x86 feature: IBT, SHSTK' >/dev/null || fail "no control-flow protection (IBT, SHSTK)"
fi
for flag in -fstack-clash-protection -fcf-protection; do
  lines=$(grep -cE '/c\+\+ .* -o ' "$dir/build.log") || fail "the build log shows no compile"
  with=$(grep -E '/c\+\+ .* -o ' "$dir/build.log" | grep -c -- " $flag ") || true
  [ "$with" -eq "$lines" ] || fail "$((lines - with)) of $lines compiles and links lack $flag"
done
if command -v hardening-check >/dev/null; then
  hardening-check "$tmp/x$bin" >"$tmp/hardening" || fail "hardening-check: $(cat "$tmp/hardening")"
fi

# The debug symbols: the -dbgsym package holds the program's by its build id.
build_id=$(readelf -nW "$tmp/x$bin" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
[ -n "$build_id" ] || fail "the program has no build id"
debug_file=./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
dpkg-deb -c "$dbgsym" | grep -F " $debug_file" >/dev/null || fail "the -dbgsym package lacks $debug_file"
[[ $(dpkg-deb -f "$dbgsym" Depends) == "filepurge (= $version)" ]] || fail "the -dbgsym package does not depend on filepurge (= $version)"

# The copyright file: Debian's machine-readable format, the licence's own words.
copyright=$tmp/x$doc/copyright
[ "$(head -1 "$copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -qx 'Copyright: 2026 The filepurge developers' "$copyright" || fail "the copyright file names no holder"
licence=$(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | tr -s ' \n' ' ')
stated=$(sed -n 's/^ //; /^Permission is hereby granted/,$p' "$copyright" | sed 's/^\.$//' | tr -s ' \n' ' ')
[ "$licence" = "$stated" ] || fail "the copyright file's licence text is not LICENSE's"
# The changelog (debian/changelog, the Debian package's), its newest entry this version.
changelog=$tmp/x$doc/changelog.Debian.gz
gzip -t "$changelog" || fail "changelog.Debian.gz is not valid gzip"
[[ $(zcat "$changelog" | sed -n 1p) == "filepurge ($version) "* ]] || fail "the changelog's newest entry is not $version"

# Installed and removed in a root of its own, with a dpkg database of its own.
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
: >"$root/var/lib/dpkg/status"
# An ordinary user's PATH lacks ldconfig and start-stop-daemon, which dpkg looks for: this
# package runs neither (no libraries, no services, no maintainer scripts), so their absence is
# forced past.
mydpkg() {
  HOME=$tmp dpkg --root="$root" --log="$tmp/dpkg.log" --force-not-root --force-depends \
    --force-bad-path "$@"
}
state() { dpkg-query --root="$root" -W -f='${db:Status-Abbrev}' filepurge 2>/dev/null || true; }
mydpkg -i "$deb" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "dpkg -i failed"; }
[[ $(state) == 'ii '* ]] || fail "dpkg shows '$(state)' after dpkg -i"
[ -x "$root$bin" ] || fail "$bin is missing or not executable"
# A path-exclude in dpkg's configuration (as in slim container images) drops manual pages.
man_expected=1
while read -r pattern; do
  # shellcheck disable=SC2053
  [[ $man == $pattern ]] && man_expected=0
done < <(sed -n 's/^path-exclude[= ]\{1,\}//p' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* 2>/dev/null)
if [ "$man_expected" -eq 1 ]; then
  [ -f "$root$man" ] || fail "$man is missing"
  [ "$(MANPATH=$root/usr/share/man man -w filepurge)" = "$root$man" ] || fail "man does not find $man"
fi
dpkg-query --root="$root" -L filepurge | grep -x "$man" >/dev/null || fail "dpkg -L does not list $man"
mydpkg -r filepurge >"$tmp/remove.log" 2>&1 || { cat "$tmp/remove.log" >&2; fail "dpkg -r failed"; }
[[ $(state) == '' || $(state) == 'un '* ]] || fail "dpkg shows '$(state)' after dpkg -r"
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after dpkg -r: $left"
echo "$(basename "$deb"): its files, its program and its documents are right; installed and removed cleanly"
