# Wraps CMake: `make run` builds and starts the program, `make test` builds and runs every test,
# `make check` checks that the includes point down the layers and runs the tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, `make race`
# the tests of its threads under ThreadSanitizer,
# `make fuzz` runs the libFuzzer targets and `make bench` measures the mesh writers;
# `make install`, `make uninstall` and `make package` put the program on a system.
BUILD_DIR ?= build
SAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Debian packages the build and the tests need; python3 for the include check
# (tools/check_includes.py), libcgal-dev, libgmp-dev and libmpfr-dev for the geometry of
# polygon outlines, groff-base and man-db for the manual page, dpkg-dev and file for
# the Debian package (dpkg-dev for dpkg-shlibdeps and dpkg-deb, file for finding the programs
# among the packaged files), and for --preview chafa (with the glib its pkg-config file
# requires) and libpng.
DEPS ?= g++ cmake make libgtest-dev libfast-float-dev povray povray-includes libedit-dev \
  python3 libcgal-dev libgmp-dev libmpfr-dev groff-base man-db dpkg-dev file pkg-config \
  libchafa-dev libglib2.0-dev libpng-dev
# What `make fuzz` needs besides.
FUZZ_DEPS ?= clang libclang-rt-14-dev

# The example sessions under examples/, replayed and rendered into examples/NAME.png.
EXAMPLES := $(basename $(notdir $(wildcard examples/*.session)))
# POV-Ray 3.7 reads the program's POV files only in its 1.0 language mode (+MV1.0).
POVRAY_FLAGS ?= +MV1.0 +W320 +H240 +A0.3 -D -V

.PHONY: all build run test check includes race fuzz deps fuzz-deps clean examples bench exactness \
  install uninstall package

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/ondrel

deps:
	@$(MAKE) --no-print-directory install-missing PACKAGES="$(DEPS)"

fuzz-deps:
	@$(MAKE) --no-print-directory install-missing PACKAGES="$(FUZZ_DEPS)"

.PHONY: install-missing
install-missing:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

test: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every test again with the sanitizers on. Reports from the test binary and from every run of
# the program it starts go to files; any file there fails the check, even when the test that
# ran into it passed.
SAN_LOGS = $(CURDIR)/$(SAN_DIR)/sanitizer-reports
check: deps includes
	cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZE=ON
	@grep -q -e '-fsanitize=address,undefined' $(SAN_DIR)/compile_commands.json && \
	  grep -q -e '-fno-sanitize-recover' $(SAN_DIR)/compile_commands.json || \
	  { echo "$(SAN_DIR) is not built with the sanitizers"; exit 1; }
	cmake --build $(SAN_DIR) -j $(JOBS)
	rm -rf $(SAN_LOGS) && mkdir -p $(SAN_LOGS)
	cd $(SAN_DIR) && \
	  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=$(SAN_LOGS)/asan \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(SAN_LOGS)/ubsan \
	  ctest --output-on-failure -j $(JOBS)
	@if [ -n "$$(ls -A $(SAN_LOGS))" ]; then cat $(SAN_LOGS)/*; echo "sanitizer reports above"; exit 1; fi
	@echo "no sanitizer reports"

# No file includes one of a higher folder (console < odlib < forms, construct < preview < app)
# and no folder or file is in a cycle of includes.
includes: deps
	python3 tools/check_includes.py

# The tests of the threads (the worker pool, the scene file's writer and workers, the
# coordinate file's readers, the meshes they serve) again under ThreadSanitizer: a data race
# fails them.
RACE_DIR ?= build-tsan
# An address-space limit leaves the sanitizer no room: the running-out-of-memory test is left out.
RACE_TESTS = WorkerPool.*:WorkerShares.*:SceneFile.*:NodeChunks.*:NodeSums.*:NodeBlocks.*:LargeMesh.*:Mesh2.*:Faults.*:Soak.*:Construct.*-Faults.RunningOutOfMemory*
race: deps
	cmake -S . -B $(RACE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_TSAN=ON
	cmake --build $(RACE_DIR) -j $(JOBS)
	cd $(RACE_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ./tests/ondrel_tests --gtest_filter='$(RACE_TESTS)'

# Each fuzzer for FUZZ_SECONDS on its seed corpus (tests/fuzz/corpus/<target>), which it only
# reads; what it finds goes to $(FUZZ_DIR)/corpus. A crash, a hang of more than 10 s or a
# sanitizer report fails, with the input kept in $(FUZZ_DIR)/artifacts.
FUZZ_TARGETS = typed_entry coordfile nodesums
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -max_len=20000
fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S tests/fuzz -B $(FUZZ_DIR)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/artifacts; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  if ! $(FUZZ_DIR)/$${t}_fuzz $(FUZZ_FLAGS) -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- \
	      $(FUZZ_DIR)/corpus/$$t tests/fuzz/corpus/$$t >$(FUZZ_DIR)/$$t.log 2>&1; then \
	    tail -n 60 $(FUZZ_DIR)/$$t.log; echo "fuzzer $$t failed"; exit 1; \
	  fi; \
	  tail -n 1 $(FUZZ_DIR)/$$t.log; \
	done

examples: deps build
	@for name in $(EXAMPLES); do \
	  echo "example $$name"; \
	  ./$(BUILD_DIR)/ondrel < examples/$$name.session > /dev/null || exit 1; \
	  rm -f examples/$$name.pov~; \
	  (cd examples && povray $(POVRAY_FLAGS) +I$$name.pov +O$$name.png 2> $$name.log) || \
	    { cat examples/$$name.log; exit 1; }; \
	  rm -f examples/$$name.log; \
	done

# The number formats and the coordinate number reading against printf and strtod, over
# NUMFMT_COUNT values from each source (`make test` draws 20,000).
NUMFMT_COUNT ?= 1000000
exactness: build
	ONDREL_NUMFMT_COUNT=$(NUMFMT_COUNT) ./$(BUILD_DIR)/tests/ondrel_tests \
	  --gtest_filter='NumFmt*:CoordNumbers*'

# The write speed of the mesh constructions, each a whole run of the program on a session
# file, against a plain printf writer and a plain copy of the output, with a byte-for-byte
# check of it; their POV 3.7 mesh2 form against the 1.0 triangles, and POV-Ray parsing both
# (a few minutes; temporary files go to TMPDIR or /tmp).
bench:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ondrel_bench
	./$(BUILD_DIR)/bench/ondrel_bench

# `make install` puts the program, its manual page and its documentation and examples under
# PREFIX, inside DESTDIR when one is given (a staging folder); `make uninstall` removes the
# files the last install wrote, as $(BUILD_DIR)/install_manifest.txt lists them (give it the
# same DESTDIR). `make package` builds ondrel_VERSION_ARCH.deb here.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build $(BUILD_DIR) --target uninstall

package: build
	rm -rf $(BUILD_DIR)/package
	cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)/package
	cp $(BUILD_DIR)/package/ondrel_*.deb .

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR) $(RACE_DIR) $(FUZZ_DIR)
