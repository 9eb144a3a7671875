#!/usr/bin/env bash
# Every source file and every header compiles on its own, as a build with CALIDARIX_UNITY=OFF needs.
# A unity batch hides a missing include: a file sees whatever the files before it in its batch
# included. The compiler runs with -fsyntax-only over every compile command of a build without batches
# (program, tests, benchmarks; the fuzz targets from a clang configuration of their own), and over a
# one-line file that includes each header which its own .cpp does not include first. Before that,
# tools/unity_name_clashes.py looks for names that two files of one batched target define in their
# unnamed namespaces: in one batch those collide, or silently overload.
#
# Usage: tools/check_includes.sh [--keep-going] [FOLDER...]
#   --keep-going  report every file that fails, not only the first
#   FOLDER...     check only the files under these folders (thermogram/ tests/head/ ...)
#   JOBS=n        compilers run at once (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}
stop_status=255 # makes xargs stop at the first failure
if [ "${1:-}" = "--keep-going" ]; then
  stop_status=1
  shift
fi
build=build/includes
fuzz_build=build/includes-fuzz
start=$SECONDS

# Configuring only: nothing is built. No file includes moc output, so the autogen targets are not run.
configure() {
  local dir=$1
  shift
  mkdir -p "$dir"
  "$@" -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALIDARIX_UNITY=OFF >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; exit 1; }
}
configure "$build" cmake -DCALIDARIX_BENCH=ON
configure "$fuzz_build" env CC=clang CXX=clang++ cmake -DCALIDARIX_HEADLESS_ONLY=ON -DCALIDARIX_SANITIZE=ON \
  -DCALIDARIX_FUZZ=ON -DCALIDARIX_BENCH=OFF

# The quick lexical check first: a name that two files of one target define with internal linkage.
python3 tools/unity_name_clashes.py "$root" "$build/compile_commands.json" || {
  echo "check_includes: FAILED (a name shared between files of one target, see above)" >&2
  exit 1
}

# One line a compile: "<file>\t<command>". The windows and their tests take longest: they go first, so
# that no long compile starts last.
commands="$build/syntax_only_commands.txt"
python3 tools/syntax_only_commands.py "$root" "$build/compile_commands.json" \
  "$fuzz_build/compile_commands.json:fuzz" >"$commands.all"
folders=$(printf '%s\n' "$@" | sed 's|/*$|/|; s|^\./||; s|^/$||' | paste -sd '|')
grep -E "^(${folders:-.})" "$commands.all" | sort -t $'\t' -k1,1 | awk -F '\t' '{ print ($1 ~ /\/ui\//) "\t" $0 }' |
  sort -s -t $'\t' -k1,1r | cut -f2- >"$commands" || true
files=$(wc -l <"$commands")
if [ "$files" -eq 0 ]; then
  echo "check_includes: no compile command under $*" >&2
  exit 1
fi

# A failure prints the file and the compiler's messages in one piece.
check_one() {
  local label=${1%%$'\t'*} command=${1#*$'\t'} output
  if ! output=$(bash -c "$command" 2>&1); then
    printf '\n== FAILED: %s does not compile on its own\n%s\n' "$label" "$output" >&2
    exit "$STOP_STATUS"
  fi
}
export -f check_one
export STOP_STATUS=$stop_status

echo "check_includes: $files compiler runs, $jobs at a time"
status=0
xargs -a "$commands" -d '\n' -n 1 -P "$jobs" bash -c 'check_one "$1"' _ 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "check_includes: FAILED (see above) after $((SECONDS - start)) s" >&2
  exit 1
fi
echo "check_includes: passed, $files compiler runs in $((SECONDS - start)) s"
