#!/usr/bin/env bash
# Runs a test program on a real window system of its own, then takes it down:
#   with_desktop.sh x11 PROGRAM ARGS...      Xvfb with openbox (QT_QPA_PLATFORM=xcb)
#   with_desktop.sh wayland PROGRAM ARGS...  weston 10 on its X11 backend inside
#                                            Xvfb (QT_QPA_PLATFORM=wayland, no DISPLAY)
# weston's headless backend makes no seat, so no client has a clipboard
# there; the X11 backend gives weston a keyboard and a pointer. Exits 77
# (skipped) when a tool is missing.
set -uo pipefail
mode=$1; shift
need=(Xvfb xdotool)
case "$mode" in
  x11) need+=(openbox xclip xprop) ;;
  wayland) need+=(weston wl-paste wl-copy) ;;
  *) echo "with_desktop.sh: x11 or wayland" >&2; exit 2 ;;
esac
for tool in "${need[@]}"; do
  command -v "$tool" >/dev/null || { echo "with_desktop.sh: no $tool; skipped"; exit 77; }
done

# The sanitizer build: a library's own read that it reports under X11.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:suppressions=$(cd "$(dirname "$0")/../.." && pwd)/tests/asan.supp"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# Xvfb picks a display number nobody holds and says which once it is ready
# (two tests never race for one number).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=:$(head -n 1 "$work/display")

if [ "$mode" = x11 ]; then
  DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 0.5
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
else
  socket=wardlock-test-$$
  DISPLAY=$display weston --backend=x11-backend.so --socket="$socket" --idle-time=0 \
    --width=1024 --height=768 >"$work/weston.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.1
  done
  sleep 0.5
  unset DISPLAY
  # Real input reaches weston through its window on the X server.
  export WARDLOCK_INPUT_DISPLAY=$display
  export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
fi
"$@"
