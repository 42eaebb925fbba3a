# Velmora: the two commands of the README and a few extra targets.
#   make demo   set up, build, run the helper against the practice game
#   make test   set up, build everything, run all tests
# Extra: make build, make release (the archives in dist/release), make fuzz
# (bounded libFuzzer runs), make bench (benchmarks).

BUILD := $(CURDIR)/build
DIST := $(CURDIR)/dist
JOBS ?= $(shell nproc)
CMAKE_COMMON := -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_DIST=$(DIST)

.PHONY: all setup build native cross release test demo fuzz bench clean

all: build

setup:
	bash scripts/setup.sh

native: setup
	cmake -S . -B $(BUILD)/native $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)/native -j $(JOBS)

cross: native
	for arch in i686 x86_64; do \
	  cmake -S . -B $(BUILD)/$$arch $(CMAKE_COMMON) \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-$$arch.cmake \
	    -DVELMORA_TOOLS=$(BUILD)/native/tools && \
	  cmake --build $(BUILD)/$$arch -j $(JOBS) || exit 1; \
	done

build: cross
	@echo "Binaries: $(DIST)/i686 (release) and $(DIST)/x86_64"

release: build
	python3 scripts/release.py --dist $(DIST)

test: build
	ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS) --repeat until-pass:2

demo: build
	bash scripts/demo.sh

fuzz: setup
	bash scripts/fuzz.sh

bench: setup
	bash scripts/bench.sh

clean:
	rm -rf $(BUILD) $(DIST)
