# Kelvara: the two commands of the README, and the builds CI runs.
#   make run    install what building and running need, build the programs,
#               then open the dialog on the built-in simulated device
#   make test   install what is missing (the test tools too), build, run every test
#   make test-alsa  the ALSA cases, in a virtual machine that has ALSA
#               (test-asan-alsa, test-tsan-alsa: a sanitizer tree's few)
#   make format the C++ files formatted with .clang-format (format-check: CI)
#   make package  build/kelvara_VERSION_ARCH.deb, from a Release build of the
#               programs (installs only what building and packing need)
#   make windows  kelvara-retrieve.exe and kelvara-send.exe for Windows in
#               build-windows/bin, cross-built with MinGW-w64
#   make test-windows  their tests, cross-built and run under Wine
SHELL := /bin/bash
comma := ,
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifneq ($(shell command -v ccache),)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
endif
# WERROR=ON makes every warning an error, as CI builds (.ci/run); it is
# read when a tree is configured.
ifneq ($(WERROR),)
CMAKE_FLAGS += -DKELVARA_WERROR=$(WERROR)
endif
# DEBUG_INFO=lines builds the plain tree with line tables alone (-g1) in
# place of full debug information, as CI does: the -g level does not change
# the code GCC generates, a backtrace keeps its files and lines, and the
# tree compiles in about a third less time. Read when a tree is configured.
ifeq ($(DEBUG_INFO),lines)
CMAKE_FLAGS += "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
endif

# UNITY=ON compiles each target's sources a batch at a time, as CI does: the
# headers a batch shares (GoogleTest, Qt) are read once, which takes about a
# quarter off a tree's build. A file then no longer compiles alone there, so
# a tree without it (every developer's, the package's) is what shows a
# missing include. Read when a tree is configured.
ifeq ($(UNITY),ON)
CMAKE_FLAGS += -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
endif

# The programs `make run` builds: the dialog, the command lines beside it.
PROGRAMS := kelvara kelvara-retrieve kelvara-send

.PHONY: all deps run-deps package-deps windows-deps windows test-windows build programs test test-alsa asan-build test-asan test-asan-alsa tsan-build test-tsan test-tsan-alsa run bench fuzz format format-check package package-check clean

all: build

deps:
	@scripts/install-deps

run-deps:
	@scripts/install-deps --run

package-deps:
	@scripts/install-deps --package

windows-deps:
	@scripts/install-deps --windows

# $(1): build directory, $(2): extra CMake flags. A tree configured without
# its tests (by `make run`) is configured again with them.
define configure
	@if [ ! -f $(1)/build.ninja ] || grep -qx 'KELVARA_TESTS:BOOL=OFF' $(1)/CMakeCache.txt; then \
	  cmake -S . -B $(1) $(CMAKE_FLAGS) -DKELVARA_TESTS=ON $(2); fi
endef

build: deps
	$(call configure,build,)
	cmake --build build -j $(JOBS)

# Only the programs, in a tree that may have no tests configured (a tree
# that has them keeps them).
programs: run-deps
	@if [ ! -f build/build.ninja ]; then cmake -S . -B build $(CMAKE_FLAGS) -DKELVARA_TESTS=OFF; fi
	cmake --build build -j $(JOBS) --target $(PROGRAMS)

# The tests run with a /dev/shm of their own where they may (as root): the
# JACK clients of trees tested at the same time would take each other's
# sockets there (tests/support/private_shm.sh). The ALSA cases (label alsa)
# boot a virtual machine of two processors: they run after the rest, not
# beside the JACK tests, and `make test-alsa` runs them alone. The sanitizer
# trees run a few of them too, in the same way (test-asan, test-tsan).
PRIVATE_SHM := tests/support/private_shm.sh

test: build
	$(PRIVATE_SHM) ctest --test-dir build --output-on-failure -j $(JOBS) -LE alsa
	ctest --test-dir build --output-on-failure -j $(JOBS) -L alsa

test-alsa: build
	ctest --test-dir build --output-on-failure -j $(JOBS) -L alsa

# The sanitizer trees build what their tests run: the benchmark's helpers,
# which no test runs, are left out (SANITIZED_FLAGS).
SANITIZED_FLAGS := -DKELVARA_BUILD_BENCH=OFF

# print_suppressions=0: the tests read our programs' standard error, and
# LeakSanitizer would add its list of suppressions used to it.
# asan-build, tsan-build: a sanitizer tree built, its tests not run (CI
# builds them while the plain tree's tests run).
asan-build: deps
	$(call configure,build-asan,-DKELVARA_SANITIZE=address$(comma)undefined $(SANITIZED_FLAGS))
	cmake --build build-asan -j $(JOBS)

# The ALSA cases of a sanitizer tree (label alsa) are a few of the plain
# tree's (tests/app/alsa/CMakeLists.txt), run after the rest as in `make
# test`: the guest is given the same options, and a report fails the case.
# test-asan-alsa, test-tsan-alsa run them alone.
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

test-asan: asan-build
	$(ASAN_ENV) $(PRIVATE_SHM) ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE alsa
	$(ASAN_ENV) ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L alsa

test-asan-alsa: asan-build
	$(ASAN_ENV) ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L alsa

# Programs built with ThreadSanitizer lose their MIDI output as JACK clients:
# the race detector's interceptors, run inside JACK's real-time thread by the
# uninstrumented JACK library, make it miss its cycles (a plain RtMidi sender
# built with -fsanitize=thread shows the same). Ignoring the JACK library's
# interceptors brings the messages back, but then the runtime aborts when a
# JACK thread ends. So the tests that start our programs as JACK clients
# (label jack-programs) run in the plain and ASan passes; everything else,
# the ports over JACK in this process included, runs here, and so do the
# tree's ALSA cases, in their virtual machine.
TSAN_ENV := TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp"

tsan-build: deps
	$(call configure,build-tsan,-DKELVARA_SANITIZE=thread $(SANITIZED_FLAGS))
	cmake --build build-tsan -j $(JOBS)

test-tsan: tsan-build
	$(TSAN_ENV) $(PRIVATE_SHM) ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -LE 'jack-programs|alsa'
	$(TSAN_ENV) ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L alsa

test-tsan-alsa: tsan-build
	$(TSAN_ENV) ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L alsa

# The Debian package: a Release build of the programs alone (build-package/)
# with Debian's hardening flags (dpkg-buildflags), packed by CPack; the .deb
# lands in build/. Without the debug information dpkg-buildflags asks for
# (-g0 after its -g): CPack strips the programs, and makes no -dbgsym
# package that would keep it, so it would be compiled to be thrown away.
# Nor the bench's helpers, which the package does not hold (and whose floor
# would want RtMidi): it installs only what building and packing need
# (install-deps --package).
PACKAGE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_TESTS=OFF -DKELVARA_DEBIAN_PACKAGE=ON \
  -DKELVARA_BUILD_BENCH=OFF
ifneq ($(shell command -v ccache),)
PACKAGE_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
endif
package: package-deps
	@if [ ! -f build-package/build.ninja ]; then \
	  eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" && \
	  CXXFLAGS="$$CXXFLAGS $$CPPFLAGS -g0" cmake -S . -B build-package $(PACKAGE_FLAGS); fi
	cmake --build build-package -j $(JOBS) --target $(PROGRAMS) kelvara_compressed_docs kelvara_manual_pages
	rm -f build-package/kelvara_*.deb
	cd build-package && cpack
	mkdir -p build
	mv build-package/kelvara_*.deb build/

# The package checked as a user meets it: its contents and dependencies,
# lintian, then installed with apt-get into this machine's /usr, run, and
# purged. For CI (root, a throwaway machine); it needs the tests' tools
# (lintian, Xvfb, the validators).
# It installs into this machine's /usr: two checks at once (two clones
# tested side by side) would install and purge under each other, so one
# waits for the other.
package-check: deps package
	flock /tmp/kelvara-package-check.lock tests/package/check_package.sh build/kelvara_*.deb

# The command lines for Windows, cross-built with MinGW-w64's GCC
# (cmake/toolchain-mingw-w64.cmake) into build-windows/, statically linked:
# each .exe imports only the system's DLLs. Neither Qt nor ALSA nor JACK:
# the dialog is not built there yet, and the drivers are the simulated
# device's (and WinMM's). The tests run under Wine, in a prefix of their own
# under build-windows/ that the first run makes (tests/support/wine_prefix.sh).
WINDOWS_FLAGS := -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKELVARA_TESTS=ON
ifneq ($(shell command -v ccache),)
WINDOWS_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
endif
ifneq ($(WERROR),)
WINDOWS_FLAGS += -DKELVARA_WERROR=$(WERROR)
endif
WINDOWS_PROGRAMS := kelvara-retrieve kelvara-send

windows: windows-deps
	@if [ ! -f build-windows/build.ninja ]; then cmake -S . -B build-windows $(WINDOWS_FLAGS); fi
	cmake --build build-windows -j $(JOBS) --target $(WINDOWS_PROGRAMS)

test-windows: windows
	cmake --build build-windows -j $(JOBS)
	ctest --test-dir build-windows --output-on-failure -j $(JOBS)

run: programs
	@scripts/run-demo

bench: build
	@scripts/bench

fuzz: deps
	@scripts/fuzz

format: deps
	@scripts/format

format-check: deps
	@scripts/format --check

clean:
	rm -rf build build-asan build-tsan build-fuzz build-package build-windows
