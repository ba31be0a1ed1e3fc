#!/usr/bin/env bash
# Builds the SPK kernel fuzz target (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, Debian's clang) and runs it for a while.
# Not part of the CMake build or test.sh.
#
# Usage: tools/fuzz/run_spk_fuzz.sh [seconds (default 60)] [jobs (default 1)]
# Work files: build-fuzz-spk/ in the repository root (binary, corpus, crash
# reproducers as crash-*, leak-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
jobs="${2:-1}"

source tools/fuzz/fuzz_common.sh
mv_fuzz_ensure_clang

out=build-fuzz-spk
mkdir -p "$out/corpus" "$out/artifacts"
srcs=(src/sources/SPKFile.cpp src/sources/SPKSource.cpp src/sources/DEFileSource.cpp src/sources/DEDirectory.cpp
      src/sources/DEFile.cpp src/sources/DEEphemeris.cpp
      src/frames/*.cpp src/time/*.cpp src/common/*.cpp build/generated/frames/*.cpp)
flags=(-std=c++20 -O1 -g -Isrc -Ibuild/generated -fno-omit-frame-pointer)
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
if [ ! -d build/generated ]; then
  echo "Build the core first (its generated tables are needed): ninja -C build mvcore" >&2
  exit 1
fi

echo "Building the fuzz target..."
clang++ "${flags[@]}" "${san[@]}" -fsanitize=fuzzer fuzz/SPKFileFuzz.cpp "${srcs[@]}" \
  -o "$out/SPKFileFuzz"

# Seeds: the test kernel whole and cut after its first summary record, its
# first segment's data and half of it.
kernel=tests/sources/data/de405_2000_mixed.bsp
cp "$kernel" "$out/corpus/seed_whole"
for n in 4096 12000 44000; do head -c "$n" "$kernel" > "$out/corpus/seed_cut_$n"; done

echo "Fuzzing the kernel reader for ${seconds} s..."
mv_fuzz_run SPKFileFuzz -max_len=100000 -rss_limit_mb=1024
mv_fuzz_report
