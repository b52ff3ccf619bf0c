# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD     ?= build
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja
CTEST     := ctest --output-on-failure -j $(JOBS)

.PHONY: all deps configure build run test asan tsan fuzz bench format clean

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

# libFuzzer targets, built with clang; each runs for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCONFIGURATOR_FUZZ=ON -DCONFIGURATOR_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	@for c in build-fuzz/fuzz/*.corpus; do \
	    t=$${c%.corpus}; name=$$(basename $$t); \
	    mkdir -p build-fuzz/corpus/$$name; \
	    echo "== $$name"; \
	    $$t -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/$$name $$(cat $$c) || exit 1; \
	done

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
