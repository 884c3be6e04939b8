#!/usr/bin/env bash
# What users print into a terminal, on the display tests/run-under-xvfb made, in a temporary home:
# characters of scripts no installed font may have, a binary file and random bytes, in the shown
# tab and in a tab in the background that is shown afterwards. velk-app stays up, and the next
# command typed into each terminal runs. Leaves a screenshot of the missing-glyph boxes in OUT.
# Usage: HostileOutputUnderXvfbTest.sh VELK_APP OUT
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/velk-home.sh"
export LANG=C.UTF-8
keys() { xdotool key --clearmodifiers "$@"; }
painted() { [ "$(xwd -silent -id "$1" | tail -c 100000 | tr -d '\000' | wc -c)" -gt 0 ]; }
alive() { kill -0 "$pid" 2>/dev/null || fail "velk-app ended after $1"; }
# Types a command line and waits for the file it touches at its end: the shell ran it.
run() {
  local marker=$1
  shift
  xdotool type --delay 5 "$* ; touch ~/$marker"
  keys Return
  wait_for test -e "$home/$marker" || { alive "$*"; fail "the shell did not run: $*"; }
}

start_app "$app"
wait_for painted "$window" || fail "the window was never painted"

run letters "clear; printf 'Malayalam \\u0d05 Khmer \\u1780 Thaana \\u0780 Syriac \\u0710 private \\U000F0000\\n'"
alive "characters no font has"
run next-1 true
xwd -silent -id "$window" >"$out/missing-glyphs.xwd" && echo "screenshot: $out/missing-glyphs.xwd"

run binary "cat /usr/bin/htop /bin/ls"
alive "a binary file"
# Random bytes can leave the terminal in any mode and answer queries into the shell's input: a
# reset ends the command, and Ctrl+C drops what the answers typed.
run random "python3 -c 'import random, sys; random.seed(63); sys.stdout.buffer.write(random.randbytes(20000))'; printf '\\033c'"
alive "random bytes"
keys ctrl+c
run next-2 true

# Titles: a flood of them ends on the last one, and one of a megabyte is cut before the tab strip,
# the window title and the accessible name measure it whole on every paint.
run titles "python3 -c 'import sys; sys.stdout.write(\"\".join(\"\\033]0;t%d\\007\" % i for i in range(200000)))'"
alive "a flood of titles"
wait_for has_window '^t199999$' || fail "the window does not show the flood's last title"
run huge-title "python3 -c 'import sys; sys.stdout.write(\"\\033]2;\" + \"x\" * 1000000 + \"\\007\")'"
alive "a title of a megabyte"
wait_for has_window '^xxxx' || fail "the window does not show the long title"
length=$(xdotool getwindowname "$window" | wc -c)
[ "$length" -le 1025 ] || fail "the window's title keeps $length characters"
run next-4 "printf '\\033]2;Terminal 1\\007'"
wait_for has_window '^Terminal 1$' || fail "the window did not take its title back"

# A background tab takes the same output while another is shown, and paints it when shown.
keys ctrl+shift+t
wait_for has_window '^Terminal 2$' || fail "Ctrl+Shift+T did not add Terminal 2"
# The output waits until Terminal 1 is shown, which the test says with a file.
xdotool type --delay 5 "until [ -e ~/hidden ]; do sleep 0.05; done; printf '\\u0d05\\u1780\\u0780\\u0710\\n'; head -c 3000 /usr/bin/htop; printf '\\033c'; touch ~/background"
keys Return
keys ctrl+Prior
wait_for has_window '^Terminal 1$' || fail "Ctrl+PgUp did not select Terminal 1"
touch "$home/hidden"
wait_for test -e "$home/background" || { alive "output in a background tab"; fail "the background tab's command did not run"; }
keys ctrl+Next
wait_for has_window '^Terminal 2$' || fail "Ctrl+PgDown did not show Terminal 2 again"
keys ctrl+c
run next-3 true
alive "showing the background tab"
echo "PASS: characters no font has, binary files and random bytes leave velk-app up and its shells typing"
