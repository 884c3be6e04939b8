#!/bin/sh
# velk-launch-ab.sh [-r ROUNDS] [-n LAUNCHES] [-d DISPLAYNUM] BEFORE AFTER: the launch figure to take
# before and after a change to the launch path. BEFORE and AFTER are velk-app executables (build the
# tree before the change into another worktree, e.g. `git worktree add ../velk-before HEAD~1` and
# `cmake --build build --target velk-app` there). Each round runs the shared harness's start-up mode
# (../shared/bench/peer-throughput.sh -m startup) for LAUNCHES launches of the bare Qt window
# (velk-bench-qt-floor, built beside this script's build), then of BEFORE and AFTER (in turn first),
# each through velk-in-harness.sh. The rounds interleave the three, so a machine that gets busier or
# quieter meanwhile weighs on all of them alike. Prints each round's medians of the time from exec to
# the measured program's start (child_start_ms), then the medians over the rounds and that of AFTER's
# difference to BEFORE within each round: on a shared machine the rounds differ far more than the
# builds do. Defaults: 3 rounds of 8 launches on display :94. From the top of the tree, e.g.
#   bench/velk-launch-ab.sh ../velk-before/build/src/Velk/velk-app build/src/Velk/velk-app
set -eu
ROUNDS=3 LAUNCHES=8 DNUM=94
while getopts r:n:d: o; do
  case $o in
    r) ROUNDS=$OPTARG ;; n) LAUNCHES=$OPTARG ;; d) DNUM=$OPTARG ;;
    *) sed -n '2,/^set -eu/p' "$0" | grep '^#'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '2,/^set -eu/p' "$0" | grep '^#'; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
harness=${VELK_SHARED_BENCH:-$here/../../shared/bench}/peer-throughput.sh
floor=${VELK_QT_FLOOR:-$here/../build/bench/velk-bench-qt-floor}
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
before=$(absolute "$1") after=$(absolute "$2")
for program in "$floor" "$before" "$after"; do
  [ -x "$program" ] || { echo "velk-launch-ab: $program is not an executable (VELK_QT_FLOOR names the floor)" >&2
                         exit 2; }
done

# child_start_ms of one harness run of LAUNCHES launches of the template.
median_start() {
  "$harness" -m startup -n "$LAUNCHES" -d "$DNUM" -f /dev/null -q "$1" |
    sed -n 's/^median.*child_start_ms=\([0-9.]*\).*/\1/p'
}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
round=1
while [ "$round" -le "$ROUNDS" ]; do
  f=$(median_start "$floor {}")
  # Every other round runs AFTER first, so that neither gains from coming second.
  if [ $((round % 2)) = 1 ]; then
    b=$(median_start "$here/velk-in-harness.sh $before {}")
    a=$(median_start "$here/velk-in-harness.sh $after {}")
  else
    a=$(median_start "$here/velk-in-harness.sh $after {}")
    b=$(median_start "$here/velk-in-harness.sh $before {}")
  fi
  echo "round $round: qt-floor ${f:-?} ms  before ${b:-?} ms  after ${a:-?} ms"
  echo "$f $b $a" >>"$results"
  round=$((round + 1))
done
awk 'function median(column,   n, i, j, t, x) {
       n = 0
       for (i = 1; i <= NR; i++) if (v[i, column] != "") x[++n] = v[i, column] + 0
       for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (x[j] < x[i]) { t = x[i]; x[i] = x[j]; x[j] = t }
       if (n == 0) return -1
       if (n % 2) return x[(n + 1) / 2]
       return (x[n / 2] + x[n / 2 + 1]) / 2
     }
     { for (c = 1; c <= 3; c++) v[NR, c] = $c
       if ($2 != "" && $3 != "") v[NR, 4] = $3 - $2 }
     END {
       f = median(1); b = median(2); a = median(3); d = median(4); share = 0
       if (b > 0) share = d * 100 / b
       printf "median of %d rounds: qt-floor %.1f ms  before %.1f ms  after %.1f ms", NR, f, b, a
       printf "  after - before, round by round: %+.1f ms (%+.1f %%)\n", d, share
     }' "$results"
