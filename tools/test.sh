#!/usr/bin/env bash
# Builds and runs every test: the normal build, the same suite under
# AddressSanitizer with UndefinedBehaviorSanitizer, the concurrency tests
# under ThreadSanitizer, valgrind over the end-to-end tests, and each fuzz
# target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ -z "${JOBS:-}" ] && [ "$jobs" -gt 4 ] && jobs=4

echo "== build and test" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 600 -j"$jobs"

echo "== address and undefined-behaviour sanitizers" >&2
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DUNION_SANITIZE=address -DUNION_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --timeout 600 -j"$jobs"

echo "== thread sanitizer, concurrency tests only" >&2
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DUNION_SANITIZE=thread -DUNION_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target concurrency_tests wbem_concurrency_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L concurrency --output-on-failure --timeout 600 --no-tests=error

if [ -x tools/memcheck.sh ]; then
  echo "== valgrind memcheck" >&2
  tools/memcheck.sh build
fi

if [ -x tools/fuzz.sh ]; then
  echo "== fuzzing" >&2
  tools/fuzz.sh "${FUZZ_SECONDS:-60}"
fi
echo "== all tests passed" >&2
