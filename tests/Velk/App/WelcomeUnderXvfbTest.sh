#!/usr/bin/env bash
# Starts velk-app with a fresh configuration on the display tests/run-under-xvfb made: its first
# window opens the welcome tab, a second window asked for through a second launch does not, and
# neither does a relaunch with the same configuration.
# Usage: WelcomeUnderXvfbTest.sh VELK_APP
set -euo pipefail
app=$1
home=$(mktemp -d)
pid=
stop() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
  fi
}
# The shell saves its history into $home as it hangs up, which can race the removal: try twice.
trap 'stop; rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; }' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home SHELL=/bin/bash

# Waits up to 60 s for a pattern in a file.
wait_for() {
  for _ in $(seq 1 600); do
    grep -q -- "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: '$1' never appeared in $2"; cat "$2" 2>/dev/null || true; return 1
}
launch() {
  "$app" >"$home/$1.log" 2>&1 &
  pid=$!
  if [ -z "$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --class 'velk' | head -1 || true)" ]; then
    echo "FAIL: no window appeared"; cat "$home/$1.log"; exit 1
  fi
}

launch first
wait_for "welcome tab opened" "$home/first.log"
# A second launch hands over to the running Velk, which opens another window.
"$app" >"$home/second.log" 2>&1
wait_for "welcome tab not opened" "$home/first.log"
[ "$(grep -c "welcome tab opened" "$home/first.log")" = 1 ] || { echo "FAIL: a second window opened the welcome tab"; exit 1; }
wait_for "welcome.shown=true" "$XDG_CONFIG_HOME/Velk/Velk.conf"
stop

launch relaunch
wait_for "welcome tab not opened" "$home/relaunch.log"
if grep -q "welcome tab opened" "$home/relaunch.log"; then
  echo "FAIL: a relaunch opened the welcome tab"; exit 1
fi
echo "PASS: only the first window of a fresh installation opened the welcome tab"
