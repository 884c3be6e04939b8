#!/bin/sh
# velk-keys-beside-flood.sh VELK_APP_EXECUTABLE [CORPUS] [KEYS]: keystroke to drawn pixels in one velk-app
# tab while another terminal floods (`cat` of the corpus in a loop), on a private Xvfb: with the other
# terminal idle, flooding in a tab behind the typed one (hidden, so it never paints), and flooding in a
# second window shown beside the first, as a user watching it sees it. Uses the shared harness's
# key-latency tool (built on first use), e.g.
#   bench/velk-keys-beside-flood.sh build/src/Velk/velk-app /tmp/velk-bench/corpus.txt 60
# The tab typed into runs `cat` on a cooked pty, so the kernel echoes each key and velk-app draws it.
set -eu
[ $# -ge 1 ] || { sed -n '2,/^set -eu/p' "$0" | grep '^#'; exit 2; }
app=$(realpath "$1")
corpus=$(realpath "${2:-/tmp/velk-bench/corpus.txt}")
keys=${3:-60}
shared=${VELK_SHARED_BENCH:-$(cd "$(dirname "$0")" && pwd)/../../shared/bench}
latency=/tmp/velk-bench/bin/key-latency
if [ ! -x "$latency" ]; then
  mkdir -p /tmp/velk-bench/bin
  cc -O2 -o "$latency" "$shared/key-latency.c" -lX11 -lXtst -lXdamage -lXfixes
fi

work=$(mktemp -d)
server=
velk=
cleanup() {
  [ -z "$velk" ] || kill "$velk" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

mkfifo "$work/display"
# Wide enough for two windows side by side.
Xvfb -displayfd 3 -screen 0 4160x1440x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
read -r display <"$work/display"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

# Each tab's shell: the first tab floods or idles, the second echoes what is typed.
cat >"$work/tab" <<EOF
#!/bin/sh
if mkdir "$work/first" 2>/dev/null; then
  [ "\$(cat "$work/mode")" = flood ] && exec sh -c 'stty -echo; while :; do cat "$corpus"; done'
  exec sleep 100000
fi
touch "$work/second"
exec cat
EOF
chmod +x "$work/tab"

for mode in idle flood flood-shown; do
  rm -rf "$work/first" "$work/second" "$XDG_CONFIG_HOME/Velk" "$XDG_DATA_HOME/Velk" "$XDG_STATE_HOME/Velk"
  mkdir -p "$XDG_CONFIG_HOME/Velk"
  printf '[General]\nwelcome.shown=true\n' >"$XDG_CONFIG_HOME/Velk/Velk.conf"
  echo "${mode%-shown}" >"$work/mode"
  SHELL="$work/tab" "$app" 2>"$work/velk-$mode.log" &
  velk=$!
  window=$(xdotool search --sync --onlyvisible --pid "$velk" 2>/dev/null | head -1)
  xdotool windowsize "$window" 2070 1105
  while [ ! -d "$work/first" ]; do sleep 0.1; done
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  typed=$window
  if [ "$mode" = flood-shown ]; then
    xdotool windowmove "$window" 0 0
    # A new window opens without a terminal.
    xdotool key --window "$window" ctrl+shift+n
    until typed=$(xdotool search --onlyvisible --pid "$velk" 2>/dev/null | grep -vx "$window" | head -1) &&
      [ -n "$typed" ]; do sleep 0.1; done
    xdotool windowsize "$typed" 2070 1105 windowmove "$typed" 2080 0
    xdotool key --window "$typed" ctrl+shift+t
    while [ ! -e "$work/second" ]; do sleep 0.1; done
    label="other window floods, shown beside"
  else
    xdotool key --window "$window" ctrl+shift+t
    while [ ! -e "$work/second" ]; do sleep 0.1; done
    label="other tab $mode"
  fi
  printf '%s: ' "$label"
  "$latency" -n "$keys" -w "$typed"
  # velk-app's CPU time so far shows whether the other tab's output was being read meanwhile.
  awk -v tick="$(getconf CLK_TCK)" '{ printf "  velk-app cpu_s=%.1f\n", ($14 + $15) / tick }' "/proc/$velk/stat"
  kill "$velk"
  wait "$velk" 2>/dev/null || true
  velk=
done
