#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Pelorix8 on the simulated adapter's demo scenario.
# Without a display it runs the same demo in the terminal with pelorix8-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the two programs: the tests and benchmarks are built by ./scripts/test.sh.
./scripts/setup.sh Pelorix8 pelorix8-cli
build_dir=${BUILD_DIR:-build}
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$build_dir/Pelorix8" --adapter=sim
fi
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running the demo in the terminal." >&2
exec "$build_dir/pelorix8-cli" monitor --adapter=sim
