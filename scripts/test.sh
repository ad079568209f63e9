#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test.
#   ./scripts/test.sh              the test suite (build/)
#   ./scripts/test.sh --sanitize   the same suite built with ASan and UBSan (build-asan/)
#   ./scripts/test.sh --all        both, one after the other (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."

# Both builds treat warnings as errors and need umockdev: the emulated USB test must not be left
# out quietly.
run_suite() {
  local build_dir=$1
  shift
  BUILD_DIR=$build_dir CMAKE_EXTRA_ARGS="-DPELORIX8_WERROR=ON -DPELORIX8_REQUIRE_USB_EMULATION=ON $*" ./scripts/setup.sh
  (cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600)
}

sanitized() {
  # Leak checks stay off: Qt's plugin loader and fontconfig keep caches until exit.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "${BUILD_DIR:-build-asan}" -DPELORIX8_SANITIZE=ON -DPELORIX8_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
}

case "${1:-}" in
  "") run_suite "${BUILD_DIR:-build}" ;;
  --sanitize) sanitized ;;
  --all) run_suite build && sanitized ;;
  *) echo "usage: $0 [--sanitize|--all]" >&2; exit 2 ;;
esac
