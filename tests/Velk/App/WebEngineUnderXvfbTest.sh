#!/usr/bin/env bash
# Starts velk-app on the display tests/run-under-xvfb made, with a saved browser tab behind its
# terminal: the window comes up without the web engine's library, which loads only when `velk browse`
# typed into the terminal opens a page beside it, and loading it prints nothing.
# Usage: WebEngineUnderXvfbTest.sh VELK_APP
set -euo pipefail
app=$1
source "$(dirname "$0")/velk-home.sh"
server=
trap 'cleanup; [ -n "$server" ] && kill "$server" 2>/dev/null || true' EXIT
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
mkdir -p "$XDG_DATA_HOME/Velk" "$home/site"
printf '{"version":1,"tabs":[{"cwd":"%s"}]}' "$home" >"$XDG_DATA_HOME/Velk/open-tabs.json"
# Nothing listens on port 9: the saved tab is never shown, so its address is never asked for.
printf '{"version":1,"tabs":[{"id":"6f2c1e3a-1111-4c3b-9e6a-000000000002","title":"Saved","url":"http://127.0.0.1:9/tab"}]}' \
  >"$XDG_DATA_HOME/Velk/browser-tabs.json"
printf '<title>Served</title><p>hello</p>' >"$home/site/index.html"
# The server takes a free port itself and says which once it listens: a port chosen before could be
# taken meanwhile by another program. On a busy machine that can take seconds; a page asked for
# before is the engine's error page, titled with the host.
python3 -u -m http.server --bind 127.0.0.1 --directory "$home/site" 0 >"$home/server.out" 2>/dev/null &
server=$!
serving() { port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$home/server.out"); [ -n "$port" ]; }
wait_for serving || fail "the page server did not start"

engine_loaded() { grep -q 'libQt6WebEngineCore' "/proc/$pid/maps"; }

# Once the shell answers, the window has long drawn its first frame.
start_at_shell "$app"
engine_loaded && fail "the web engine was loaded before any page was shown"

xdotool type --delay 10 "velk browse http://127.0.0.1:$port/ 2>~/browse.err; echo \$? >~/browse.rc"
xdotool key Return
wait_for test -s "$home/browse.rc" || fail "velk browse did not finish"
[ "$(cat "$home/browse.rc")" = 0 ] || fail "velk browse exited with $(cat "$home/browse.rc"): $(cat "$home/browse.err")"
engine_loaded || fail "the page opened without the web engine's library"
xdotool type --delay 10 'velk browse --title >~/title'
xdotool key Return
wait_for grep -q Served "$home/title" || fail "the page's title never came back: $(cat "$home/title")"
kill -0 "$pid" || fail "velk-app ended"
# The engine says once that the sandbox is off, as this test asked. A slow machine may also keep the
# window busy past the hang limit while the engine starts, which Velk reports itself.
if grep -v -e '^\[Velk\] ' -e '^Sandboxing disabled by user\.$' -e '^archived [0-9]* diagnostic payload(s)$' \
  "$home/app.log"; then
  fail "velk-app printed more than its own log lines (above)"
fi
echo "PASS: the web engine loaded with the first page, not before, and quietly"
