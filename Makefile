# A thin wrapper over the CMake presets. `make run` and `make test` install missing
# Debian packages first (scripts/install-deps.sh).
.PHONY: all deps build run test test-asan bench clean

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

clean:
	@rm -rf build build-asan
