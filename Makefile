# make run [APP=sorv|korvo|tumo]  installs what is missing, builds and starts a program
# make test [TEST_TYPE=Release]    installs what is missing, builds with sanitizers and runs every test
#                                  (the decay-range families in an optimised build of their own,
#                                  build-families; Release: everything optimised, no sanitizers, in build-rel)
# make bench                       builds and runs the benchmarks
# make fuzz [FUZZ_SECONDS=600]     builds the file readers' fuzz targets (clang) and runs each for that long
# make fuzz-ci [FUZZ_RUNS=2000]    the same, a fixed number of runs each over the seed corpora (CI)
# make ci-time                     runs the CI steps one by one and prints the time of each
APP ?= sorv
BUILD ?= build
# Debug builds with the sanitizers; Release optimised without them, in a
# folder of its own (a folder keeps the type it was configured with).
TEST_TYPE ?= Debug
TEST_BUILD ?= $(if $(filter Debug,$(TEST_TYPE)),build-test,build-rel)
# The decay-range families evaluate every band of some 280 records: with the
# sanitizers they take about eight times as long, so the sanitizer run leaves
# them to an optimised build of their one program (room_tests) of their own.
FAMILY_BUILD ?= build-families
FAMILY_TESTS = ^Families/Decay|^DecayRuleRealisations[.]
SANITIZED = $(filter Debug,$(TEST_TYPE))
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_RUNS ?= 2000
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build fuzz fuzz-ci fuzz-build ci-time \
        test-configure test-build test-run test-families fuzz-configure fuzz-compile fuzz-replay
# The steps of a target run in the order written, also under make -j (the
# builds take JOBS themselves).
.NOTPARALLEL:
# Every configuration compiles with clang (the fuzz build needs it; the
# sanitizer build takes about two thirds of GCC's compile time). A build
# folder keeps the compiler it was first configured with.
SORV_CC ?= clang
SORV_CXX ?= clang++
CONFIGURE = CC=$(SORV_CC) CXX=$(SORV_CXX) cmake
# Extra cmake arguments for both configurations (scripts/ci-time passes its timers).
SORV_CMAKE_ARGS ?=

deps:
	scripts/install-deps

build: deps
	$(CONFIGURE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORV_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target $(APP)

run: build
	./$(BUILD)/bin/$(APP)

test: deps test-configure test-build test-run $(if $(SANITIZED),test-families)

test-configure:
	$(CONFIGURE) -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=$(TEST_TYPE) \
	  -DSORV_SANITIZE=$(if $(filter Debug,$(TEST_TYPE)),ON,OFF) $(SORV_CMAKE_ARGS)

test-build:
	cmake --build $(TEST_BUILD) -j$(JOBS)

test-run:
	JOBS=$(JOBS) SORV_CTEST_EXCLUDE='$(if $(SANITIZED),$(FAMILY_TESTS))' scripts/run-tests $(TEST_BUILD)

test-families:
	$(CONFIGURE) -S . -B $(FAMILY_BUILD) -DCMAKE_BUILD_TYPE=Release -DSORV_SANITIZE=OFF $(SORV_CMAKE_ARGS)
	cmake --build $(FAMILY_BUILD) -j$(JOBS) --target room_tests
	cd $(FAMILY_BUILD) && ctest --output-on-failure -j$(JOBS) -R '$(FAMILY_TESTS)'

bench: deps
	$(CONFIGURE) -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSORV_TESTS=OFF -DSORV_BENCH=ON
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	# The view's paint needs a display; without one it runs under Xvfb.
	for b in $(BENCH_BUILD)/bin/*_bench; do if [ -z "$$DISPLAY" ]; then xvfb-run -a $$b; else $$b; fi; done

fuzz-build: deps fuzz-configure fuzz-compile

fuzz-configure:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSORV_FUZZ=ON -DSORV_TESTS=OFF $(SORV_CMAKE_ARGS)

fuzz-compile:
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers

fuzz: fuzz-build
	scripts/run-fuzzers $(FUZZ_BUILD) --seconds $(FUZZ_SECONDS)

fuzz-ci: fuzz-build fuzz-replay

fuzz-replay:
	scripts/run-fuzzers $(FUZZ_BUILD) --runs $(FUZZ_RUNS)

ci-time:
	JOBS=$(JOBS) scripts/ci-time
