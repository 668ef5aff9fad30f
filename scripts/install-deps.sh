#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need, when they are missing.
# As root it uses apt-get; otherwise it names what is missing and stops.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  dpkg-dev file groff-base man-db lintian
  libncurses-dev libvterm-dev
  libgtest-dev libgmock-dev locales
  btrfs-progs e2fsprogs util-linux xfsprogs
)
[ "${1:-}" = "--bench" ] && packages+=(coreutils time)

missing=()
for p in "${packages[@]}"; do
  # Its files are all there: installed, or unpacked while dpkg still has to configure it or run
  # its triggers (as when another package comes or goes meanwhile).
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -Eq '^install ok (installed|triggers-pending|triggers-awaited|half-configured|unpacked)$' ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "filepurge needs these Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 || {
  apt-get update >/dev/null
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
}
