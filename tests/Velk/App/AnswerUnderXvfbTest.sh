#!/usr/bin/env bash
# Drives velk-app with real key presses on the display tests/run-under-xvfb made, in a temporary
# home: an agent's question asked with the velk tool from the first window's terminal is not
# touched by Esc typed in a second window (that terminal receives it), and is dismissed by Esc in
# its own window, so the tool ends with status 1 and the dismissal on standard error.
# Usage: AnswerUnderXvfbTest.sh VELK_APP OUT
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
# shellcheck source=velk-home.sh
source "$(dirname "$0")/velk-home.sh"
count_is() { [ "$(visible '.+' | wc -l)" = "$1" ]; }
focus() { xdotool windowfocus --sync "$1"; }
keys() { xdotool key --clearmodifiers "$@"; }
type_line() { xdotool type --delay 10 "$1"; keys Return; }
file_has() { grep -qF -- "$2" "$1" 2>/dev/null; }
no_requests() { ! ls "$home/.local/share/Velk/run/"*.request >/dev/null 2>&1; }
# The tool has dropped its request and waits for the answer (its wait loop sleeps), and Velk has
# taken the request (it raises the question as it takes it). The tool is looked for among the
# children of this velk-app's shells: the same test may run beside this one.
question_taken() {
  local shells tool_pid
  shells=$(pgrep -P "$pid" -x bash | paste -sd, -)
  [ -n "$shells" ] || return 1
  tool_pid=$(pgrep -P "$shells" -f -- "--question=Deploy now" | head -1)
  [ -n "$tool_pid" ] && pgrep -P "$tool_pid" -x sleep >/dev/null && no_requests
}

"$app" >"$home/app.log" 2>&1 &
pid=$!
wait_for has_window '^Terminal 1$' || fail "the first window does not show Terminal 1"
first=$(visible '^Terminal 1$' | head -1)
tool=$home/.local/share/Velk/bin/velk
wait_for test -x "$tool" || fail "the velk tool was not installed"

keys ctrl+shift+n
wait_for count_is 2 || fail "Ctrl+Shift+N did not open a second window"
second=$(visible '.+' | grep -vx "$first" | head -1)
# Below the first window, so that neither hides the other.
xdotool windowmove --sync "$second" 0 740
focus "$second"
keys ctrl+shift+t
wait_for has_window '^Terminal 2$' || fail "the second window did not start Terminal 2"
type_line 'stty raw -echo; touch ~/raw; cat -v > ~/keys'
wait_for test -e "$home/raw" || fail "the second terminal did not run the typed command"

focus "$first"
type_line "'$tool' ask --question='Deploy now?' --options=Yes,No >~/ask.out 2>~/ask.err; echo \$? >~/ask.rc"
wait_for question_taken || fail "the question was never taken"
# The card is up over the first window's terminal; take its picture.
xwd -silent -id "$first" >"$out/agent-card.xwd" && echo "screenshot: $out/agent-card.xwd"

focus "$second"
keys Escape
wait_for file_has "$home/keys" '^[' || fail "Esc in the second window did not reach its terminal: $(cat "$home/keys")"
[ ! -e "$home/ask.rc" ] || fail "Esc in the second window ended the question: $(cat "$home/ask.err")"

focus "$first"
keys Escape
wait_for test -s "$home/ask.rc" || fail "Esc in the card's window did not dismiss the question"
[ "$(cat "$home/ask.rc")" = 1 ] || fail "the tool ended with $(cat "$home/ask.rc")"
file_has "$home/ask.err" 'velk: the user dismissed the question' || fail "the tool said: $(cat "$home/ask.err")"
echo "PASS: Esc dismisses the question in its own window only"
