# A thin wrapper over the CMake presets. Every target installs missing Debian packages first
# (scripts/install-deps.sh). `make` and `make run` build the program alone; `make test` and
# `make bench` build the tests and the benchmarks as well.
.PHONY: all deps configure build build-all run test test-asan bench install deb clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default --target filepurge filepurge_manpage

build-all: configure
	@cmake --build --preset default

run: build
	@./build/filepurge

test: build-all
	@ctest --preset default

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

bench: build-all
	@scripts/bench.sh

# make install PREFIX=/opt/filepurge puts bin/filepurge (stripped) and
# share/man/man1/filepurge.1.gz there.
PREFIX ?= /usr/local
install: build
	@cmake --install build --prefix "$(PREFIX)"

# The Debian package, build-deb/filepurge_<version>-1_<arch>.deb, built with the flags of
# dpkg-buildflags in a build tree of its own.
deb: deps
	@scripts/build-deb.sh build-deb

clean:
	@rm -rf build build-asan build-deb
