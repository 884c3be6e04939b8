#!/usr/bin/env bash
# Starts velk-app on the display tests/run-under-xvfb made, types into its terminal with xdotool
# and checks that the shell ran the command and that the start printed no warnings. Leaves a screenshot next to the build for a look.
# Usage: AppUnderXvfbTest.sh VELK_APP SCREENSHOT
set -euo pipefail
app=$1
screenshot=$2
home=$(mktemp -d)
# The shell saves its history into $home as it hangs up, which can race the removal: try twice.
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; }' EXIT

# A fresh configuration opens the welcome tab over the terminal this test types into.
mkdir -p "$home/.config/Velk" && printf '[General]\nwelcome.shown=true\n' >"$home/.config/Velk/Velk.conf"
HOME=$home SHELL=/bin/bash XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/.config "$app" >"$home/app.log" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --class 'velk' | head -1 || true)
if [ -z "$window" ]; then
  echo "FAIL: no window appeared"; cat "$home/app.log"; exit 1
fi
# A window is painted once its bottom rows are no longer the black of a fresh X window; what is
# typed before reaches a terminal view that is not there yet.
painted() { [ "$(xwd -silent -id "$window" | tail -c 100000 | tr -d '\000' | wc -c)" -gt 0 ]; }
for _ in $(seq 1 600); do
  painted && break
  sleep 0.1
done
xdotool windowfocus --sync "$window"
xdotool type --delay 15 'echo typed-$((6*7)) > ~/typed; printf "\e[1;32mgreen\e[0m \xe4\xb8\xad\n"'
xdotool key Return
for _ in $(seq 1 600); do
  [ -s "$home/typed" ] && break
  sleep 0.1
done
if [ "$(cat "$home/typed" 2>/dev/null)" != "typed-42" ]; then
  echo "FAIL: the shell did not receive the typed command"; cat "$home/app.log"; exit 1
fi
sleep 0.3
if command -v xwd >/dev/null; then
  xwd -root -silent >"$screenshot.xwd" && echo "screenshot: $screenshot.xwd"
fi
# A start prints Velk's own log lines and nothing from Qt or the libraries: no warnings that are not
# problems, which would hide the ones that are.
if grep -v '^\[Velk\] ' "$home/app.log"; then
  echo "FAIL: velk-app printed more than its own log lines (above)"; exit 1
fi
echo "PASS: keys typed into the window reached the shell, and the start printed no warnings"
