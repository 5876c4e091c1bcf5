# Gavelry: the two everyday commands are `make run` and `make test`.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
JOBS      ?= 2
CTEST_TIMEOUT ?= 120

.PHONY: all deps configure build run test bench package clean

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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout $(CTEST_TIMEOUT)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bench/run.sh $(BUILD)

# Removes build products only. The application folder's database and
# Gavelry.ini are user data and survive `make clean`.
# A .deb of the installed program in $(BUILD) (gavelry_<version>_<arch>.deb).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	-cmake --build $(BUILD) --target clean
