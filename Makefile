# User-facing targets: run, test, bench, fuzz. Everything else here is a step of those.
.PHONY: run test bench fuzz deps test-build test-suites release-build

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 180

# Nothing we start here may reach a device address outside the loopback range.
export CALIDARIX_NETWORK := loopback

deps:
	@bash tools/install-deps.sh

run: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALIDARIX_BENCH=OFF
	cmake --build $(RELEASE_DIR) --target calidarix -j $(JOBS)
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(RELEASE_DIR)/app/calidarix; \
	else \
	  echo "No display found: running Calidarix under xvfb-run (a virtual X display)."; \
	  xvfb-run -a $(RELEASE_DIR)/app/calidarix; \
	fi

test: test-suites

# The steps of test: the build, then its suites (CI runs the Release and sanitizer builds beside the suites).
# Debug information as line tables only (-g1): a failure's backtrace keeps its functions, files and
# lines, and the build takes half the time that full debug information (-g) costs GCC.
test-build: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALIDARIX_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
	cmake --build $(TEST_DIR) -j $(JOBS)

test-suites: test-build
	# -noreset: without it the X server resets whenever its last client leaves, and a window test that
	# connects during the reset is refused ("could not connect to display"), as on a loaded machine.
	cd $(TEST_DIR) && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j $(JOBS)

# Everything at -O3, the benchmarks too (the tests are built as well: -O3 finds warnings -O2 does not).
release-build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALIDARIX_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The benchmarks run on the offscreen platform, but the 3-D view's needs an OpenGL context: it runs on a
# virtual X display.
bench: release-build
	@for b in $(RELEASE_DIR)/bench/*_bench; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; \
	  QT_QPA_PLATFORM=offscreen "$$b" --benchmark_filter=-GLView || exit 1; \
	done
	@echo "== $(RELEASE_DIR)/bench/ui_bench: the 3-D view under xvfb-run"
	@QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" $(RELEASE_DIR)/bench/ui_bench \
	  --benchmark_filter=GLView

# libFuzzer targets under clang with ASan and UBSan; each runs FUZZ_SECONDS on a copy of its corpus.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCALIDARIX_HEADLESS_ONLY=ON -DCALIDARIX_SANITIZE=ON -DCALIDARIX_FUZZ=ON -DCALIDARIX_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@mkdir -p fuzz/work fuzz/artifacts
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$${f##*/fuzz_}; echo "== $$name"; \
	  mkdir -p fuzz/work/$$name; \
	  QT_QPA_PLATFORM=offscreen "$$f" -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=fuzz/artifacts/ \
	    fuzz/work/$$name fuzz/corpus/$$name || exit 1; \
	done
