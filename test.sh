#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# normal build (warnings are errors), then the core and its tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
mv_install_deps || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0
start=$(date +%s)

echo "== Layers: includes point down =="
scripts/check_layers.sh || status=1

echo "== Build (RelWithDebInfo, warnings as errors) =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_WERROR=ON || exit 1
ninja -C build -j "$jobs" || exit 1
echo "== Tests =="
ctest --test-dir build --output-on-failure -j "$jobs" || status=1

echo "== Build of the core with AddressSanitizer and UndefinedBehaviorSanitizer =="
# -O1 with line tables only: the instrumented build compiles much faster than
# with full debug information, and reports still name file and line.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DMV_WERROR=ON \
  -DMV_SANITIZE=ON -DMV_CORE_ONLY=ON || exit 1
ninja -C build-asan -j "$jobs" || exit 1
echo "== Tests under the sanitizers =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1

echo "== test.sh finished in $(( $(date +%s) - start )) s with status $status =="
exit $status
