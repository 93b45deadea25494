#!/usr/bin/env bash
# Runs the end-to-end tests (ctest label e2e) of a build directory under
# valgrind memcheck: each test program once, with all its e2e tests, and the
# programs it starts (system tools excepted). Fails on any memory error or
# definite leak, and on a program that outlasts its time limit.
#   tools/memcheck.sh BUILDDIR        (MEMCHECK_SECONDS: limit per program, default 300)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: tools/memcheck.sh BUILDDIR}
limit=${MEMCHECK_SECONDS:-300}
logs="$(cd "$build" && pwd)/memcheck"
rm -rf "$logs"
mkdir -p "$logs"

# One line per test program: working directory, program, gtest filter, each
# separated by a tab; the filter joins that program's e2e tests.
plan=$(ctest --test-dir "$build" -L e2e --show-only=json-v1 | python3 -c '
import json, sys
groups = {}
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command") or []
    if not command:
        continue
    cwd = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), ".")
    names = [a.split("=", 1)[1] for a in command[1:] if a.startswith("--gtest_filter=")]
    groups.setdefault((cwd, command[0]), []).extend(names or ["*"])
for (cwd, program), names in sorted(groups.items()):
    print("\t".join([cwd, program, ":".join(names)]))
')
if [ -z "$plan" ]; then
  echo "memcheck: no e2e tests in $build" >&2
  exit 1
fi

status=0
while IFS=$'\t' read -r cwd program filter; do
  name=$(basename "$program")
  echo "== memcheck $name" >&2
  # %p: the test program and each program it starts get their own log.
  if ! (cd "$cwd" && timeout --kill-after=10 "$limit" valgrind --tool=memcheck --error-exitcode=99 \
      --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=30 \
      --trace-children=yes --trace-children-skip='/bin/*,/usr/bin/*,/usr/sbin/*' \
      --log-file="$logs/$name.%p.log" "$program" --gtest_filter="$filter" >"$logs/$name.out" 2>&1); then
    echo "memcheck: $name failed (exit status, errors or time limit); see $logs/$name.*" >&2
    tail -n 30 "$logs/$name.out" >&2 || true
    status=1
  fi
done <<<"$plan"

# A started program's errors show in its own log even when its parent passed.
for log in "$logs"/*.log; do
  if grep -Eq "ERROR SUMMARY: [1-9]|definitely lost: [1-9]" "$log"; then
    echo "memcheck: errors in $log" >&2
    grep -E -A12 "^==[0-9]+== (Invalid|Conditional|Use of|Mismatched|Syscall|Source and|[0-9,]+ bytes in [0-9,]+ blocks are definitely)" \
      "$log" | head -n 60 >&2 || true
    status=1
  fi
done
[ $status -eq 0 ] && echo "memcheck: clean ($(ls "$logs"/*.log | wc -l) processes)" >&2
exit $status
