#!/usr/bin/env bash
# The Debian package: CPack builds it from the normal build (no rebuild),
# dpkg-deb lists the files and the control fields, the Depends name the
# libraries the programs link, lintian finds no error (its warnings are
# printed), and the programs extracted from the package run.
#   debian_package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd -P)
src=$(cd "$2" && pwd -P)
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { checks=$((checks + 1)); }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
tmp=$(mktemp -d /tmp/mv-deb-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

echo "-- cpack -G DEB"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$tmp/cpack.log"; echo "FAIL: no .deb written"; exit 1; }
echo "package: $(basename "$deb"), $(wc -c <"$deb") bytes"
version=$(sed -n 's/^project(MiravelEphemeris VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

echo "-- control fields"
dpkg-deb -f "$deb" Package Version Architecture Section Maintainer Depends Recommends Suggests | tee "$tmp/control.txt"
check
[ "$(dpkg-deb -f "$deb" Package)" = miravel-ephemeris ] || fail "package name"
check
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 libqscintilla2-qt6; do
  check
  case ", $depends" in *", $lib"*) ;; *) fail "Depends lacks $lib" ;; esac
done

echo "-- files (dpkg-deb -c)"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's:^\./:/:' >"$tmp/files.txt"
echo "$(grep -vc '/$' "$tmp/files.txt") files"
for f in /usr/bin/miravel-ephemeris /usr/bin/mvcli /usr/share/miravel-ephemeris/mv.db \
  /usr/share/miravel-ephemeris/user.db /usr/share/miravel-ephemeris/faint.dat \
  /usr/share/miravel-ephemeris/deepsky.dat /usr/share/miravel-ephemeris/README.md \
  /usr/share/miravel-ephemeris/documents/standard.mvt /usr/share/applications/org.miravel.ephemeris.desktop \
  /usr/share/metainfo/org.miravel.ephemeris.metainfo.xml /usr/share/mime/packages/org.miravel.ephemeris.xml \
  /usr/share/icons/hicolor/scalable/apps/org.miravel.ephemeris.svg \
  /usr/share/icons/hicolor/256x256/apps/org.miravel.ephemeris.png \
  /usr/share/icons/hicolor/scalable/mimetypes/application-x-miravel-ephemeris.svg \
  /usr/share/man/man1/mvcli.1.gz /usr/share/man/man1/miravel-ephemeris.1.gz \
  /usr/share/doc/miravel-ephemeris/copyright /usr/share/doc/miravel-ephemeris/changelog.gz; do
  check
  grep -qx "$f" "$tmp/files.txt" || fail "the package lacks $f"
done
check
if grep -v '^/usr/' "$tmp/files.txt" | grep -qv '^/$'; then fail "files outside /usr: $(grep -v '^/usr/' "$tmp/files.txt" | grep -v '^/$' | head -3)"; fi

echo "-- lintian"
lintian --tag-display-limit 0 --info "$deb" >"$tmp/lintian.txt" 2>&1
sed 's/^/  /' "$tmp/lintian.txt"
check
if grep -q '^E: ' "$tmp/lintian.txt"; then fail "lintian reports errors"; fi
echo "lintian: $(grep -c '^E: ' "$tmp/lintian.txt") errors, $(grep -c '^W: ' "$tmp/lintian.txt") warnings"

echo "-- the packaged programs run"
dpkg-deb -x "$deb" "$tmp/root"
check
out=$(env -i PATH=/usr/bin:/bin HOME="$tmp/home" "$tmp/root/usr/bin/mvcli" events --kind phase --phase 2 \
  --start 2025-01-01 --before 0 --after 1 --format csv 2>&1) || fail "packaged mvcli events: $out"
# The full moon of 2025-01-13 22:27 UT.
case "$out" in *2025-01-13*) ;; *) fail "packaged mvcli: the full moon after 2025-01-01 is not on 2025-01-13: $out" ;; esac
check
out=$(env -i PATH=/usr/bin:/bin HOME="$tmp/home" "$tmp/root/usr/bin/miravel-ephemeris" --version 2>&1)
[ "$out" = "miravel-ephemeris $version" ] || fail "packaged miravel-ephemeris --version: $out"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
