# Velmora: the two commands of the README and a few extra targets.
#   make demo   set up, build, run the helper against the practice game
#               (ARCH=i686: the 32-bit build under 32-bit Wine)
#   make test   set up, build everything, run all tests
# Extra: make build, make release (the archives in dist/release), make host32
#        (the 32-bit test host), make fuzz (bounded libFuzzer runs), make bench
#        (benchmarks), make bench-play (the helper playing the practice game:
#        latency, key gaps, CPU, F3 waiting for a prompt; PREVIOUS_DIST=DIR
#        measures that build's helper beside this one's, with the ratios),
#        make bench-cpu (each toggle's CPU beside floor programs doing only
#        its reads; PREVIOUS_DIST=DIR as for bench-play), make bench-input (how
#        late a key sent to another program arrives with the helper running,
#        F3 on, beside and throttled, against none; PREVIOUS_DIST=DIR too), make soak (500 seeded toggle cycles under Wine; SOAK_SEED picks the
#        order).

BUILD := $(CURDIR)/build
DIST := $(CURDIR)/dist
JOBS ?= $(shell nproc)
SOAK_SEED ?= 1
# The build make demo plays with: x86_64 (Wine 64-bit) or i686 (32-bit Wine).
ARCH ?= x86_64
CMAKE_COMMON := -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_DIST=$(DIST)
# A compiler cache shared by every checkout of the tree: paths below the
# checkout are hashed relative to it, so a second checkout reuses the objects.
ifneq ($(shell command -v ccache),)
CMAKE_COMMON += -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
endif

.PHONY: all setup build native cross host32 release test demo fuzz bench bench-play bench-cpu bench-input soak clean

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

# The 32-bit Linux host that runs the i686 image's code and the portable
# libraries' tests under qemu-i386 (tests/i686/host).
host32: cross
	cmake -S . -B $(BUILD)/i686-host $(CMAKE_COMMON) -DVELMORA_I686_HOST=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i686-host.cmake \
	  -DVELMORA_NATIVE_BUILD=$(BUILD)/native -DVELMORA_I686_MAP=$(BUILD)/i686/velmora.map
	cmake --build $(BUILD)/i686-host -j $(JOBS)

build: cross
	@echo "Binaries: $(DIST)/x86_64 (64-bit Windows) and $(DIST)/i686 (32-bit Windows)"

release: build
	python3 scripts/release.py --dist $(DIST)

# Every test runs once: the native configuration, then the 32-bit host.
test: build host32
	native=0; ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS) || native=1; \
	ctest --test-dir $(BUILD)/i686-host --output-on-failure -j $(JOBS) && exit $$native

soak: build
	python3 tests/soak-e2e/soak.py --cycles 500 --seed $(SOAK_SEED) --dist $(DIST)/x86_64 --work $(BUILD)/soak

demo: build
	ARCH=$(ARCH) bash scripts/demo.sh

fuzz: setup
	bash scripts/fuzz.sh

bench: setup
	bash scripts/bench.sh

bench-play: build
	python3 tests/bench/bench_play.py --dist $(DIST)/x86_64 $(if $(PREVIOUS_DIST),--previous-dist $(PREVIOUS_DIST))

bench-cpu: build
	python3 tests/bench/bench_cpu.py --dist $(DIST)/x86_64 $(if $(PREVIOUS_DIST),--previous-dist $(PREVIOUS_DIST))

bench-input: build
	python3 tests/bench/bench_input.py --dist $(DIST)/x86_64 $(if $(PREVIOUS_DIST),--previous-dist $(PREVIOUS_DIST))

clean:
	rm -rf $(BUILD) $(DIST)
