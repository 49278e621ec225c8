# coordconv2d: the two everyday commands are `make run` and `make test`.
#
#   make run          set up, build (Release, in build/) and start the program
#   make test         set up, build and run the whole test suite through ctest
#   make build        set up and build only
#   make test-asan    the test suite built with AddressSanitizer and UBSan
#   make fuzz         the input-file fuzzer for FUZZ_SECONDS (default 60), then
#                     the point-file fuzzer for FUZZ_POINTS_SECONDS and the
#                     table-reader fuzzer for FUZZ_TABLES_SECONDS and the
#                     drawing fuzzer for FUZZ_DRAWING_SECONDS (all three by
#                     default FUZZ_SECONDS), in FUZZ_WORKERS processes
#                     (default: up to 8, one per core)
#   make bench        the benchmarks (the control-points window and the PDF report offscreen)
#   make bench-scan   the digitizing window on a 280 Mpx scan
#   make screenshots  pictures of the three windows and the analysis panel into docs/
#   make deb          the Debian package, checked by lintian, in build-deb/
#   make format       clang-format over the sources

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
DEB_BUILD  ?= build-deb
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
FUZZ_POINTS_SECONDS ?= $(FUZZ_SECONDS)
FUZZ_TABLES_SECONDS ?= $(FUZZ_SECONDS)
FUZZ_DRAWING_SECONDS ?= $(FUZZ_SECONDS)
FUZZ_WORKERS ?= $(shell n=$$(nproc 2>/dev/null || echo 1); echo $$(( n < 8 ? n : 8 )))
DETECT_LEAKS ?= 1
# The fuzzer's scratch files go to memory where the system offers it: an
# input that takes the road through the files writes six reports, each
# synchronised to the disk.
FUZZ_TMPDIR ?= $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo $${TMPDIR:-/tmp})

# Debian's packages that the build, the tests, the benchmarks and the fuzzer
# need.
PACKAGES = cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev \
           libgtest-dev libgmock-dev libbenchmark-dev libboost-dev clang \
           libclang-rt-dev fonts-dejavu-core pandoc appstream libgdal-dev gdal-bin \
           poppler-utils python3 python3-ezdxf python3-gdal python3-numpy proj-bin
# and those that make and check the Debian package.
DEB_PACKAGES = dpkg-dev file lintian
SHELL := /bin/bash
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test test-asan fuzz bench bench-scan screenshots format install deb clean

# Installs those of the Debian packages $(1) that are missing.
install-missing = missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

deps:
	@$(call install-missing,$(PACKAGES))

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/coordconv2d

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, with
# LeakSanitizer. Qt itself is not instrumented; should its own allocations
# ever trip LeakSanitizer on some machine, run with DETECT_LEAKS=0.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOORDCONV_SANITIZE=address,undefined
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=$(DETECT_LEAKS):abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS)

# The input-file fuzzer for FUZZ_SECONDS, its inputs shared out among
# FUZZ_WORKERS processes (libFuzzer's fork mode); fails on the first finding
# (a broken invariant, a sanitizer's report, a timeout, running out of
# memory), whose input is left as $(FUZZ_BUILD)/crash-* (or timeout-*, oom-*;
# copy it to tests/fuzz/regressions/). New inputs that reach new code collect in
# $(FUZZ_BUILD)/corpus. The "#N:" of the last status line counts the inputs
# run by all the processes together. Then the point-file fuzzer the same way
# for FUZZ_POINTS_SECONDS: its findings are left as $(FUZZ_BUILD)/points-crash-*
# (copy them to tests/fuzz/points_corpus/, which the test suite replays), its
# new inputs collect in $(FUZZ_BUILD)/points-corpus. Last the table-reader
# fuzzer (CSV control files, GCP files, two lists) for FUZZ_TABLES_SECONDS:
# its findings are left as $(FUZZ_BUILD)/tables-crash-* (copy them to
# tests/fuzz/tables_corpus/, which the test suite replays), its new inputs
# collect in $(FUZZ_BUILD)/tables-corpus. Last of all the drawing fuzzer (a
# whole DXF drawing under several maps) for FUZZ_DRAWING_SECONDS: its
# findings are left as $(FUZZ_BUILD)/drawing-crash-* (copy them to
# tests/fuzz/corpus/drawing/, which the test suite replays under every map),
# its new inputs collect in $(FUZZ_BUILD)/drawing-corpus.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCOORDCONV_FUZZ=ON -DCOORDCONV_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_input fuzz_points fuzz_tables fuzz_drawing
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/points-corpus $(FUZZ_BUILD)/tables-corpus \
	  $(FUZZ_BUILD)/drawing-corpus
	TMPDIR=$(FUZZ_TMPDIR) ASAN_OPTIONS=detect_leaks=$(DETECT_LEAKS) ./$(FUZZ_BUILD)/fuzz_input -fork=$(FUZZ_WORKERS) -max_total_time=$(FUZZ_SECONDS) \
	  -max_len=16384 -timeout=10 -rss_limit_mb=4096 -ignore_timeouts=0 -ignore_ooms=0 \
	  -print_final_stats=1 \
	  -dict=tests/fuzz/input.dict -artifact_prefix=$(FUZZ_BUILD)/ \
	  $(FUZZ_BUILD)/corpus tests/fuzz/corpus tests/fuzz/regressions
	ASAN_OPTIONS=detect_leaks=$(DETECT_LEAKS) ./$(FUZZ_BUILD)/fuzz_points -fork=$(FUZZ_WORKERS) -max_total_time=$(FUZZ_POINTS_SECONDS) \
	  -max_len=4096 -timeout=10 -rss_limit_mb=4096 -ignore_timeouts=0 -ignore_ooms=0 \
	  -print_final_stats=1 \
	  -dict=tests/fuzz/points.dict -artifact_prefix=$(FUZZ_BUILD)/points- \
	  $(FUZZ_BUILD)/points-corpus tests/fuzz/points_corpus
	TMPDIR=$(FUZZ_TMPDIR) ASAN_OPTIONS=detect_leaks=$(DETECT_LEAKS) ./$(FUZZ_BUILD)/fuzz_tables -fork=$(FUZZ_WORKERS) -max_total_time=$(FUZZ_TABLES_SECONDS) \
	  -max_len=16384 -timeout=10 -rss_limit_mb=4096 -ignore_timeouts=0 -ignore_ooms=0 \
	  -print_final_stats=1 \
	  -dict=tests/fuzz/tables.dict -artifact_prefix=$(FUZZ_BUILD)/tables- \
	  $(FUZZ_BUILD)/tables-corpus tests/fuzz/tables_corpus
	TMPDIR=$(FUZZ_TMPDIR) ASAN_OPTIONS=detect_leaks=$(DETECT_LEAKS) ./$(FUZZ_BUILD)/fuzz_drawing -fork=$(FUZZ_WORKERS) -max_total_time=$(FUZZ_DRAWING_SECONDS) \
	  -max_len=16384 -timeout=10 -rss_limit_mb=4096 -ignore_timeouts=0 -ignore_ooms=0 \
	  -print_final_stats=1 \
	  -dict=tests/fuzz/drawing.dict -artifact_prefix=$(FUZZ_BUILD)/drawing- \
	  $(FUZZ_BUILD)/drawing-corpus tests/fuzz/corpus/drawing

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCOORDCONV_BENCH=ON -DCOORDCONV_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target coordconv_bench coordconv_window_bench \
	  coordconv_exchange_bench coordconv_pdf_bench coordconv_picture_bench coordconv2d-batch \
	  coordconv_drawing_copy_bench
	./$(BENCH_BUILD)/bench/coordconv_bench $(BENCH_ARGS)
	QT_QPA_PLATFORM=offscreen ./$(BENCH_BUILD)/bench/coordconv_window_bench $(BENCH_ARGS)
	./$(BENCH_BUILD)/bench/coordconv_exchange_bench $(BENCH_ARGS)
	QT_QPA_PLATFORM=offscreen ./$(BENCH_BUILD)/bench/coordconv_pdf_bench $(BENCH_ARGS)
	QT_QPA_PLATFORM=offscreen ./$(BENCH_BUILD)/bench/coordconv_picture_bench $(BENCH_ARGS)

# The digitizing window on a 280 Mpx scan, with and without overviews; the
# scans are made once in $(BENCH_BUILD)/bench/scans.
bench-scan: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCOORDCONV_BENCH=ON -DCOORDCONV_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target coordconv_scan_bench coordconv2d-exchange \
	  coordconv_bench_scans
	./$(BENCH_BUILD)/bench/coordconv_scan_bench $(BENCH_BUILD)/bench/scans/sheet-overviews.tif
	./$(BENCH_BUILD)/bench/coordconv_scan_bench $(BENCH_BUILD)/bench/scans/sheet.tif

screenshots: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/tests/test_ui --gtest_filter='Screenshots.*' \
	  --screenshots=$(CURDIR)/docs

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Under /usr/local, or PREFIX; DESTDIR stages it below another root.
install: build
	cmake --install $(BUILD)$(if $(PREFIX), --prefix $(PREFIX))

# The Debian package, built with Debian's own compiler and linker flags with
# every hardening feature, made by CPack and checked by lintian. It installs
# on a fresh Debian 12: packaging/check-clean-root.sh shows it.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps
	@$(call install-missing,$(DEB_PACKAGES))
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCOORDCONV_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/coordconv2d_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error --info $(DEB_BUILD)/coordconv2d_*.deb
	@echo "Package: $$(ls $(DEB_BUILD)/coordconv2d_*.deb)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(DEB_BUILD)
