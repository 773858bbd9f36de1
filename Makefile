# The front door: `make run` and `make test` work on a fresh Debian machine.

# What the build, the unit tests and the offscreen tests need (`make check`); the rest is for the
# real-window tests, the package's checks and the fuzzers.
BUILD_PACKAGES := g++ cmake ninja-build make pkg-config qt6-base-dev libgl-dev libxcb1-dev \
                  libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation python3
PACKAGES := $(BUILD_PACKAGES) libxdamage-dev xvfb xauth xdotool x11-utils imagemagick \
            desktop-file-utils appstream dpkg-dev file lintian man-db groff-base \
            dbus at-spi2-core python3-pyatspi weston qt6-wayland qt6-wayland-dev \
            orca speech-dispatcher openbox clang clang-format clang-tidy libclang-rt-14-dev libfuzzer-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
APT_UPDATED ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# WERROR=ON makes every warning fail the build (CI sets it); the choice stays in the build folder.
WERROR ?=
CMAKE_FLAGS := $(if $(WERROR),-DPENTIX_WERROR=$(WERROR))

.PHONY: deps deps-build configure build run test check bench bench-strength format format-check \
        tidy test-sanitize test-tournament install package fuzz test-reproducible clean

deps:
	@$(MAKE) --no-print-directory deps-build BUILD_PACKAGES="$(PACKAGES)"

deps-build:
	@missing=""; for p in $(BUILD_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  { [ -n "$(APT_UPDATED)" ] || $(SUDO) apt-get update; } && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

configure:
	cmake --preset default $(CMAKE_FLAGS)

build: configure
	cmake --build --preset default -j $(JOBS)

run: deps build
	./build/app/pentix

test: deps build
	ctest --preset default

# The quick loop: unit and offscreen tests without the slow ones, and only the build packages.
check: deps-build build
	ctest --preset check

# Every benchmark program; the build also leaves bench_*_autogen folders there.
bench: deps build
	@for b in build/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; "$$b" || exit 1; done

# The tournament search against skill 5 and against itself at half the time, and its use of the
# clock: some minutes of games through the tests' manager. STRENGTH_GAMES games a match.
STRENGTH_GAMES ?= 40
bench-strength: deps build
	python3 bench/strength.py --brain build/brain/pbrain-pentix \
	  --renju-probe build/tests/brain/renju_probe --games $(STRENGTH_GAMES)

test-sanitize: deps
	cmake --preset sanitize $(CMAKE_FLAGS)
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize
	$(MAKE) fuzz

# The libFuzzer targets, built with clang and the sanitizers, each run for a fixed time from its
# seeds in fuzz/corpus (FUZZ_SECONDS each).
FUZZ_SECONDS ?= 20
fuzz: deps
	cmake --preset fuzz -DPENTIX_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

# Two builds of the package from the committed sources, in different folders at different times,
# must give the same bytes.
test-reproducible: deps
	JOBS=$(JOBS) tests/reproducible.sh

# Longer: a few hundred games between brains at every skill, on 15, 16 and 20 under the three
# rules, black's moves under renju checked by the engine's own detector.
test-tournament: deps build
	python3 tests/brain/manager.py --brain build/brain/pbrain-pentix --games 300 \
	  --skills 1,2,3,4,5 --seed 7 --rules 0,1,4 --renju-probe build/tests/brain/renju_probe

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails on any tracked source that `make format` would change.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# clang-tidy's checks of .clang-tidy over every source the build compiles (Qt's generated files
# aside); any finding fails. GCC's own warning options mean nothing to clang.
tidy: deps build
	run-clang-tidy -p build -quiet -j $(JOBS) -extra-arg=-Wno-unknown-warning-option \
	  '^$(CURDIR)/(?!build)'

install: build
	cmake --install build --prefix $(PREFIX)

package: deps build
	cd build && umask 022 && cpack -G DEB

clean:
	rm -rf build build-sanitize build-fuzz
