#!/usr/bin/env bash
# Installs what is missing, builds Miravel Ephemeris and starts it.
# Until the desktop program exists this runs the command-line front end mvcli
# with the given arguments (try ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
mv_install_deps >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build mvcli >&2
exec ./build/mvcli "$@"
