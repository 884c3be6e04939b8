#!/usr/bin/env bash
# Starts velk-app as root without the web engine's sandbox variables, on the display
# tests/run-under-xvfb made, in a temporary home holding a saved browser tab and a terminal whose
# browser pane has a saved address: Velk stays up with both on screen, and `velk browse` typed into
# the terminal fails with the reason. Run as any other user it has nothing to check.
# Usage: RootUnderXvfbTest.sh VELK_APP
set -euo pipefail
app=$1
if [ "$(id -u)" != 0 ]; then
  echo "PASS: not root, the web engine keeps its sandbox"
  exit 0
fi
source "$(dirname "$0")/velk-home.sh"
unset QTWEBENGINE_DISABLE_SANDBOX
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
mkdir -p "$home/.local/share/Velk"
# Nothing listens on port 9: the addresses are never asked for.
printf '{"version":1,"tabs":[{"cwd":"%s","paneURL":"http://127.0.0.1:9/pane"}]}' "$home" \
  >"$home/.local/share/Velk/open-tabs.json"
printf '{"version":1,"tabs":[{"id":"6f2c1e3a-1111-4c3b-9e6a-000000000001","title":"Saved","url":"http://127.0.0.1:9/tab"}]}' \
  >"$home/.local/share/Velk/browser-tabs.json"

alive() { kill -0 "$pid" 2>/dev/null; }
# As velk-home.sh's, but gives up at once when Velk has ended.
wait_for() {
  for _ in $(seq 1 600); do
    "$@" && return 0
    alive || return 1
    sleep 0.1
  done
  return 1
}
keys() { xdotool key --clearmodifiers "$@"; }

start_app "$app"
xdotool type --delay 10 'velk browse http://127.0.0.1:9/agent 2>~/browse.err; echo $? >~/browse.rc'
keys Return
wait_for test -s "$home/browse.rc" || fail "velk browse did not finish"
alive || fail "velk-app ended"
[ "$(cat "$home/browse.rc")" = 1 ] || fail "velk browse exited with $(cat "$home/browse.rc")"
expected='The built-in browser does not run as root. Set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without its sandbox.'
[ "$(cat "$home/browse.err")" = "$expected" ] || fail "velk browse said: $(cat "$home/browse.err")"

# The saved browser tab, in front.
keys ctrl+Next
wait_for has_window '^Velk$' || fail "the saved browser tab is not shown"
# Back to the terminal: the window went on answering after it showed the tab.
keys ctrl+Prior
wait_for has_window '^Terminal 1$' || fail "the window stopped answering after it showed the browser tab"
alive || fail "velk-app ended when the browser tab came to the front"
echo "PASS: as root without the sandbox variables Velk stays up and velk browse hears why"
