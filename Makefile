# Velora: `make run` and `make test` do all set-up on a fresh Debian machine.
BUILD    := build
SANITIZE ?= 0
JOBS     ?= $(shell nproc)
DEVICE   ?= device

CMAKE_FLAGS := -G Ninja -DSANITIZE=$(if $(filter 1 ON on yes,$(SANITIZE)),ON,OFF)

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Makes the sample device on first use, then runs the shell in the
# foreground with its log on the terminal; Ctrl-C closes it.
run: build
	@if [ ! -e "$(DEVICE)" ]; then $(BUILD)/bin/velora-device --device "$(DEVICE)" init; fi
	@$(BUILD)/bin/velora --device "$(DEVICE)"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

# Each fuzz target runs for FUZZ_SECONDS on its saved corpus, with clang's
# libFuzzer and the address and undefined-behaviour sanitizers.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVELORA_FUZZ=ON -DSANITIZE=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@for target in $(FUZZ_BUILD)/bin/*_fuzz; do \
	  name=$$(basename $$target _fuzz); \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  echo "== $$name"; \
	  $$target $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name -max_total_time=$(FUZZ_SECONDS) || exit 1; \
	done

clean:
	@rm -rf $(BUILD)
