# A thin wrapper over the CMake presets. Every target installs the Debian packages it needs
# first (scripts/install-deps.sh): `make` and `make run` only what building and running the
# program need; `make test`, `make bench` and `make test-asan` the tests' tools as well.
.PHONY: all deps deps-test deps-clang configure configure-test build build-all run test test-asan test-clang \
        lint format bench bench-quick install deb clean

all: build

deps:
	@scripts/install-deps.sh

deps-test:
	@scripts/install-deps.sh --test

deps-clang:
	@scripts/install-deps.sh --clang

# Without GoogleTest and libvterm the tests are left out (FILEPURGE_TESTS follows what is
# installed); the test targets ask for them.
configure: deps
	@cmake --preset default >/dev/null

configure-test: deps-test
	@cmake --preset default -DFILEPURGE_TESTS=ON -DFILEPURGE_BENCH=ON >/dev/null

build: configure
	@cmake --build --preset default --target filepurge filepurge_manpage

build-all: configure-test
	@cmake --build --preset default

run: build
	@./build/filepurge

# Every test, then what the run left out: each skipped test with its reason, and a failure
# where a run as root skipped a test that needs root (scripts/test-summary.sh).
test: build-all
	@status=0; ctest --preset default || status=$$?; scripts/test-summary.sh build || status=1; \
	  exit $$status

test-asan: deps-test
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@status=0; ctest --preset asan || status=$$?; scripts/test-summary.sh build-asan || status=1; \
	  exit $$status

# The clang build (warnings as errors, sanitized) of the program and the fuzz targets, each fuzzer
# run for a short time. The tests and benches are compiled by clang in `make lint`, whose
# clang-tidy runs clang's front end on every file with the same flags (warnings as errors);
# `cmake --build --preset clang` builds them all.
test-clang: deps-clang
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang --target filepurge fuzz_targets
	@scripts/fuzz.sh build-clang

# clang-tidy (.clang-tidy) over every source file, and the format check (.clang-format).
lint: deps-clang
	@cmake --preset clang >/dev/null
	@scripts/lint.sh build-clang

# Formats src/, tests/ and bench/ in place.
format: deps-clang
	@scripts/lint.sh --format

bench: build-all
	@scripts/bench.sh

# Every benchmark once, small and in one round: that each still runs (FILEPURGE_BENCH_QUICK=1).
bench-quick: build-all
	@scripts/bench.sh --quick

# make install PREFIX=/opt/filepurge puts bin/filepurge (stripped) and
# share/man/man1/filepurge.1.gz there.
PREFIX ?= /usr/local
install: build
	@cmake --install build --prefix "$(PREFIX)"

# The Debian source and binary packages from a clean export of this tree, built by
# dpkg-buildpackage (debian/), in build-deb/.
deb:
	@scripts/install-deps.sh --deb
	@scripts/build-deb.sh build-deb

clean:
	@rm -rf build build-asan build-clang build-deb
