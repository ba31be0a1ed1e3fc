#!/usr/bin/env bash
# Fails when a source folder includes a folder above it. The folders of src/
# stack from the bottom up as listed below; a file may include its own folder
# and any folder listed before it; the two programs (cli, ui) never include
# each other. Prints every offending include with its file and line.
set -uo pipefail
cd "$(dirname "$0")/.."

layers="common time frames sources orbits engine events timecontrol store"  # core
layers+=" databases"                                                        # catalogues (SQLite)
layers+=" export starchart plots viewer3d"                                  # no Qt / QtGui only
layers+=" cli ui app"                                                       # programs

find src -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort |
  xargs awk -v layers="$layers" '
    BEGIN { n = split(layers, l, " "); for (i = 1; i <= n; ++i) rank[l[i]] = i; bad = 0 }
    FNR == 1 {
      dir = FILENAME; sub(/^src\//, "", dir); sub(/\/.*/, "", dir)
      if (!(dir in rank)) { print FILENAME ": folder src/" dir " is not in the layer list of scripts/check_layers.sh"; bad = 1 }
    }
    /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
      t = $0; sub(/^[^"]*"/, "", t); sub(/\/.*/, "", t)
      if (t == dir || !(t in rank) || !(dir in rank)) next
      if (rank[t] > rank[dir] || (dir == "cli" && t == "ui") || (dir == "ui" && t == "cli")) {
        print FILENAME ":" FNR ": src/" dir " includes src/" t ", a folder above it"; bad = 1
      }
    }
    END { exit bad }'
status=$?
if [ "$status" -eq 0 ]; then
  echo "Layers: every include of src/ points down ($layers)"
fi
exit $status
