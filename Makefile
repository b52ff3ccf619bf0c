# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD     ?= build
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja
CTEST     := ctest --output-on-failure -j $(JOBS)

.PHONY: all deps configure build run test asan tsan fuzz-build fuzz fuzz-long bench format clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/configurator

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen $(CTEST)

# AddressSanitizer with UBSan, and ThreadSanitizer, over every test.
asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DCONFIGURATOR_SANITIZE=address -DCONFIGURATOR_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST)

tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DCONFIGURATOR_SANITIZE=thread -DCONFIGURATOR_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && QT_QPA_PLATFORM=offscreen \
	    TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/scripts/tsan.supp $(CTEST)

# libFuzzer targets, built with clang. `make fuzz` runs each for FUZZ_SECONDS (60) and stops at
# the first finding; `make fuzz-long` runs each for FUZZ_SECONDS (600) whatever it finds, merges
# the inputs that add coverage into fuzz/corpus and prints a table of the campaign. Both run the
# targets FUZZ_TARGETS names (all when empty), FUZZ_JOBS (1) at a time.
ifeq ($(origin FUZZ_SECONDS),undefined)
fuzz-long: FUZZ_SECONDS := 600
endif
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_JOBS ?= 1
FUZZ_RUN = FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_JOBS="$(FUZZ_JOBS)" fuzz/run.sh
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCONFIGURATOR_FUZZ=ON -DCONFIGURATOR_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	$(FUZZ_RUN) short build-fuzz $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	$(FUZZ_RUN) long build-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
