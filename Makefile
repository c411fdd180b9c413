# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
# `make fuzz`: seconds each target runs, and how many run at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= $(JOBS)
# The fuzz step of `make test`: seconds each target runs (its corpus included).
FUZZ_CHECK_SECONDS ?= 10

.PHONY: all deps configure build run sample-data test test-normal test-asan test-fuzz fuzz fuzz-build fuzz-seeds bench soak format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(ASAN_BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOLVAREN_SANITIZE=ON -DKOLVAREN_BENCH=OFF $(CMAKE_FLAGS)

# The fuzz build: clang with libFuzzer, every library under ASan and UBSan.
$(FUZZ_BUILD)/build.ninja: CMakeLists.txt fuzz/CMakeLists.txt
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g" \
	  -DKOLVAREN_FUZZ=ON -DKOLVAREN_TESTS=OFF -DKOLVAREN_BENCH=OFF $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# `make run` plays on the generated sample set, made again only when the
# generator changed (the stamp is touched once the set passed its check);
# `make run DATA=folder` plays on an installation's files in folder, whose
# environment.txt, if any, holds the settings.
SAMPLE_DATA := $(BUILD)/sample-data
SAMPLE_TOOL := $(BUILD)/tools/sample_data/kolvaren-sample-data
DATA ?=

sample-data: build
	@if [ ! -f $(SAMPLE_DATA)/.made ] || [ $(SAMPLE_TOOL) -nt $(SAMPLE_DATA)/.made ]; then \
	  echo "making the sample data set in $(SAMPLE_DATA)"; \
	  rm -f $(SAMPLE_DATA)/.made && $(SAMPLE_TOOL) $(SAMPLE_DATA) && touch $(SAMPLE_DATA)/.made; fi

ifeq ($(DATA),)
run: sample-data
	./$(BUILD)/kolvaren $(or $(ARGS),$(SAMPLE_DATA)/environment.txt)
else
run: build
	cd "$(DATA)" && "$(abspath $(BUILD))/kolvaren" $(ARGS)
endif

test-normal: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 600

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every target over its corpus, then briefly on new inputs.
test-fuzz: fuzz-build
	scripts/run-fuzz --check $(FUZZ_BUILD) $(FUZZ_CHECK_SECONDS) $(JOBS)

test: test-normal test-asan test-fuzz

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Writes every target's seeds (made by the fixture writers) to fuzz/corpus/.
fuzz-seeds: fuzz-build
	@for t in $(FUZZ_BUILD)/fuzz/*_fuzz; do \
	  KOLVAREN_FUZZ_SEEDS=fuzz/corpus/$$(basename $$t) $$t || exit 1; done

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# `make soak` (not part of `make test`): an hour of game time of the front
# end's loop with no input, in the sanitizer build on the headless host.
SOAK_FRAMES ?= 216000
soak: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target kolvaren kolvaren-sample-data
	scripts/soak $(abspath $(ASAN_BUILD))/kolvaren $(abspath $(ASAN_BUILD))/tools/sample_data/kolvaren-sample-data \
	  $(abspath $(ASAN_BUILD))/soak $(SOAK_FRAMES)

format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
