#!/usr/bin/env bash
# Builds the Debian package as a Debian build would: the program alone, compiled and linked with
# the flags of dpkg-buildflags (with every hardening feature: fortify, stack protector, relro,
# bind-now), in a build tree of its own, warnings not made errors. Prints the package's path.
#   scripts/build-deb.sh [BUILD_DIR]        default: build-deb
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-deb}")
cd "$src"

export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# --fresh: the flags of this run, never those cached by an earlier one.
mkdir -p "$build"
cmake --preset deb -B "$build" --fresh -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" >&2
rm -f "$build"/filepurge_*.deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build" >&2
ls "$build"/filepurge_*.deb
