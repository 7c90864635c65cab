# Wraps CMake: `make run` builds and starts the program, `make test` builds and runs every test,
# `make bench` measures the mesh writers.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Debian packages the build and the tests need.
DEPS ?= g++ cmake make libgtest-dev

.PHONY: all build run test deps clean bench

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

# The write speed of the mesh constructions against a plain printf writer, with a byte-for-
# byte check of their output (a few minutes; temporary files go to TMPDIR or /tmp).
bench:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ondrel_bench
	./$(BUILD_DIR)/bench/ondrel_bench

clean:
	rm -rf $(BUILD_DIR)
