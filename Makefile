# make run [APP=sorv|korvo|tumo]  installs what is missing, builds and starts a program
# make test                        installs what is missing, builds with sanitizers and runs every test
# make bench                       builds and runs the benchmarks
APP ?= sorv
BUILD ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORV_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target $(APP)

run: build
	./$(BUILD)/bin/$(APP)

test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSORV_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j$(JOBS)
	JOBS=$(JOBS) scripts/run-tests $(TEST_BUILD)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSORV_TESTS=OFF -DSORV_BENCH=ON
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	# The view's paint needs a display; without one it runs under Xvfb.
	for b in $(BENCH_BUILD)/bin/*_bench; do if [ -z "$$DISPLAY" ]; then xvfb-run -a $$b; else $$b; fi; done
