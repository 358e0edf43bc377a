# Thin wrapper around CMake: `make`, `make test`, `make demo`, `make deps`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

# A build shows CMake's progress and the compilers' warnings, not make's own chatter: no
# "Entering directory" lines from the nested makes, no echo of these recipes.
MAKEFLAGS += --no-print-directory

# Debian packages the build, the tests and the demo need, one subsystem a line.
PACKAGES  = cmake g++ make pkg-config googletest libgtest-dev libgmock-dev
PACKAGES += faketime
# the benchmarks: the SQLite and LMDB libraries for their peers; GNU time (peak memory) for bench/run
PACKAGES += libsqlite3-dev liblmdb-dev time
# the emulated PC-9801: GIF and PNG files, fonts made into tables at build time, the viewer
PACKAGES += libgif-dev libpng-dev
PACKAGES += xfonts-shinonome xfonts-base pcf2bdf
PACKAGES += libsdl2-dev xvfb xdotool libx11-dev

.PHONY: all build test test-normal test-asan demo deps clean

all: build

build:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

test: deps
	@$(MAKE) test-normal test-asan

test-normal:
	@$(MAKE) build CMAKE_FLAGS="-DKIT_WERROR=ON"
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	@$(MAKE) build BUILD=$(ASAN_BUILD) CMAKE_FLAGS="-DKIT_WERROR=ON -DKIT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

demo: deps build
	@sh sample/demo.sh $(BUILD)/bin $(BUILD)/demo

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
