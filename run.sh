#!/usr/bin/env bash
# Builds, then starts Vellumar under Wine: on $DISPLAY when there is one,
# otherwise on a private Xvfb, saving a screenshot to build/screenshots/.
# Three of Wine's programs start first, so that the list shows programs to
# act on; they end with Vellumar.
#   ./run.sh           Vellumar and the three programs
#   ./run.sh --alone   Vellumar alone
set -uo pipefail
cd "$(dirname "$0")"
# The first started stands lowest, and the lowest window is never listed.
companions=(notepad winemine clock)
case "${1:-}" in
  --alone) companions=() ;;
  "") ;;
  *) echo "usage: ./run.sh [--alone]" >&2; exit 2 ;;
esac
./build.sh || exit 1

. tests/wine/session.sh
trap wine_session_stop EXIT
users_display=${DISPLAY:-}
if [ -n "$users_display" ]; then
  wine_session_start keep-display || exit 1
else
  wine_session_start || exit 1
fi

# Vellumar lists only what this Wine shows, so the programs must be there
# before its first refresh.
for program in "${companions[@]}"; do
  tests/wine/wine-run.sh "$program" >/dev/null 2>&1 &
  for _ in $(seq 100); do
    xdotool search --onlyvisible --classname "^$program\.exe\$" >/dev/null 2>&1 && break
    sleep 0.1
  done
done
shown=${companions[*]:-none but its own}
echo "run.sh: Vellumar sees the windows of programs run under this same Wine (here: $shown)," \
  "not those of the Linux desktop; it lists all of them but the lowest"

if [ -n "$users_display" ]; then
  tests/wine/wine-run.sh "$VELLUMAR_WINDOWS_TREE/vellumar.exe"
  exit $?  # the session's stop ends the other programs too
fi

tests/wine/wine-run.sh "$VELLUMAR_WINDOWS_TREE/vellumar.exe" &
app=$!
for _ in $(seq 100); do
  xdotool search --name '^Vellumar$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
mkdir -p build/screenshots
shot=build/screenshots/run.png
import -window root "$shot"
echo "run.sh: no display; Vellumar ran on a private Xvfb, screenshot saved to $shot"
kill "$app" 2>/dev/null
