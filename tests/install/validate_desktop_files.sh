#!/usr/bin/env bash
# The desktop integration files: the desktop entry (desktop-file-validate),
# the AppStream metainfo (appstreamcli), the MIME types (a shared-mime-info
# database built from them must give documents, templates and a renamed
# document their types) and the icons (sizes as named, the names the desktop
# entry and the MIME types use).
#   validate_desktop_files.sh SOURCE_DIR METAINFO_FILE
set -uo pipefail
src=$1
metainfo=$2
pkg=$src/packaging
id=org.miravel.ephemeris
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in desktop-file-validate appstreamcli update-mime-database gio; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

echo "-- desktop entry"
desktop=$pkg/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -qx "Exec=miravel-ephemeris %f" "$desktop" || fail "the desktop entry does not start miravel-ephemeris with one file"
# The window's WM_CLASS class is the application name the program sets (the product name).
product=$(sed -n 's/.*ProductName = "\([^"]*\)".*/\1/p' "$src/src/ui/SplashScreens.hpp")
grep -qx "StartupWMClass=$product" "$desktop" || fail "StartupWMClass is not the program's application name '$product'"

echo "-- AppStream metainfo"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate $metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
shot=$(sed -n 's:.*<image[^>]*>\(.*\)</image>.*:\1:p' "$metainfo")
[ -f "$src/docs/screenshots/$(basename "$shot")" ] || fail "the screenshot $shot is not in docs/screenshots"

echo "-- MIME types"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/share/mime/packages" "$tmp/home"
cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/share/mime/packages/"
cp "$pkg/$id.mime.xml" "$tmp/share/mime/packages/$id.xml"
# (it notes that the directory is not in the search path: the lookups below set it)
update-mime-database "$tmp/share/mime" 2>/dev/null || fail "update-mime-database"
types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
declared=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$pkg/$id.mime.xml" | sort)
[ "$types" = "$declared" ] || fail "desktop entry MimeType ($types) differs from the MIME package ($declared)"
cp "$src/data/documents/sun-today.mv" "$tmp/document.mv"
cp "$src/data/documents/standard.mvt" "$tmp/template.mvt"
cp "$src/data/documents/sun-today.mv" "$tmp/renamed.bin"
# Another record store (as "mv.ini" is): same signature, another title.
{ printf 'RRFB\120\000\002\000\000\000'; head -c 16 /dev/zero; printf 'Settings\000'; head -c 40 /dev/zero; } > "$tmp/other.bin"
while read -r file want; do
  got=$(XDG_DATA_DIRS="$tmp/share" XDG_DATA_HOME="$tmp/home" gio info -a standard::content-type "$tmp/$file" |
        sed -n 's/.*standard::content-type: //p')
  echo "$file: $got"
  [ "$got" = "$want" ] || fail "$file has type '$got', expected '$want'"
done <<'CASES'
document.mv application/x-miravel-ephemeris
template.mvt application/x-miravel-ephemeris-template
renamed.bin application/x-miravel-ephemeris
other.bin application/octet-stream
CASES

echo "-- icons"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }
for dir in "$pkg"/icons/hicolor/*x*; do
  size=${dir##*/}
  n=${size%x*}
  png=$dir/apps/$id.png
  [ -f "$png" ] || { fail "missing $png"; continue; }
  [ "$(png_size "$png")" = "$n $n" ] || fail "$png is $(png_size "$png"), not $size"
done
[ -f "$pkg/icons/hicolor/scalable/apps/$id.svg" ] || fail "missing the scalable application icon"
mimeicon=$(sed -n 's/.*<icon name="\([^"]*\)".*/\1/p' "$pkg/$id.mime.xml" | sort -u)
[ -f "$pkg/icons/hicolor/scalable/mimetypes/$mimeicon.svg" ] || fail "missing the document icon $mimeicon"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed ($failures problems)"
[ "$failures" -eq 0 ]
