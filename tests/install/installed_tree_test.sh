#!/usr/bin/env bash
# The installed programs work on their own: `cmake --install` into a DESTDIR,
# the tree moved to another prefix in a temporary directory and made
# read-only, HOME pointed at an empty directory, and (where a private mount
# namespace can be had, as root) the source and build trees hidden behind
# empty mounts. Then:
#   - the installed mvcli prints a small table equal to the build tree's, a
#     catalogue star from the installed database, a script's list, a
#     document's grid;
#   - the installed miravel-ephemeris writes a screenshot under Xvfb and
#     seeds the per-user program directory from the installed data;
#   - the install tree is never written (file list, sizes, times, modes and
#     contents unchanged);
#   - a tree with missing data files: the desktop program names them and
#     goes on, mvcli names the missing catalogue; neither crashes.
# Reuses the normal build (never rebuilds).
#   installed_tree_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd -P)
src=$(cd "$2" && pwd -P)
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { checks=$((checks + 1)); }
for tool in xvfb-run sha256sum; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

tmp=$(mktemp -d /tmp/mv-installed-tree.XXXXXX)
cleanup() { chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
cd "$tmp" || exit 1

echo "-- cmake --install into a DESTDIR"
if ! DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
data=share/miravel-ephemeris
for f in bin/miravel-ephemeris bin/mvcli \
  $data/mv.db $data/user.db $data/faint.dat $data/deepsky.dat $data/README.md \
  $data/documents/standard.mvt "$data/scripts/Next 12 full moons.tct" \
  share/applications/org.miravel.ephemeris.desktop share/metainfo/org.miravel.ephemeris.metainfo.xml \
  share/mime/packages/org.miravel.ephemeris.xml share/icons/hicolor/scalable/apps/org.miravel.ephemeris.svg \
  share/icons/hicolor/48x48/apps/org.miravel.ephemeris.png share/man/man1/mvcli.1.gz \
  share/man/man1/miravel-ephemeris.1.gz share/doc/miravel-ephemeris/copyright; do
  check
  [ -f "$tmp/stage/usr/$f" ] || fail "not installed: /usr/$f"
done
check
ls "$tmp/stage/usr/$data/DeltaT/"*.txt >/dev/null 2>&1 || fail "no delta T tables installed"
check
if grep -rlqF "$src" "$tmp/stage/usr/$data" "$tmp/stage/usr/share/applications" "$tmp/stage/usr/share/metainfo"; then
  fail "an installed data file names the source tree"
fi

# The build tree's output of the same table, for comparison.
table=(table --type 3 --nutation 1 --bodies sun,moon --start "2024-04-08 16:00" --step 1:00 --count 3 --format csv)
"$build/mvcli" "${table[@]}" >"$tmp/table.build.csv" 2>&1 || fail "build tree mvcli table"

# The installed tree, moved to another prefix, read-only.
prefix=$tmp/moved/miravel
mkdir -p "$tmp/moved"
cp -a "$tmp/stage/usr" "$prefix"
missing=$tmp/missing/miravel           # a second copy without two data files
mkdir -p "$tmp/missing"
cp -a "$tmp/stage/usr" "$missing"
rm "$missing/$data/user.db" "$missing/$data/mv.db"
rm -rf "$tmp/stage"
chmod -R a-w "$prefix" "$missing"
snapshot() {
  (cd "$1" && find . -printf '%p %y %s %T@ %m\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
snapshot "$prefix" >"$tmp/before.txt"
snapshot "$missing" >"$tmp/before-missing.txt"

# Runs a command with HOME at an empty directory (named by the first
# argument) and, when possible, the source and build trees hidden.
hide=()
mkdir -p "$tmp/probe"
if unshare -m --propagation private sh -c 'mount -t tmpfs none "$1"' sh "$tmp/probe" 2>/dev/null; then
  hidden=("$src")
  case "$build/" in "$src"/*) ;; *) hidden+=("$build") ;; esac
  hide=(unshare -m --propagation private sh -c \
    'n=$1; shift; i=0; while [ $i -lt $n ]; do mount -t tmpfs none "$1" || exit 99; shift; i=$((i + 1)); done; exec "$@"' \
    sh "${#hidden[@]}" "${hidden[@]}")
  echo "-- source and build trees hidden: ${hidden[*]}"
else
  echo "-- no private mount namespace here: the source and build trees stay visible (run as root to hide them)"
fi
run() {
  local home=$tmp/$1
  shift
  mkdir -p "$home"
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 "${hide[@]}" "$@"
}
# Status and output of a run; a status above 128 is a crash (a signal).
crashed() { [ "$1" -ge 128 ]; }

echo "-- the installed mvcli"
check
out=$(run home-cli "$prefix/bin/mvcli" --version 2>&1)
[ "$out" = "mvcli $(sed -n 's/^project(MiravelEphemeris VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")" ] ||
  fail "mvcli --version: $out"
check
out=$(run home-cli "$prefix/bin/mvcli" date 2000-01-01 12:00 2>&1)
[ "$out" = "2451545.00000000" ] || fail "mvcli date: $out"
check
run home-cli "$prefix/bin/mvcli" "${table[@]}" >"$tmp/table.installed.csv" 2>&1 || fail "installed mvcli table"
if ! cmp -s "$tmp/table.build.csv" "$tmp/table.installed.csv"; then
  fail "the installed mvcli's table differs from the build tree's"
  diff "$tmp/table.build.csv" "$tmp/table.installed.csv" | head -10
fi
echo "table: $(wc -l <"$tmp/table.installed.csv") lines"
check
out=$(run home-cli "$prefix/bin/mvcli" table --type 3 --bodies star1 --star 1=2491 --jd 2460000.5 --format csv 2>&1)
case "$out" in *Sirius*) echo "catalogue star: HR 2491 is Sirius" ;; *) fail "HR 2491 from the installed catalogue: $out" ;; esac
check
out=$(run home-cli "$prefix/bin/mvcli" script "$prefix/$data/scripts/Next 12 full moons.tct" 2>/dev/null)
[ "$(printf '%s\n' "$out" | grep -c .)" -eq 12 ] || fail "the installed script lists $(printf '%s\n' "$out" | grep -c .) lines, not 12"
check
out=$(run home-cli "$prefix/bin/mvcli" doc "$prefix/$data/documents/planets-year.mv" --format csv 2>&1) ||
  fail "mvcli doc on the installed example: $out"
check
# Like the desktop program, mvcli seeds the per-user program directory from
# the installed data when a command needs a catalogue (--star 1=2491 above).
for f in mv.db user.db; do
  [ -s "$tmp/home-cli/.local/share/miravel-ephemeris/$f" ] || fail "mvcli did not seed $f into the per-user program directory"
done
check
out=$(run home-cli "$prefix/bin/mvcli" places "Berlin" --format csv 2>&1)
case "$out" in *"Berlin,Germany"*) echo "places: Berlin (Germany) from the seeded location database" ;; *) fail "mvcli places Berlin: $out" ;; esac

echo "-- the installed desktop program"
check
out=$(run home-help "$prefix/bin/miravel-ephemeris" --help 2>&1)
case "$out" in Usage:\ miravel-ephemeris*) ;; *) fail "miravel-ephemeris --help: $out" ;; esac
check
out=$(run home-desk xvfb-run -a -s "-screen 0 1280x1024x24" "$prefix/bin/miravel-ephemeris" \
  --screenshot "$tmp/shot.png" --size 1000x700 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "miravel-ephemeris --screenshot exited with $status: $out"
check
if [ "$(od -An -c -j1 -N3 "$tmp/shot.png" 2>/dev/null | tr -d ' ')" != "PNG" ]; then
  fail "no PNG screenshot written"
else
  wh=$(od -An -tu1 -j16 -N8 "$tmp/shot.png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  echo "screenshot: $wh, $(wc -c <"$tmp/shot.png") bytes"
  [ "$wh" = "1000x700" ] || fail "the screenshot is $wh, not 1000x700"
fi
check
case "$out" in *missing*) fail "the complete tree reported missing files: $out" ;; esac
user=$tmp/home-desk/.local/share/miravel-ephemeris
for f in mv.ini mv.db user.db faint.dat deepsky.dat Documents/standard.mvt Documents/sun-today.mv \
  "Documents/Next 12 full moons.tct" DeltaT/deltat_astronomia.txt; do
  check
  [ -f "$user/$f" ] || fail "the per-user program directory lacks $f"
done
check
# The installed catalogue database was copied; the first start then listed
# the seeded default set of small bodies in its small-body index.
for f in Ceres.mvd Vesta.mvd 1P_Halley.mvd; do
  [ -s "$user/Data Files/$f" ] || fail "the per-user Data Files lack the default small body $f"
done
check
n=$(python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print(c.execute("SELECT COUNT(*) FROM bsc").fetchone()[0], c.execute("SELECT COUNT(*) FROM SmallBodies").fetchone()[0])' "$user/mv.db" 2>&1)
m=$(python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print(c.execute("SELECT COUNT(*) FROM bsc").fetchone()[0])' "$prefix/$data/mv.db" 2>&1)
echo "per-user mv.db: bright stars and small bodies $n (installed bright stars $m)"
case "$n" in "$m 12") ;; *) fail "the per-user mv.db holds $n bright stars and small bodies, not $m and 12" ;; esac

echo "-- the install tree was never written"
check
snapshot "$prefix" >"$tmp/after.txt"
if ! cmp -s "$tmp/before.txt" "$tmp/after.txt"; then
  fail "the install tree changed"
  diff "$tmp/before.txt" "$tmp/after.txt" | head -10
fi

echo "-- missing data files"
check
out=$(run home-missing xvfb-run -a -s "-screen 0 1280x1024x24" "$missing/bin/miravel-ephemeris" \
  --screenshot "$tmp/shot-missing.png" 2>&1)
status=$?
if crashed "$status" || [ "$status" -ne 0 ]; then fail "with missing data files the program exited with $status: $out"; fi
for f in user.db mv.db; do
  check
  case "$out" in *"$missing/$data/$f"*) ;; *) fail "the message does not name $missing/$data/$f: $out" ;; esac
done
printf '%s\n' "$out" | grep -A3 "missing" | sed 's/^/  /'
check
[ -s "$tmp/shot-missing.png" ] || fail "no screenshot with missing data files"
check
out=$(run home-missing-cli "$missing/bin/mvcli" table --type 3 --bodies star1 --star 1=2491 --jd 2460000.5 2>&1)
status=$?
if crashed "$status" || [ "$status" -eq 0 ]; then fail "mvcli without its catalogue exited with $status: $out"; fi
case "$out" in *"$missing/$data/mv.db"*) echo "mvcli: $out" ;; *) fail "mvcli does not name the missing catalogue: $out" ;; esac
check
out=$(run home-missing-cli "$missing/bin/mvcli" "${table[@]}" 2>&1) || fail "mvcli table without the catalogue: $out"
check
snapshot "$missing" >"$tmp/after-missing.txt"
cmp -s "$tmp/before-missing.txt" "$tmp/after-missing.txt" || fail "the incomplete install tree changed"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
