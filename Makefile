# Gavelry: the two everyday commands are `make run` and `make test`.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
JOBS      ?= 2
CTEST_TIMEOUT ?= 120

.PHONY: all deps configure build run test bench package fuzz asan-test clean

all: build

deps:
	@scripts/ensure-packages.sh packages.txt

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/Gavelry

# The benchmarks are built (not run) too, so that a change they depend on
# cannot break them unseen.
test: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout $(CTEST_TIMEOUT)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bench/run.sh $(BUILD)

# Removes build products only. The application folder's database and
# Gavelry.ini are user data and survive `make clean`.
# libFuzzer targets built with clang under ASan/UBSan, each run FUZZ_SECONDS
# (default 600) on its seed corpus in fuzz/corpus/. Not part of `make test`.
FUZZ_SECONDS ?= 600
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DGAVELRY_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
		-DGAVELRY_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) --timeout 600

# A .deb of the installed program in $(BUILD) (gavelry_<version>_<arch>.deb).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	-cmake --build $(BUILD) --target clean
