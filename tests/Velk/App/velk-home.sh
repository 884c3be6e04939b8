# Sourced by the window scripts of this folder, which start one velk-app as $pid: a temporary home
# removed on exit, in which the welcome tab has been seen (its page would cover the terminal the
# scripts type into), and the helpers they poll with.
home=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; }
}
trap cleanup EXIT
export HOME=$home SHELL=/bin/bash XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/.config \
  XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
mkdir -p "$home/.config/Velk" && printf '[General]\nwelcome.shown=true\n' >"$home/.config/Velk/Velk.conf"

fail() { echo "FAIL: $*"; cat "$home/app.log" 2>/dev/null || true; exit 1; }
# Polls (every 0.1 s, up to 60 s) until the command succeeds.
wait_for() {
  for _ in $(seq 1 600); do "$@" && return 0; sleep 0.1; done
  return 1
}
visible() { xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null || true; }
has_window() { [ -n "$(visible "$1")" ]; }
