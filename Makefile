# A thin wrapper over the CMake presets. `make run` and `make test` install missing
# Debian packages first (scripts/install-deps.sh).
.PHONY: all deps build run test test-asan bench install deb clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: build
	@./build/filepurge

test: build
	@ctest --preset default

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

bench: build
	@scripts/bench.sh

# make install PREFIX=/opt/filepurge puts bin/filepurge and share/man/man1/filepurge.1.gz there.
PREFIX ?= /usr/local
install: build
	@cmake --install build --prefix "$(PREFIX)"

# The Debian package, build/filepurge_<version>_<arch>.deb.
deb: build
	@cpack --config build/CPackConfig.cmake -G DEB -B build

clean:
	@rm -rf build build-asan
