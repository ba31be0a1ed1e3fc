# Shared by the run_*_fuzz.sh scripts (sourced from the repository root).

# Installs Debian's clang with the libFuzzer runtime when clang++ cannot link
# a fuzz target yet. The runtime is in libclang-rt-<version>-dev (Debian 12:
# 14); retries while another apt process holds the dpkg lock.
mv_fuzz_ensure_clang() {
  local probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
  if command -v clang++ >/dev/null &&
     echo "$probe" | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
    return 0
  fi
  echo "Installing clang with the libFuzzer runtime..."
  local attempt
  for attempt in 1 2 3 4 5 6; do
    if apt-get install -y clang libclang-rt-dev >/dev/null 2>&1 ||
       apt-get install -y clang libclang-rt-14-dev >/dev/null 2>&1; then return 0; fi
    [ "$attempt" = 2 ] && apt-get update >/dev/null 2>&1 || true
    sleep 10
  done
}

# Runs the fuzz target $1 in $out on $out/corpus for $seconds with $jobs
# parallel jobs (their logs fuzz-<n>.log land in $out); further arguments are
# the target's libFuzzer options. The fuzzer's exit status goes to
# mv_fuzz_status, its whole log to $out/fuzz.log.
mv_fuzz_run() {
  local target=$1
  shift
  local parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  set +e
  (cd "$out" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "./$target" corpus -max_total_time="$seconds" "$@" "${parallel[@]}" \
    -artifact_prefix=artifacts/ -print_final_stats=1) 2>&1 | tee "$out/fuzz.log" |
    grep -E "DONE|stat::|ERROR|SUMMARY|^Done"
  mv_fuzz_status=${PIPESTATUS[0]}
  set -e
}

# Counts the reproducers in $out/artifacts and exits: non-zero when the
# fuzzer failed or found anything.
mv_fuzz_report() {
  local findings
  findings=$(ls "$out/artifacts" | wc -l)
  echo "Findings (artifacts in $out/artifacts): $findings; fuzzer exit status $mv_fuzz_status"
  exit $(( mv_fuzz_status != 0 || findings != 0 ))
}
