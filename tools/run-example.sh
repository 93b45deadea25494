#!/usr/bin/env bash
# Builds the plug-in and the host program, then runs the scripted tour of
# the shipped example (examples/tour.txt over examples/host.xml), then
# compiles the vendor's MOF of examples/mof and tours a host that serves it
# (examples/mof/tour.txt over examples/mof/host.xml). The build goes to
# build/ (BUILD_DIR overrides it; examples/mof/host.xml reads build/).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ -z "${JOBS:-}" ] && [ "$jobs" -gt 4 ] && jobs=4

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$build" -j"$jobs" --target unionhost unionhost_mof_example >"$build/run-example-build.log" 2>&1; then
  cat "$build/run-example-build.log" >&2
  exit 1
fi
"$build/bin/unionhost" --plugins "$build/plugins" --echo --file examples/tour.txt examples/host.xml
echo
echo "\$ unionhost --no-host mof examples/mof/vendor.mof --output $build/mof-example/plugins/data/schema"
"$build/bin/unionhost" --no-host mof examples/mof/vendor.mof --output "$build/mof-example/plugins/data/schema"
echo
exec "$build/bin/unionhost" --plugins "$build/mof-example/plugins" --echo --file examples/mof/tour.txt examples/mof/host.xml
