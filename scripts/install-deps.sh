#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, when they are missing. As root it uses
# apt-get; otherwise it names what is missing, with the command to install it as root, and stops.
#   scripts/install-deps.sh           building and running the program (make, make run)
#   scripts/install-deps.sh --test    and the tests, the benchmarks, the Debian package (make test)
#   scripts/install-deps.sh --deb     and the Debian package's build (make deb)
#   scripts/install-deps.sh --clang   and the tests', with the clang build, its analysers and
#                                     fuzzers (make test-clang, make lint)
set -euo pipefail

# Building and running: the compiler, CMake and Ninja, and the two libraries the program links.
packages=(build-essential cmake ninja-build pkgconf libncurses-dev libblkid-dev)
# The tests: GoogleTest, libvterm for the end-to-end screens, the file-system tools of the loop
# images, libfuse for the tests' own FUSE file system, the locales the terminal tests make, the
# manual's renderer, and the Debian package's build, lintian and autopkgtest.
test_packages=(
  libgtest-dev libgmock-dev libvterm-dev locales
  btrfs-progs e2fsprogs util-linux xfsprogs
  fuse3 libfuse3-dev
  groff-base man-db
  debhelper dpkg-dev lintian autopkgtest
)
# The Debian package's build: debhelper (dpkg-buildpackage itself is in build-essential) and
# what its tests need, which the build runs.
deb_packages=(debhelper dpkg-dev libgtest-dev libgmock-dev libvterm-dev)
# The clang build with its sanitizer runtimes (libFuzzer among them), clang-tidy, clang-format.
clang_packages=(clang clang-tidy clang-format libclang-rt-14-dev)

for set in "$@"; do
  case $set in
    --test) packages+=("${test_packages[@]}") ;;
    --deb) packages+=("${deb_packages[@]}") ;;
    --clang) packages+=("${test_packages[@]}" "${clang_packages[@]}") ;;
    *) echo "usage: $0 [--test] [--deb] [--clang]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  # Its files are all there: installed, or unpacked while dpkg still has to configure it or run
  # its triggers (as when another package comes or goes meanwhile).
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -Eq '^install ok (installed|triggers-pending|triggers-awaited|half-configured|unpacked)$' ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# Each missing package once, in the order named.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

if [ "$(id -u)" -ne 0 ]; then
  # A minimal Debian has no sudo: the command is for root, however the user becomes root. The
  # package lists come first: on a fresh machine they are empty, and apt-get knows no package.
  command="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  echo "filepurge needs these Debian packages: ${missing[*]}" >&2
  echo "install them as root: $command" >&2
  echo "(for example: su -c '$command')" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
# Nothing is asked (a package's questions take their defaults), and apt's and debconf's chatter,
# such as debconf's "delaying package configuration" where apt-utils is missing, goes to a log
# that is shown only when the install fails. The package lists are brought up to date only when
# the install fails without them, as on a fresh machine.
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
apt-get install -y --no-install-recommends "${missing[@]}" >"$log" 2>&1 || {
  apt-get update >>"$log" 2>&1 && apt-get install -y --no-install-recommends "${missing[@]}" >>"$log" 2>&1
} || {
  cat "$log" >&2
  echo "apt-get could not install: ${missing[*]}" >&2
  exit 1
}
