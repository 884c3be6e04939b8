#!/bin/sh
# velk-anon-by-library.sh PID [N]: the process's anonymous memory in total (smaps_rollup) and the N
# (15) mapped files holding the most of it: a library's share is the data the dynamic loader wrote
# into its pages while relocating it, which every process that loads the library pays again. Run it
# on an idle velk-app, e.g. the one bench/velk-in-harness.sh starts under the shared harness.
set -eu
[ $# -ge 1 ] || { sed -n '2,/^set -eu/p' "$0" | grep '^#'; exit 2; }
pid=$1
awk '/^Anonymous:/ { printf "anonymous %.1f MB\n", $2 / 1024 }' "/proc/$pid/smaps_rollup"
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous mappings]" }
     /^Anonymous:/ { kb[name] += $2 }
     END { for (n in kb) if (kb[n] > 0) printf "%8.1f MB  %s\n", kb[n] / 1024, n }' "/proc/$pid/smaps" |
  sort -rn | head -n "${2:-15}"
