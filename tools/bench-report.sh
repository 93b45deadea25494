#!/usr/bin/env bash
# Builds the benchmarks in release mode (build-bench), runs every benchmark
# program with JSON output and prints one table: each benchmark's time, the
# time of its reference measured in the same run (BM_X_Reference beside
# BM_X), their ratio, the target (the counter "target" on BM_X) and whether
# it is met; then the memory counters (counters named *bytes*, and page_faults) and the
# growth of the *Scaling/N benchmarks from 1 to 64 namespaces. A benchmark
# without a target counter is shown for information only.
#   tools/bench-report.sh [benchmark filter regex]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
filter=${1:-}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ -z "${JOBS:-}" ] && [ "$jobs" -gt 4 ] && jobs=4

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DUNION_SANITIZE= -DUNION_BUILD_BENCHMARKS=ON >/dev/null
# The targets defined below bench/, and nothing else.
make -C "$build/bench" -j"$jobs" >/dev/null

results="$build/results"
rm -rf "$results"
mkdir -p "$results"
status=0
for dir in "$build"/bench/*/CMakeFiles/*.dir; do
  name=$(basename "$dir" .dir)
  program="$build/bin/$name"
  [ -x "$program" ] || continue
  echo "== $name" >&2
  if ! "$program" --benchmark_format=json ${filter:+--benchmark_filter="$filter"} \
      >"$results/$name.json" 2>"$results/$name.err"; then
    echo "$name failed; see $results/$name.err" >&2
    status=1
  elif [ -n "$filter" ] && grep -q "Failed to match any benchmarks" "$results/$name.err"; then
    rm -f "$results/$name.json" # the filter names none of this program's benchmarks
  fi
done

python3 - "$results" "$(nproc)" <<'EOF'
import glob, json, math, os, re, sys

results, cores = sys.argv[1], sys.argv[2]
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
scaling = re.compile(r"^(BM_\w*Scaling)/(\d+)$")
# Run options that the library appends to a name ("/min_time:2.000", "/real_time").
options = re.compile(r"/(min_time|min_warmup_time|iterations|repeats|threads|real_time|manual_time|process_time)[^/]*")
# Linear growth: the time per namespace at the largest count stays within
# this factor of the time per namespace at 8.
growth_base, growth_target = 8, 1.5


def nanoseconds(run):
    return run["real_time"] * scale[run.get("time_unit", "ns")]


def show(ns):
    for unit, factor in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= factor:
            return "%.3g %s" % (ns / factor, unit)
    return "%.3g ns" % ns


rows, memory, growth = [], [], []
context = {}
for path in sorted(glob.glob(os.path.join(results, "*.json"))):
    program = os.path.basename(path)[:-5]
    try:
        with open(path) as file:
            document = json.load(file)
    except ValueError:
        rows.append((program, "(no JSON output)", "-", "-", "-", "-", "FAIL"))
        continue
    context = document.get("context", context)
    runs = [r for r in document.get("benchmarks", []) if r.get("run_type", "iteration") == "iteration"]
    for run in runs:
        run["name"] = options.sub("", run["name"])
    by_name = {r["name"]: r for r in runs}
    families = {}
    for run in runs:
        name = run["name"]
        if run.get("error_occurred"):
            rows.append((program, name, "-", "-", "-", "-", "ERROR: " + run.get("error_message", "")))
            continue
        for counter, value in run.items():
            if "bytes" in counter and "per_second" not in counter and isinstance(value, (int, float)):
                memory.append((program, name + " " + counter, "%.1f B" % value, "-", "-", "-", "-"))
            elif counter == "page_faults":
                memory.append((program, name + " " + counter, "%d" % value, "-", "-", "-", "-"))
        match = scaling.match(name)
        if match:
            families.setdefault(match.group(1), []).append((int(match.group(2)), nanoseconds(run)))
            continue
        if name.endswith("_Reference"):
            continue
        reference = by_name.get(name + "_Reference")
        target = run.get("target")
        # A benchmark that pairs each of its runs with its reference, back to
        # back, reports its own ratio: steadier than two separate averages
        # when the machine's load changes between them.
        ratio = run.get("ratio")
        if ratio is None:
            ratio = nanoseconds(run) / nanoseconds(reference) if reference else None
        verdict = "-"
        if ratio is not None and target is not None:
            verdict = "pass" if ratio <= target else "FAIL"
        rows.append((program, name, show(nanoseconds(run)), show(nanoseconds(reference)) if reference else "-",
                     "%.2f" % ratio if ratio is not None else "-", "%.2f" % target if target is not None else "-",
                     verdict))
    for family, points in sorted(families.items()):
        points.sort()
        base = dict(points).get(growth_base)
        for count, ns in points:
            per = ns / count
            ratio = "%.2f" % (per / (base / growth_base)) if base else "-"
            last = count == points[-1][0] and base is not None
            verdict = ("pass" if per / (base / growth_base) <= growth_target else "FAIL") if last else "-"
            growth.append((program, "%s/%d (per namespace %s)" % (family, count, show(per)), show(ns), "-", ratio,
                           "%.2f" % growth_target if last else "-", verdict))

header = ("program", "benchmark", "time", "reference", "ratio", "target", "result")
table = [header] + rows + memory + growth
widths = [max(len(str(row[i])) for row in table) for i in range(len(header))]
print("Benchmarks: release build, %s cores (%s CPUs at %s MHz reported by the benchmark library), %s" %
      (cores, context.get("num_cpus", "?"), context.get("mhz_per_cpu", "?"), context.get("date", "")))
print("Ratio: the benchmark's own ratio counter where it has one (runs paired with their reference), else time / reference")
print("Scaling rows: ratio = time per namespace / time per namespace at %d namespaces" % growth_base)
for index, row in enumerate(table):
    print("  ".join(str(cell).ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
    if index == 0:
        print("  ".join("-" * w for w in widths))
EOF
exit $status
