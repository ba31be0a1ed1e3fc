#!/usr/bin/env bash
# Builds the script language fuzz target (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, Debian's clang) and runs it for a while, seeded
# with typical time-control scripts and a dictionary of the language's words.
# Not part of the CMake build or test.sh.
#
# Usage: tools/fuzz/run_script_fuzz.sh [seconds (default 60)] [jobs (default 1)]
# Work files: build-fuzz-script/ in the repository root (binary, corpus, crash
# reproducers as crash-*, leak-*, timeout-*, oom-*).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
jobs="${2:-1}"

source tools/fuzz/fuzz_common.sh
mv_fuzz_ensure_clang

out=build-fuzz-script
mkdir -p "$out/corpus" "$out/artifacts"
srcs=(src/timecontrol/ScriptInterpreter.cpp src/timecontrol/ScriptLexer.cpp src/timecontrol/ScriptParser.cpp
      src/timecontrol/ScriptEvaluator.cpp src/timecontrol/ScriptBuiltins.cpp src/common/MessageFormat.cpp)
flags=(-std=c++20 -O1 -g -Isrc -fno-omit-frame-pointer)
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

echo "Building the fuzz target..."
clang++ "${flags[@]}" "${san[@]}" -fsanitize=fuzzer fuzz/ScriptFuzz.cpp "${srcs[@]}" -o "$out/ScriptFuzz"

# Seeds: scripts of the kinds the time dialog writes and a user writes.
seed() { printf '%s' "$2" > "$out/corpus/seed_$1"; }
seed def0 $'begin\n  TimeScale := ET;\n  TimeShift := \'01:00\';\n  JD0       := \'2000-01-01 12:00\';\n  StepsA    := 24;\n  StepsB    := 0;\n  StepSize  := \'0d 01:00\';\n  Clear;\nend;\n'
seed def2 $'begin\n  Sort := true;\n  Add(\'2451545.5\');  // first\n  // a comment\n  Add(2451546);\nend;\n'
seed loop $'var i: integer; x: real; s: string;\nbegin\n  for i := -3 to 3 do Add(JD0 + i * Hour);\n  x := Today; s := \'\';\n  while x < Today + 2 do begin x := x + 0.5; s := s + FloatToStr(x) + #13#10 end;\n  repeat StepsA := StepsA + 1 until StepsA >= 5;\n  if (Count > 3) and not false then Add(round(x)) else Add(trunc(x) div 2 mod 7);\nend.\n'
seed case $'const K = 3;\nvar i, n: integer; s: string;\nbegin\n  n := 0;\n  for i := 10 downto 0 do\n    case i mod 4 of\n      0: n := n + 1;\n      1..2: begin inc(n, K); if odd(n) then continue end\n    else break\n    end;\n  s := copy(\'hello\', 2, 3) + uppercase(trim(\' x \')) + IntToStr(pos(\'l\', \'hello\'));\n  Selection(s, Name, n);\n  Swap(i, n);\n  Add(Rise(JD0, 10) + sqrt(abs(-4)) * sin(pi) / 1.5e1 + $1F shl 2);\nend\n'
seed block $'var n: integer;\nbegin\n  var t: extended := JD0; const K = 3;\n  for var i := 0 to K do begin var n := i * 2; var s, u: string; Add(t + n) end;\n  begin var n: real; n := n + Hour; Add(Today + n) end;\n  var c := Count; for n := 1 to c do StepsA := n\nend.\n'
seed expr 'Rise(Today, 10) + 12 * Hour - (1 / 3) * 2'
printf '%s\n' '"begin"' '"end"' '"var"' '"const"' '"integer"' '"real"' '"string"' '"boolean"' \
  '"if"' '"then"' '"else"' '"for"' '"to"' '"downto"' '"do"' '"while"' '"repeat"' '"until"' \
  '"case"' '"of"' '"break"' '"continue"' '"exit"' '"div"' '"mod"' '"and"' '"or"' '"xor"' '"not"' \
  '"shl"' '"shr"' '"true"' '"false"' '":="' '"<>"' '"<="' '">="' '".."' '"//"' '"{"' '"}"' '"(*"' '"*)"' \
  '"#13"' '"#$41"' '"$FF"' '"1e3"' '"1.5"' '"\x27"' '"Add("' '"Selection("' '"Swap("' '"StepsA"' \
  '"Count"' '"JD0"' '"Today"' '"copy("' '"pos("' '"round("' '"StringOfChar("' '"inc("' '"Insert("' \
  '"Delete("' '"IntToStr("' '"FloatToStr("' '"StrToFloat("' > "$out/script.dict"

echo "Fuzzing scripts for ${seconds} s..."
mv_fuzz_run ScriptFuzz -dict=script.dict -max_len=4096 -timeout=20 -rss_limit_mb=2048
mv_fuzz_report
