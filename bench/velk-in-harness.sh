#!/bin/sh
# velk-in-harness.sh VELK_APP_EXECUTABLE PROGRAM: velk-app as the shared terminal harness
# (../shared/bench/peer-throughput.sh) measures it beside other terminals, e.g. from the top of the tree:
#   WAIT_SIZE='50 200' ../shared/bench/peer-throughput.sh -n 5 'bench/velk-in-harness.sh build/src/Velk/velk-app {}'
# bench/velk-launch-ab.sh compares the launch of two builds through it, beside the bare Qt window.
# What the harness's launcher (velk-launch.sh) does not cover:
# - It wipes Velk's state, so a fresh velk-app would open its welcome tab in front of the terminal
#   being measured, and a tab behind another learns its size only when shown: the harness would wait
#   for 50x200 in vain. The welcome is marked as seen after the wipe.
# - Velk's window has a menu, a tab bar, the bell beside the cells and margins around the terminal:
#   2107x1105 pixels give the terminal 200x50 cells at 96 dpi (VELK_GEOM overrides it). The chrome
#   changes with Velk's layout: with WAIT_SIZE set, the shell step checks the size the terminal got
#   and resizes the window until it has that size, so the harness never waits for a size that
#   does not come.
# - velk-app keeps a tab whose program ended (it shows how it ended), while the harness waits for the
#   terminal to exit: the program is run by a shell step that ends velk-app after it.
# - The launcher logs into /tmp/perf, which must exist.
# VELK_HARNESS_PAGE=URL opens that page in the terminal's browser pane and waits until it has loaded
# before the measured program starts: the terminal with a web page beside it. The pane takes about
# 40 % of the window, so a wider window and screen keep the terminal at 200x50 cells, e.g.
#   VELK_HARNESS_PAGE=file:///tmp/page.html VELK_GEOM=3480x1105 WAIT_SIZE='50 200' \
#     ../shared/bench/peer-throughput.sh -g 3840x1440x24 -n 5 'bench/velk-in-harness.sh build/src/Velk/velk-app {}'
# (-m idle gives the idle figures with the page shown). As root the web engine runs without its sandbox.
set -eu

# fit ROWS COLUMNS: brings the terminal velk-app ($PPID) shows this shell in to that size, by the
# pixels the missing or extra cells take (as the pty has them), in a few rounds at most.
fit() {
  want="$1 $2" want_rows=$1 want_columns=$2
  i=0
  while [ "$(stty size)" != "$want" ] && [ $i -lt 40 ]; do sleep 0.05; i=$((i + 1)); done
  [ "$(stty size)" != "$want" ] || return 0
  # The launcher resizes the window once it is mapped, and the terminal hears of it a moment later:
  # only a size it did not give is mended, or the two resizes would undo each other. velk-app has
  # more than one window; the largest is the one with the terminal.
  i=0 window=
  while [ $i -lt 100 ]; do
    window=$(for w in $(xdotool search --onlyvisible --pid "$PPID" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      echo "$((WIDTH * HEIGHT)) $w ${WIDTH}x$HEIGHT"
    done | sort -n | tail -1)
    case "$window" in *" ${VELK_GEOM:-}") break ;; esac
    sleep 0.05; i=$((i + 1))
  done
  window=$(echo "$window" | cut -d' ' -f2)
  [ -n "$window" ] || return 0
  i=0
  while [ "$(stty size)" != "$want" ] && [ $i -lt 40 ]; do sleep 0.05; i=$((i + 1)); done
  tries=0
  while [ "$(stty size)" != "$want" ] && [ $tries -lt 6 ]; do
    tries=$((tries + 1))
    before=$(stty size)
    size=$(perl -e 'my $w = "\0" x 8; ioctl(STDIN, 0x5413, $w) && print join(" ", unpack("S4", $w))') || break
    set -- $size
    [ "${2:-0}" -gt 0 ] && [ "${1:-0}" -gt 0 ] || break
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool windowsize "$window" $((WIDTH + (want_columns - $2) * $3 / $2 + (want_columns > $2 ? 1 : 0))) \
      $((HEIGHT + (want_rows - $1) * $4 / $1))
    i=0
    while [ "$(stty size)" = "$before" ] && [ $i -lt 40 ]; do sleep 0.05; i=$((i + 1)); done
  done
  [ "$(stty size)" = "$want" ] ||
    echo "velk-in-harness: the terminal is $(stty size), not $want" >>/tmp/perf/velk-launch.log
}

case "${VELK_HARNESS_ROLE:-}" in
app)   # called back by the launcher after its wipe, with SHELL set to the program
  config="${XDG_CONFIG_HOME:-$HOME/.config}/Velk"
  mkdir -p "$config" && printf '[General]\nwelcome.shown=true\n' >"$config/Velk.conf"
  [ -z "${VELK_HARNESS_PAGE:-}" ] || [ "$(id -u)" != 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
  VELK_HARNESS_PROGRAM=$SHELL VELK_HARNESS_ROLE=shell SHELL=$0
  export VELK_HARNESS_PROGRAM VELK_HARNESS_ROLE SHELL
  exec "$VELK_HARNESS_APP" ;;
shell) # velk-app's shell: the program, then velk-app ends with it
  if [ -n "${VELK_HARNESS_PAGE:-}" ]; then
    velk browse "$VELK_HARNESS_PAGE" >/dev/null && velk browse --wait-for body --title >/dev/null
  fi
  [ -z "${WAIT_SIZE:-}" ] || fit $WAIT_SIZE
  status=0; "$VELK_HARNESS_PROGRAM" || status=$?
  kill -TERM "$PPID"; exit "$status" ;;
esac
[ $# -eq 2 ] || { sed -n '2,/^set -eu/p' "$0" | grep '^#'; exit 2; }
# The launch is measured from here: no helper program runs before velk-app that the shell can spare
# (each costs a fork and an exec, which st's or xterm's launch does not pay).
case "$0" in /*) self=$0 ;; *) self=$PWD/$0 ;; esac
case "$1" in /*) VELK_HARNESS_APP=$1 ;; *) VELK_HARNESS_APP=$PWD/$1 ;; esac
[ -d /tmp/perf ] || mkdir -p /tmp/perf
VELK_HARNESS_ROLE=app VELK_APP=$self VELK_GEOM=${VELK_GEOM:-2107x1105}
export VELK_HARNESS_APP VELK_HARNESS_ROLE VELK_APP VELK_GEOM
exec "${VELK_SHARED_BENCH:-${self%/*}/../../shared/bench}/velk-launch.sh" "$2"
