#!/usr/bin/env bash
# A build configured with the defaults, as scripts/run and a packager make it, carries no test
# hooks: the kill points are compiled only when asked for, so no installed program obeys
# NUVIX_KILL_AT. Usage: check_build_defaults.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake -S "$src" -B "$tmp" -G Ninja -DNUVIX_BUILD_TESTS=OFF >"$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log"; exit 1; }
grep -q '^NUVIX_TEST_HOOKS:BOOL=OFF$' "$tmp/CMakeCache.txt" ||
  { echo "NUVIX_TEST_HOOKS is not off by default"; exit 1; }
if grep -q 'NUVIX_TEST_HOOKS' "$tmp/compile_commands.json"; then
  echo "a default build compiles the kill points:"
  grep -m3 -o '"file": "[^"]*"' "$tmp/compile_commands.json"
  exit 1
fi
echo "default build: no test hooks"
