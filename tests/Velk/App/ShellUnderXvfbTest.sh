#!/usr/bin/env bash
# Drives velk-app's windows and menu keys on the display tests/run-under-xvfb made, in a temporary
# home: the first window, new tabs and windows, cycling and closing tabs, keys that must still
# reach the program in the terminal, a second velk-app handing over to the first, and quitting
# with the session files written and restored. Leaves screenshots of both windows in OUT.
# Usage: ShellUnderXvfbTest.sh VELK_APP OUT
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; }
}
trap cleanup EXIT
export HOME=$home SHELL=/bin/bash XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/.config \
  XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
# A fresh configuration opens the welcome tab over the terminal this test types into.
mkdir -p "$home/.config/Velk" && printf '[General]\nwelcome.shown=true\n' >"$home/.config/Velk/Velk.conf"

fail() { echo "FAIL: $*"; cat "$home"/app*.log 2>/dev/null || true; exit 1; }
# Polls (every 0.1 s, up to 60 s) until the command succeeds.
wait_for() {
  for _ in $(seq 1 600); do "$@" && return 0; sleep 0.1; done
  return 1
}
# --all: without it xdotool matches a window of the process OR one with the name.
visible() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; }
has_window() { [ -n "$(visible "$1" "$2")" ]; }
window_count() { visible "$1" '.+' | wc -l; }
count_is() { [ "$(window_count "$1")" = "$2" ]; }
named() { [ "$(xdotool getwindowname "$1")" = "$2" ]; }
focus() { xdotool windowfocus --sync "$1"; }
keys() { xdotool key --clearmodifiers "$@"; }
file_says() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
shot() { xwd -silent -id "$1" >"$out/$2.xwd" && echo "screenshot: $out/$2.xwd"; }
# A window is painted once its bottom rows are no longer the black of a fresh X window.
painted() { [ "$(xwd -silent -id "$1" | tail -c 100000 | tr -d '\000' | wc -c)" -gt 0 ]; }

"$app" >"$home/app1.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for has_window "$pid" '^Terminal 1$' || fail "the first window does not show Terminal 1"
[ "$(window_count "$pid")" = 1 ] || fail "launch opened $(window_count "$pid") windows"
first=$(visible "$pid" '^Terminal 1$' | head -1)
wait_for painted "$first" || fail "the first window was never painted"
focus "$first"

# Plain Ctrl keys belong to the program: raw mode so the tty passes them to cat untouched.
xdotool type --delay 10 'stty raw -echo; touch ~/raw; cat -v > ~/keys'
keys Return
wait_for test -e "$home/raw" || fail "the shell did not run the typed command"
keys ctrl+w ctrl+l ctrl+t ctrl+backslash
wait_for file_says "$home/keys" '^W^L^T^\' || fail "plain Ctrl keys did not reach the program: $(cat "$home/keys")"

keys ctrl+shift+t
wait_for has_window "$pid" '^Terminal 2$' || fail "Ctrl+Shift+T did not add and select Terminal 2"
keys ctrl+Prior
wait_for has_window "$pid" '^Terminal 1$' || fail "Ctrl+PgUp did not select Terminal 1"
keys ctrl+Prior
wait_for has_window "$pid" '^Terminal 2$' || fail "Ctrl+PgUp did not wrap to Terminal 2"
keys ctrl+Next
wait_for has_window "$pid" '^Terminal 1$' || fail "Ctrl+PgDown did not wrap to Terminal 1"
keys ctrl+shift+t
wait_for has_window "$pid" '^Terminal 3$' || fail "Ctrl+Shift+T did not add Terminal 3"
keys ctrl+Prior ctrl+Prior
wait_for has_window "$pid" '^Terminal 1$' || fail "Ctrl+PgUp twice did not come back to Terminal 1"
# Closing the selected tab selects the last tab, not its neighbour. Its cat still runs, so the
# close asks first; Tab moves from Cancel, the default, to Close.
keys ctrl+shift+w
wait_for has_window "$pid" '^Close this tab\?$' || fail "closing the tab running cat did not ask"
focused_on_question() { visible "$pid" '^Close this tab\?$' | grep -qx "$(xdotool getwindowfocus)"; }
wait_for focused_on_question || fail "the question did not take the keyboard"
keys Tab space
wait_for has_window "$pid" '^Terminal 3$' || fail "Ctrl+Shift+W did not close Terminal 1 and select the last tab"
shot "$first" window-1

# The keyboard goes back to the window once the question has gone, which a busy machine may not
# have done yet: keys typed before would reach no window.
question_gone() { ! has_window "$pid" '^Close this tab\?$'; }
wait_for question_gone || fail "the question did not go"
focus "$first"
keys ctrl+shift+n
wait_for count_is "$pid" 2 || fail "Ctrl+Shift+N did not open a second window"
second=$(visible "$pid" '.+' | grep -vx "$first" | head -1)
wait_for named "$second" Velk || fail "the new window is not on triage: $(xdotool getwindowname "$second")"
# With no window manager the new window lands on top of the first; moved aside, it is exposed again.
xdotool windowmove --sync "$second" 150 150
wait_for painted "$second" || fail "the second window was never painted"
shot "$second" window-2

# A second velk-app hands "new window" to this one and exits.
timeout 60 "$app" >"$home/app2.log" 2>&1 || fail "the second velk-app exited with $?"
wait_for count_is "$pid" 3 || fail "the second velk-app did not open a window in the first"
kill -0 "$pid" || fail "the first velk-app is gone"

focus "$first"
keys ctrl+shift+q
wait_for sh -c "! kill -0 $pid 2>/dev/null" || fail "Ctrl+Shift+Q did not quit"
tabs=$home/.local/share/Velk/open-tabs.json
/usr/bin/python3 - "$tabs" <<'PY' || fail "the open tabs were not written on quit: $(cat "$tabs" 2>/dev/null)"
import json, sys
tabs = json.load(open(sys.argv[1]))
entries = tabs.get("tabs", tabs) if isinstance(tabs, dict) else tabs
assert len(entries) == 2, entries
PY

# The next launch brings the two terminals back in its one window.
"$app" >"$home/app3.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for has_window "$pid" '^Terminal [0-9]+$' || fail "the relaunch shows no terminal"
[ "$(window_count "$pid")" = 1 ] || fail "the relaunch opened $(window_count "$pid") windows"
restored=$(visible "$pid" '^Terminal [0-9]+$' | head -1)
shown=$(xdotool getwindowname "$restored")
focus "$restored"
keys ctrl+Next
other_terminal() { name=$(xdotool getwindowname "$restored"); [ "$name" != "$shown" ] && [[ $name =~ ^Terminal\ [0-9]+$ ]]; }
wait_for other_terminal || fail "the restored window does not hold a second terminal"
keys ctrl+Next
wait_for named "$restored" "$shown" || fail "the restored window holds more than two tabs"
echo "PASS: windows, tabs, menu keys, hand-over and restore"
