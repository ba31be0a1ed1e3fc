#!/usr/bin/env bash
# Builds the small-body data file fuzz target (libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer, Debian's clang) and runs it for a while.
# Not part of the CMake build or test.sh.
#
# Usage: tools/fuzz/run_sbec_fuzz.sh [seconds (default 60)] [jobs (default 1)]
# Work files: build-fuzz-sbec/ in the repository root (binary, corpus, crash
# reproducers as crash-*, leak-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
jobs="${2:-1}"

source tools/fuzz/fuzz_common.sh
mv_fuzz_ensure_clang

out=build-fuzz-sbec
mkdir -p "$out/corpus" "$out/artifacts"
# The IAU 1980 nutation table is generated from data/nutation as in the build.
mkdir -p "$out/generated/frames"
clang++ -std=c++20 -O1 tools/nutation/NutationGen.cpp -o "$out/mv_nutation_gen"
"$out/mv_nutation_gen" data/nutation/iau1980.txt "$out/generated/frames/NutationTable.cpp"
srcs=(src/sources/SBECS.cpp src/sources/SBECWriter.cpp src/sources/KeplerOrbit.cpp
      src/common/ValueStream.cpp src/common/MessageFormat.cpp
      src/frames/Frames.cpp src/frames/FrameState.cpp src/frames/Precession.cpp
      src/time/DeltaT.cpp src/time/JulianDate.cpp "$out/generated/frames/NutationTable.cpp")
flags=(-std=c++20 -O1 -g -Isrc -I"$out/generated" -fno-omit-frame-pointer)
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

echo "Building the fuzz target..."
clang++ "${flags[@]}" "${san[@]}" -fsanitize=fuzzer fuzz/SBECSFuzz.cpp "${srcs[@]}" -o "$out/SBECSFuzz"
clang++ "${flags[@]}" "${san[@]}" fuzz/SBECSFuzzSeeds.cpp "${srcs[@]}" -o "$out/SBECSFuzzSeeds"
"$out/SBECSFuzzSeeds" "$out/corpus"

echo "Fuzzing Load + Compute for ${seconds} s..."
mv_fuzz_run SBECSFuzz -max_len=100000
rm -f /tmp/mv_sbec_fuzz_*.mvd  # the target's scratch files
mv_fuzz_report
