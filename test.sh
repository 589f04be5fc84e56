#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# ./test.sh --quick, for the edit-compile-test loop: builds without the benchmarks and runs the tests without
# the fuzz run and without the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
  "") Quick=false ;;
  --quick) Quick=true ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
scripts/setup
Bench=ON
if $Quick; then Bench=OFF; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_WERROR=ON -DNUV_BUILD_BENCH=$Bench >/dev/null
cmake --build build
# The reference manual from the public headers; a Doxygen warning fails the run (WARN_AS_ERROR).
cmake --build build --target docs
if ! $Quick; then
  # The Debian packages as a user's machine meets them: lintian, the desktop files, the unpacked programs and
  # the examples built against the unpacked nuvdod-dev.
  scripts/check-packages build
  # The manual's screenshots, made from the real programs on the demo: a program that does not reach a state
  # fails the run. They go to build/screenshots; `scripts/screenshots build` renews docs/images.
  scripts/prepare-demo build >/dev/null
  scripts/screenshots build build/screenshots
fi
export QT_QPA_PLATFORM=offscreen
if $Quick; then
  exec ctest --test-dir build --output-on-failure -j2 -LE fuzz
fi
ctest --test-dir build --output-on-failure -j2

# The layers below the GUI and dodtool once more under AddressSanitizer and UBSan: a memory fault or undefined
# behaviour fails the run. Leak detection is off here: at exit its tracer crashes now and then while the Firebird
# engine's threads end, and leaks of unloaded ODBC drivers cannot be told apart; a run by hand with
# detect_leaks=1 uses the suppressions of third-party leaks in scripts/lsan-suppressions.txt.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=ON -DNUV_BUILD_GUI=OFF \
  -DNUV_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan
# Not here: the examples (they install the library and build a project of their own against it, without the
# sanitizers).
ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1:strict_string_checks=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2 -LE fuzz \
    -E '^examples\.'
