#!/usr/bin/env bash
# Builds the JPL DE binary file fuzz target (libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer, Debian's clang) and runs it for a while.
# Not part of the CMake build or test.sh.
#
# Usage: tools/fuzz/run_defile_fuzz.sh [seconds (default 60)] [jobs (default 1)]
# Work files: build-fuzz-defile/ in the repository root (binary, corpus, crash
# reproducers as crash-*, leak-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
jobs="${2:-1}"

source tools/fuzz/fuzz_common.sh
mv_fuzz_ensure_clang

out=build-fuzz-defile
mkdir -p "$out/corpus" "$out/artifacts"
srcs=(src/sources/DEFile.cpp src/common/MessageFormat.cpp)
flags=(-std=c++20 -O1 -g -Isrc -fno-omit-frame-pointer)
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

echo "Building the fuzz target..."
clang++ "${flags[@]}" "${san[@]}" -fsanitize=fuzzer fuzz/DEFileFuzz.cpp "${srcs[@]}" -o "$out/DEFileFuzz"

# Seeds from the DE405 test fixture (header, constants and the first data
# records): as cut (the header promises 24 records: a truncated file), and with
# the header's last JD set to the end of the records kept (a complete file).
fixture=tests/sources/data/de405_1999_2001_be.bin
rec=8144
for n in 1 2 4; do
  head -c $(( (n + 2) * rec )) "$fixture" > "$out/corpus/seed_cut_$n"
  cp "$out/corpus/seed_cut_$n" "$out/corpus/seed_whole_$n"
  # last JD (offset 2660, big-endian double) := 2451152.5 + 32 n
  printf "$(/usr/bin/python3 -c "import struct,sys; sys.stdout.write(''.join('\\\\x%02x' % c for c in struct.pack('>d', 2451152.5 + 32 * $n)))")" |
    dd of="$out/corpus/seed_whole_$n" bs=1 seek=2660 conv=notrunc status=none
done

# A little-endian file and one of a version outside the length table (DE200,
# its record length taken from the table; the pointer-derived path is reached
# by mutation of the DE number).
head -c $(( 4 * rec )) tests/sources/data/de405_1998_1999_le.bin > "$out/corpus/seed_le"
cp tests/sources/data/de200_2000_be.bin "$out/corpus/seed_de200"

echo "Fuzzing the header and State for ${seconds} s..."
mv_fuzz_run DEFileFuzz -max_len=40000
rm -f /tmp/mv_defile_fuzz_*.405  # the target's scratch files
mv_fuzz_report
