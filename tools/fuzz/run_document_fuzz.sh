#!/usr/bin/env bash
# Builds the fuzz target of the older stream documents' reader (libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer, Debian's clang) and
# runs it for a while. The reader needs the whole core, so mvcore is built
# with clang and the sanitizers in a build directory of its own.
# Not part of the CMake build or test.sh.
#
# Usage: tools/fuzz/run_document_fuzz.sh [seconds (default 60)] [jobs (default 1)]
# Work files: build-fuzz-document/ in the repository root (core build, binary,
# corpus, crash reproducers as crash-*, leak-*, timeout-*, oom-*).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
jobs="${2:-1}"

source tools/fuzz/fuzz_common.sh
mv_fuzz_ensure_clang

out=build-fuzz-document
mkdir -p "$out/corpus" "$out/artifacts"
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

echo "Building the core with clang and the sanitizers..."
cmake -S . -B "$out/core" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_CORE_ONLY=ON -DMV_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$san -fsanitize=fuzzer-no-link" -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null
ninja -C "$out/core" -j2 mvcore >/dev/null

echo "Building the fuzz target..."
flags=(-std=c++20 -O1 -g -Isrc -I"$out/core/generated")
# shellcheck disable=SC2086
clang++ "${flags[@]}" $san -fsanitize=fuzzer fuzz/DocumentFuzz.cpp "$out/core/libmvcore.a" -o "$out/DocumentFuzz"
# shellcheck disable=SC2086
clang++ "${flags[@]}" $san -DMV_FUZZ_SEEDS fuzz/DocumentFuzz.cpp "$out/core/libmvcore.a" -o "$out/DocumentFuzzSeeds"
"$out/DocumentFuzzSeeds" "$out/corpus"

echo "Fuzzing the reader for ${seconds} s..."
# -malloc_limit_mb: a forged length must never turn into a huge allocation.
mv_fuzz_run DocumentFuzz -max_len=8192 -malloc_limit_mb=128 -rss_limit_mb=1024 -timeout=10
mv_fuzz_report
