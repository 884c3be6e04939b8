#!/usr/bin/env bash
# On the display tests/run-under-xvfb made, in a temporary home: Alt+letter and the function keys
# reach the program in the terminal (F10 quits htop), Ctrl+Shift+M opens the menus and Esc gives the
# keyboard straight back to the terminal, Ctrl+Shift+J walks the tabs, and
# closing a tab whose terminal runs a program asks first while an idle shell's tab closes at once.
# Leaves screenshots of the open menu and of the question in OUT.
# Usage: MenuKeysAndClosingUnderXvfbTest.sh VELK_APP OUT
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
# shellcheck source=velk-home.sh
source "$(dirname "$0")/velk-home.sh"
window_names() { for w in $(visible '.'); do xdotool getwindowname "$w"; done; }
popups() { xdotool search --onlyvisible --pid "$pid" '' 2>/dev/null | wc -l; }
popups_are() { [ "$(popups)" = "$1" ]; }
keys() { xdotool key --clearmodifiers "$@"; }
line() { xdotool type --delay 10 "$1"; keys Return; }
file_says() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
shot() { xwd -root -silent >"$out/$1.xwd" && echo "screenshot: $out/$1.xwd"; }
shell_children() { pgrep -P "$pid" -x bash | wc -l; }
children_are() { [ "$(shell_children)" = "$1" ]; }

start_at_shell "$app"

# Alt+letter is the program's: readline's forward-word and friends, as cat -v shows them.
line 'cat -v > ~/alt'
keys alt+f alt+e alt+v alt+h Return ctrl+d
wait_for file_says "$home/alt" '^[f^[e^[v^[h' || fail "Alt keys did not reach the program: $(cat "$home/alt")"

# Function keys are the program's, whatever is held: cat -v shows what the terminal sent for them.
line 'cat -v > ~/function-keys'
keys F10 shift+F10 F6 ctrl+F6 F1 Return ctrl+d
wait_for file_says "$home/function-keys" '^[[21~^[[21;2~^[[17~^[[17;5~^[OP' ||
  fail "function keys did not reach the program: $(cat "$home/function-keys")"
# htop quits with F10.
line 'htop; touch ~/htop-quit'
wait_for pgrep -x htop -P "$(pgrep -P "$pid" -x bash)" >/dev/null || fail "htop did not start"
keys F10
wait_for test -e "$home/htop-quit" || fail "F10 did not quit htop"
# Bash leaves the function keys it has no use for out of the command line.
xdotool type --delay 10 'echo A'
keys F6 shift+F6 F10
xdotool type --delay 10 'B > ~/stray'
keys Return
wait_for file_says "$home/stray" 'AB' || fail "function keys left text in bash's command line: $(cat "$home/stray")"

# Ctrl+Shift+M opens the first menu; one Esc closes it and the next keys reach the shell, not the menu bar.
windows=$(popups)
keys ctrl+shift+m
wait_for popups_are $((windows + 1)) || fail "Ctrl+Shift+M opened no menu"
shot menu-open
keys Escape
wait_for popups_are "$windows" || fail "Esc did not close the menu"
line 'touch ~/after-esc'
wait_for test -e "$home/after-esc" || fail "after Esc the keys did not reach the shell"

# Ctrl+Shift+J puts the keyboard on the tabs: F10 opens the menus from there, an arrow moves to the
# other tab, Enter shows it with the keyboard in its terminal, and Esc comes back from the tabs.
keys ctrl+shift+t
wait_for has_window '^Terminal 2$' || fail "Ctrl+Shift+T did not add Terminal 2"
line 'touch ~/second-ready'
wait_for test -e "$home/second-ready" || fail "Terminal 2's shell did not start"
keys ctrl+shift+j F10
wait_for popups_are $((windows + 1)) || fail "F10 on the tabs opened no menu"
keys Escape
wait_for popups_are "$windows" || fail "Esc did not close the menu over the tabs"
keys Left Return
wait_for has_window '^Terminal 1$' || fail "Left and Enter on the tabs did not show Terminal 1"
line 'touch ~/in-first'
wait_for test -e "$home/in-first" || fail "after Enter on a tab the keys did not reach its terminal"
keys ctrl+shift+j Right Escape
line 'touch ~/back-from-tabs'
wait_for test -e "$home/back-from-tabs" || fail "Esc on the tabs did not give the keyboard back to the terminal"
has_window '^Terminal 1$' || fail "moving along the tabs showed another tab"
keys ctrl+Next
wait_for has_window '^Terminal 2$' || fail "Ctrl+PgDown did not show Terminal 2"

# An idle shell's tab closes at once: its shell goes and no question comes.
keys ctrl+shift+w
wait_for children_are 1 || fail "closing the idle Terminal 2 did not end its shell"
window_names | grep -qx 'Close this tab?' && fail "closing an idle shell asked"
wait_for has_window '^Terminal 1$' || fail "closing Terminal 2 did not select Terminal 1"

# A running program: closing its tab asks, and the tab stays while the question waits.
line 'sleep 1000'
wait_for sh -c "pgrep -x sleep -P \"\$(pgrep -P $pid -x bash)\" >/dev/null" || fail "sleep did not start"
keys ctrl+shift+w
wait_for has_window '^Close this tab\?$' || fail "closing a tab running sleep did not ask"
has_window '^Terminal 1$' || fail "the tab closed before the answer"
wait_for children_are 1 || fail "the shell of the asking tab is gone"
shot close-question
echo "PASS: Alt and function keys, the menu and tab keys, and closing a tab with and without a running program"
