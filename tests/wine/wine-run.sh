#!/bin/sh
# Runs a Windows program under the session's Wine, on its route (see
# session.sh), and on its lane when CTest gave it one (lane.sh). Outside a
# lane it becomes the program, so that whoever started it can end it.
. "$(dirname "$0")/lane.sh"
[ -n "$lane_dir" ] || exec "$(dirname "$0")/route.sh" "${VELLUMAR_WINE:-wine}" "$@"
"$(dirname "$0")/route.sh" "${VELLUMAR_WINE:-wine}" "$@"
lane_done $?
