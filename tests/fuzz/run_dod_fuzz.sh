#!/usr/bin/env bash
# Builds the definition reader's fuzz target with clang in a build folder of its own and runs it.
# Usage: run_dod_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
# Fails (exit code not 0) when the build fails or the fuzzer finds a crash, a leak, an undefined
# behaviour or an input that takes longer than 10 seconds; the input is kept in BUILD_DIR/artifacts.
set -euo pipefail

SOURCE_DIR=$1
BUILD_DIR=$2
SECONDS_TO_RUN=${3:-60}

cmake -S "$SOURCE_DIR/tests/fuzz" -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j2

# The seeds stay untouched; what the fuzzer finds goes into a corpus of the build folder.
mkdir -p "$BUILD_DIR/corpus" "$BUILD_DIR/artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
exec "$BUILD_DIR/fuzz_dodreader" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -max_len=16384 -print_final_stats=1 -dict="$SOURCE_DIR/tests/fuzz/dod.dict" \
  -artifact_prefix="$BUILD_DIR/artifacts/" "$BUILD_DIR/corpus" "$SOURCE_DIR/tests/dod/data"
