#!/usr/bin/env bash
# The AT-SPI test: an X server (Xvfb), a D-Bus session with its accessibility
# bus, and Qt's bridge switched on; then atspi_check.py looks at the dialogs.
#   atspi_test.sh SUBJECT
set -euo pipefail
subject=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a display number nobody holds and says which once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")

# In the sanitizer build: libxkbcommon-x11 hands strndup a name that is not
# NUL-terminated, which strndup allows and strict string checks do not.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export XDG_RUNTIME_DIR="$work/runtime" NO_AT_BRIDGE=0 GTK_MODULES=
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The system Python, which has the Debian package python3-pyatspi.
dbus-run-session -- /usr/bin/python3 "$here/atspi_check.py" "$subject"
