#!/usr/bin/env bash
# Builds the record-store loader fuzz target (libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer, Debian's clang) and runs it for a while.
# Not part of the CMake build or test.sh.
#
# Usage: tools/fuzz/run_freebase_fuzz.sh [seconds (default 60)] [jobs (default 1)]
# Work files: build-fuzz-freebase/ in the repository root (binary, corpus,
# crash reproducers as crash-*, leak-*, timeout-*, oom-*).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
jobs="${2:-1}"

source tools/fuzz/fuzz_common.sh
mv_fuzz_ensure_clang

out=build-fuzz-freebase
mkdir -p "$out/corpus" "$out/artifacts"
srcs=(src/store/FreeBase.cpp src/store/FreeBaseFile.cpp src/store/AtomicFile.cpp src/time/JulianDate.cpp
      src/common/MessageFormat.cpp)
flags=(-std=c++20 -O1 -g -Isrc -fno-omit-frame-pointer)
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

echo "Building the fuzz target..."
clang++ "${flags[@]}" "${san[@]}" -fsanitize=fuzzer fuzz/FreeBaseFuzz.cpp "${srcs[@]}" -o "$out/FreeBaseFuzz"

# Seeds: the test fixtures (versions 1 and 2, the empty store).
cp tests/store/data/*.fb "$out/corpus/"

echo "Fuzzing the loader for ${seconds} s..."
# -malloc_limit_mb: a forged length must never turn into a huge allocation.
mv_fuzz_run FreeBaseFuzz -max_len=4096 -malloc_limit_mb=64 -rss_limit_mb=512 -timeout=10
rm -f /dev/shm/mv_freebase_fuzz_*.fb /tmp/mv_freebase_fuzz_*.fb /dev/shm/.mv_freebase_fuzz_* /tmp/.mv_freebase_fuzz_*
mv_fuzz_report
