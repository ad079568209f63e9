#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz/, clang, ASan + UBSan) and runs each one in turn.
#   ./scripts/fuzz.sh                    every target, 1,000,000 runs each
#   ./scripts/fuzz.sh -runs=200000       fewer runs
#   ./scripts/fuzz.sh LoadSys IniFile    only these targets
# Environment: BUILD_DIR (build-fuzz), MAX_TIME (seconds per target, 1800), JOBS (2).
# An input gets 60 s before it counts as a hang: every input takes milliseconds, but on a loaded
# machine a fuzzer can be descheduled for seconds, which shorter limits reported as time-outs.
# The seeds in fuzz/corpus/<Name>/ stay as they are; what a run finds goes to
# $BUILD_DIR/corpus/<Name>/, crashers to $BUILD_DIR/artifacts/<Name>/.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build-fuzz}
MAX_TIME=${MAX_TIME:-1800}
RUNS=1000000
TARGETS=()
for arg in "$@"; do
  case "$arg" in
    -runs=*) RUNS=${arg#-runs=} ;;
    -*) echo "usage: $0 [-runs=N] [Target...]" >&2; exit 2 ;;
    *) TARGETS+=("$arg") ;;
  esac
done
if [ ${#TARGETS[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    TARGETS+=("$name")
  done
fi

# Longest input worth trying per target: whole small files for the file readers, a handful of
# 64-byte replies for AddDat, one line for the field readers and the edit box.
max_len() {
  case "$1" in
    AddDat) echo 1025 ;;
    EditInt64) echo 128 ;;
    SysUtils) echo 256 ;;
    MacroFile|IniFile) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DPELORIX8_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j"${JOBS:-2}" --target "${TARGETS[@]/%/_fuzz}"

status=0
for name in "${TARGETS[@]}"; do
  corpus="$BUILD_DIR/corpus/$name"
  artifacts="$BUILD_DIR/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  log="$BUILD_DIR/fuzz-$name.log"
  echo "== $name: up to $RUNS runs, at most ${MAX_TIME}s"
  # Leak checks stay off: Qt keeps caches until exit. Allocation stacks are not recorded (they take
  # most of the time of these allocation-heavy readers); run a crasher again without
  # malloc_context_size=0 to see where its memory came from.
  if ASAN_OPTIONS=detect_leaks=0:malloc_context_size=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
    "$BUILD_DIR/fuzz/${name}_fuzz" -runs="$RUNS" -max_len="$(max_len "$name")" -max_total_time="$MAX_TIME" \
      -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
      "$corpus" "fuzz/corpus/$name" >"$log" 2>&1; then
    echo "   $(grep -E '^Done [0-9]+ runs' "$log" || grep -E 'stat::number_of_executed_units' "$log")"
  else
    status=1
    echo "   FAILED, see $log and $artifacts"
    grep -E 'ERROR|SUMMARY|deadly signal' "$log" | head -5 || true
  fi
done
exit $status
