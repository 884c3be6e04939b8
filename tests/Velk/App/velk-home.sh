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
# Debian's web engine deletes some of its own objects through a pointer to a smaller type as a page goes,
# which the sanitizer build would stop at (the web test executables turn that check off too).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:new_delete_type_mismatch=0"
mkdir -p "$home/.config/Velk" && printf '[General]\nwelcome.shown=true\n' >"$home/.config/Velk/Velk.conf"

fail() { echo "FAIL: $*"; cat "$home/app.log" 2>/dev/null || true; exit 1; }
# Polls (every 0.1 s, up to 60 s) until the command succeeds.
wait_for() {
  for _ in $(seq 1 600); do "$@" && return 0; sleep 0.1; done
  return 1
}
# --all: without it xdotool matches a window of the process OR one with the name.
visible() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null || true; }
has_window() { [ -n "$(visible "$1")" ]; }
# Starts velk-app ($1) as $pid, logging to $home/app.log, and returns once its first window shows
# Terminal 1 with the keyboard; $window is that window.
start_app() {
  "$1" >"$home/app.log" 2>&1 &
  pid=$!
  wait_for has_window '^Terminal 1$' || fail "the first window does not show Terminal 1"
  window=$(visible '^Terminal 1$' | head -1)
  xdotool windowfocus --sync "$window"
}
# As start_app, and returns once the shell in Terminal 1 has run a typed command.
start_at_shell() {
  start_app "$1"
  xdotool type --delay 10 'touch ~/ready'
  xdotool key --clearmodifiers Return
  wait_for test -e "$home/ready" || fail "the shell did not run the typed command"
}
