#!/usr/bin/env bash
# The whole mvcli process for a 2049-day type-3 table of the Sun, the Moon and
# Mercury to Pluto (JD 2450521.0 + i, UT), --raw --format csv to /dev/null,
# against libswe's loop for the same apparent places (PeerBench's
# BM_LibraryLoop, median of its repetitions).
#
# Usage: bench/table_process.sh [BUILD_DIR] [RUNS]   (default build, 15 runs)
#   MVCLI=path and PEERBENCH=path take other programs than BUILD_DIR's;
#   MVCLI_OTHER=path times a second mvcli in the same runs, alternating with
#   the first (an earlier build, for a before-and-after comparison).
#
# Each request runs RUNS times; the median wall time and the median CPU time
# (user + system, less disturbed by the other load of the machine) are
# printed, and their ratios to the library loop. Requests: every column, and
# right ascension, declination and distance only.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-15}"
mvcli="${MVCLI:-$build/mvcli}"
peer="${PEERBENCH:-$build/PeerBench}"
other="${MVCLI_OTHER:-}"
[ -x "$mvcli" ] || { echo "no $mvcli (build the target mvcli)" >&2; exit 2; }

script='begin JD0 := 2451545.0; StepsA := 1024; StepsB := 1024; StepSize := 1; CreateList; end;'
bodies='sun,moon,mercury,venus,mars,jupiter,saturn,uranus,neptune,pluto'

library_ms=""
if [ -x "$peer" ]; then
  json="$(mktemp)"
  "$peer" --benchmark_filter=BM_LibraryLoop --benchmark_out="$json" --benchmark_out_format=json > /dev/null 2>&1
  library_ms="$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1]))
for b in d["benchmarks"]:
    if b.get("aggregate_name")=="median": print(b["real_time"], b["cpu_time"])' "$json")"
  rm -f "$json"
else
  echo "no $peer (libswe missing?): ratios left out" >&2
fi

python3 - "$runs" "$library_ms" "$script" "$bodies" "$mvcli" $other <<'EOF'
import os, statistics, subprocess, sys, time

runs = int(sys.argv[1])
library = [float(x) for x in sys.argv[2].split()] if sys.argv[2].strip() else None
script, bodies = sys.argv[3], sys.argv[4]
programs = sys.argv[5:]

def request(mvcli, columns):
    cmd = [mvcli, "table", "--type", "3", "--bodies", bodies, "--raw", "--format", "csv", "--script-text", script]
    return cmd + (["--columns", columns] if columns else [])

print(f"mvcli table, 2049 rows x 10 bodies, type 3, --raw --format csv > /dev/null, {runs} runs (medians)")
if library is not None:
    # wall and CPU medians of BM_LibraryLoop
    print(f"libswe loop (PeerBench BM_LibraryLoop, medians): wall {library[0]:.1f} ms, cpu {library[1]:.1f} ms")
for name, columns in [("every column", None), ("RA, dec, distance", "0,1,2")]:
    walls = {p: [] for p in programs}
    cpus = {p: [] for p in programs}
    with open(os.devnull, "wb") as null:
        for _ in range(runs):
            for p in programs:  # alternating, so that the load hits all alike
                before = os.times()
                t0 = time.perf_counter()
                subprocess.run(request(p, columns), stdout=null, check=True)
                walls[p].append((time.perf_counter() - t0) * 1000.0)
                after = os.times()
                cpus[p].append(((after.children_user - before.children_user) +
                                (after.children_system - before.children_system)) * 1000.0)
    for p in programs:
        wall, cpu = statistics.median(walls[p]), statistics.median(cpus[p])
        line = f"  {name:18s} wall {wall:7.1f} ms  cpu {cpu:7.1f} ms"
        if library is not None:
            line += f"   ratio to the library loop: wall {wall / library[0]:.2f}, cpu {cpu / library[1]:.2f}"
        if len(programs) > 1:
            line += f"   ({p})"
        print(line)
EOF
