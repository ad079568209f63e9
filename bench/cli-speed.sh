#!/usr/bin/env bash
# The headless tool on a large capture against the plain tools, in one run on the same files:
# loading (pelorix8-cli checksum: LoadSys and a sum of the last block) against `wc -l` of the
# capture, and the detailed log (pelorix8-cli show --view detail) against `cat` of the same text,
# both to /dev/null. With a second pelorix8-cli (an older build) it is timed beside the first and
# its detailed log compared byte for byte.
#
#     bench/cli-speed.sh BUILD_DIR [RECORDS [OTHER_CLI]]
#
# BUILD_DIR holds bench/MakeBenchCapture and pelorix8-cli (build it in Release). Each time is the
# best of three runs.
set -euo pipefail

build=${1:?usage: bench/cli-speed.sh BUILD_DIR [RECORDS [OTHER_CLI]]}
records=${2:-1000000}
other=${3:-}
cli=$build/pelorix8-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command three times with its output to /dev/null and prints its best wall time and its
# best processor time (user + system), in seconds: the machine may be shared, and processor time
# suffers less from other work on it.
best_of_3() {
  local bestWall="" bestCpu="" t wall cpu
  for _ in 1 2 3; do
    t=$( { TIMEFORMAT='%R %U %S'; time "$@" > /dev/null; } 2>&1 )
    wall=$(echo "$t" | awk '{ print $1 }')
    cpu=$(echo "$t" | awk '{ print $2 + $3 }')
    bestWall=$(awk -v a="$wall" -v b="${bestWall:-$wall}" 'BEGIN { print (a < b ? a : b) }')
    bestCpu=$(awk -v a="$cpu" -v b="${bestCpu:-$cpu}" 'BEGIN { print (a < b ? a : b) }')
  done
  echo "$bestWall $bestCpu"
}

# "WALL CPU" of a command against "WALL CPU" of its reference.
report() {
  awk -v name="$1" -v t="$2" -v ref="${3:-}" 'BEGIN {
    split(t, a, " "); split(ref, r, " ")
    if (ref == "") printf "%-28s %7.3f s wall %7.3f s cpu\n", name, a[1], a[2]
    else printf "%-28s %7.3f s wall %7.3f s cpu   %5.1f x / %5.1f x\n", name, a[1], a[2], a[1] / r[1], a[2] / r[2]
  }'
}

"$build/bench/MakeBenchCapture" "$records" "$work/capture.sys"
"$cli" show "$work/capture.sys" --view detail > "$work/detail.txt"
if [ -n "$other" ]; then
  "$other" show "$work/capture.sys" --view detail > "$work/detail-other.txt"
  if cmp -s "$work/detail.txt" "$work/detail-other.txt"; then
    echo "detailed logs of both builds: identical"
  else
    echo "detailed logs of both builds: DIFFERENT"
  fi
  rm "$work/detail-other.txt"
fi
echo "capture: $records records, $(stat -c %s "$work/capture.sys") bytes; detailed log: $(stat -c %s "$work/detail.txt") bytes"

echo "best of 3 runs; ratios to the reference above them (wall / cpu)"
wc=$(best_of_3 wc -l "$work/capture.sys")
report "wc -l capture" "$wc"
report "pelorix8-cli checksum" "$(best_of_3 "$cli" checksum "$work/capture.sys")" "$wc"
if [ -n "$other" ]; then
  report "other checksum" "$(best_of_3 "$other" checksum "$work/capture.sys")" "$wc"
fi
cat=$(best_of_3 cat "$work/detail.txt")
report "cat detailed log" "$cat"
report "pelorix8-cli show detail" "$(best_of_3 "$cli" show "$work/capture.sys" --view detail)" "$cat"
if [ -n "$other" ]; then
  report "other show detail" "$(best_of_3 "$other" show "$work/capture.sys" --view detail)" "$cat"
fi
