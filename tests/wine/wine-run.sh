#!/bin/sh
# Runs a Windows program under the session's Wine, on its route (see
# session.sh), and on its lane when CTest gave it one (lane.sh).
. "$(dirname "$0")/lane.sh"
exec "$(dirname "$0")/route.sh" "${VELLUMAR_WINE:-wine}" "$@"
