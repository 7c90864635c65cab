# Wraps CMake: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Debian packages the build and the tests need.
DEPS ?= g++ cmake make libgtest-dev povray povray-includes

# The example sessions under examples/, replayed and rendered into examples/NAME.png.
EXAMPLES := $(basename $(notdir $(wildcard examples/*.session)))
# POV-Ray 3.7 reads the program's POV files only in its 1.0 language mode (+MV1.0).
POVRAY_FLAGS ?= +MV1.0 +W320 +H240 +A0.3 -D -V

.PHONY: all build run test deps clean examples

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/ondrel

deps:
	@missing=""; for p in $(DEPS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

test: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

examples: deps build
	@for name in $(EXAMPLES); do \
	  echo "example $$name"; \
	  ./$(BUILD_DIR)/ondrel < examples/$$name.session > /dev/null || exit 1; \
	  (cd examples && povray $(POVRAY_FLAGS) +I$$name.pov +O$$name.png 2> $$name.log) || \
	    { cat examples/$$name.log; exit 1; }; \
	  rm -f examples/$$name.log; \
	done

clean:
	rm -rf $(BUILD_DIR)
