#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Pelorix8.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build_dir=${BUILD_DIR:-build}
exec "$build_dir/pelorix8-cli" --help
