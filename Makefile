# Velmora: the two commands of the README and a few extra targets.
#   make demo   set up, build, run the helper against the practice game
#   make test   set up, build everything, run all tests
# Extra: make build, make fuzz (bounded libFuzzer runs), make bench (benchmarks),
#        make bench-play (the helper playing the practice game: latency, key gaps, CPU),
#        make soak (500 seeded toggle cycles under Wine; SOAK_SEED picks the order).

BUILD := $(CURDIR)/build
DIST := $(CURDIR)/dist
JOBS ?= $(shell nproc)
SOAK_SEED ?= 1
CMAKE_COMMON := -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_DIST=$(DIST)

.PHONY: all setup build native cross test demo fuzz bench bench-play soak clean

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

test: build
	ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS)

soak: build
	python3 tests/soak-e2e/soak.py --cycles 500 --seed $(SOAK_SEED) --dist $(DIST)/x86_64 --work $(BUILD)/soak

demo: build
	bash scripts/demo.sh

fuzz: setup
	bash scripts/fuzz.sh

bench: setup
	bash scripts/bench.sh

bench-play: build
	python3 tests/bench/bench_play.py --dist $(DIST)/x86_64

clean:
	rm -rf $(BUILD) $(DIST)
