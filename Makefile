# Velora: `make run` and `make test` do all set-up on a fresh Debian machine.
SANITIZE ?= 0
# SANITIZE=1 builds with the address and undefined-behaviour sanitizers,
# SANITIZE=thread with the thread sanitizer.
SANITIZED := $(if $(filter 1 ON on yes,$(SANITIZE)),ON,$(if $(filter thread,$(SANITIZE)),thread,OFF))
# Each sanitizer build has a tree of its own, so that switching between them
# rebuilds none.
BUILD    ?= $(if $(filter ON,$(SANITIZED)),build-asan,$(if $(filter thread,$(SANITIZED)),build-tsan,build))
JOBS     ?= $(shell nproc)
DEVICE   ?= device
# `make test LAYERS="platform foundation"` builds and runs the tests of those
# top-level folders only.
LAYERS   ?=

CMAKE_FLAGS := -G Ninja -DSANITIZE=$(SANITIZED)

.PHONY: all deps configure build run test bench fuzz clang coverage clean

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

empty :=
space := $(empty) $(empty)
test: $(if $(LAYERS),configure,build)
	@$(if $(LAYERS),cmake --build $(BUILD) -j $(JOBS) --target $(addprefix tests_,$(LAYERS)))
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(if $(LAYERS),-L '^($(subst $(space),|,$(strip $(LAYERS))))(/|$$)')

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

# Each fuzz target runs for FUZZ_SECONDS on its saved corpus, with clang's
# libFuzzer and the address and undefined-behaviour sanitizers over the target
# and every library it links; a table of each target's coverage closes the run.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVELORA_FUZZ=ON -DSANITIZE=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@tools/fuzz-targets $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Everything built with clang, whose -Wthread-safety checks the locking
# annotations (platform/ce/thread_annotations.h).
CLANG_BUILD := build-clang
clang: deps
	@CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja > /dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)

# Runs every test on an instrumented build and reports line and branch
# coverage per top-level folder; the HTML report is build-coverage/html.
COVERAGE_BUILD := build-coverage
LCOV := lcov --quiet --rc lcov_branch_coverage=1
coverage: deps
	@cmake -S . -B $(COVERAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORA_COVERAGE=ON > /dev/null
	@cmake --build $(COVERAGE_BUILD) -j $(JOBS)
	@$(LCOV) --zerocounters --directory $(COVERAGE_BUILD)
	@cd $(COVERAGE_BUILD) && ctest --output-on-failure -j $(JOBS) > ctest.log || { tail -40 ctest.log; exit 1; }
	@$(LCOV) --capture --no-external --base-directory $(CURDIR) --directory $(COVERAGE_BUILD) \
	  --output-file $(COVERAGE_BUILD)/all.info 2> /dev/null
	@$(LCOV) --remove $(COVERAGE_BUILD)/all.info '$(CURDIR)/tests/*' '$(CURDIR)/bench/*' '$(CURDIR)/fuzz/*' \
	  '$(CURDIR)/$(COVERAGE_BUILD)/*' --output-file $(COVERAGE_BUILD)/coverage.info
	@genhtml --quiet --branch-coverage --prefix $(CURDIR) --output-directory $(COVERAGE_BUILD)/html \
	  $(COVERAGE_BUILD)/coverage.info
	@tools/coverage-report $(COVERAGE_BUILD)/coverage.info $(CURDIR)
	@echo "HTML report: $(COVERAGE_BUILD)/html/index.html"

clean:
	@rm -rf $(BUILD)
