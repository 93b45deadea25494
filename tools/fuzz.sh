#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for the
# given number of seconds (default 60) from its seed corpus in tests/fuzz/corpus.
# New inputs go to a scratch folder, never into the committed corpus; a crash
# leaves its input in build-fuzz/findings/<target> and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz
targets=(fuzz_schema_list fuzz_cimxml fuzz_wbem_request fuzz_mof fuzz_basic_auth fuzz_object_path)

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ -z "${JOBS:-}" ] && [ "$jobs" -gt 4 ] && jobs=4

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DUNION_FUZZ=ON -DUNION_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  scratch=$(mktemp -d)
  findings="$build/findings/$name"
  mkdir -p "$findings"
  dictionary=()
  [ -f "tests/fuzz/$name.dict" ] && dictionary=(-dict="tests/fuzz/$name.dict")
  echo "== $target for ${seconds}s" >&2
  # The scratch corpus comes first: libFuzzer writes new inputs into the first folder only.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$build/bin/$target" "$scratch" "tests/fuzz/corpus/$name" -max_total_time="$seconds" -max_len=65536 \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1 "${dictionary[@]}"; then
    echo "$target failed; its input is in $findings" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
