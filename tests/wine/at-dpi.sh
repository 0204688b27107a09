#!/usr/bin/env bash
# Runs a Windows program under the session's Wine at another display scale:
#   tests/wine/at-dpi.sh DPI PROGRAM [ARGS...]
# Wine reads the DPI from the registry when its server starts, and gives it
# to every program of the prefix. So this runs in a prefix of its own, the
# session's or the lane's (lane.sh) with "-dpi" added, build/wineprefix-dpi
# for example, with a server of its own: the first prefix, and every test in
# it, stays at 96. The tests run here take the prefix in turn (CTest's
# RESOURCE_LOCK wineprefix-dpi). The program learns the DPI it is meant to
# see from VELLUMAR_DPI.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: tests/wine/at-dpi.sh DPI PROGRAM [ARGS...]" >&2; exit 2; }
dpi=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
: "${VELLUMAR_WINE:?run inside the Wine session (tests/wine/session.sh)}"
. "$here/lane.sh"
export WINEPREFIX="$WINEPREFIX-dpi"
server() { "$wine_session_route_sh" "$WINESERVER" "$@"; }

wine_session_prefix "$(dirname "$WINEPREFIX")/wineboot-dpi.log" || exit 1
for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
  "$wine_session_route_sh" "$VELLUMAR_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    { echo "at-dpi: cannot set LogPixels under $key" >&2; exit 1; }
done
# The server saves the registry as it ends; the next one reads the new DPI.
server -k
server -w
VELLUMAR_DPI=$dpi "$wine_session_route_sh" "$VELLUMAR_WINE" "$@"
status=$?
server -k
server -w
lane_done $status
