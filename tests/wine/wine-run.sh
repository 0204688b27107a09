#!/bin/sh
# Runs a Windows program under the session's Wine, on its route (see session.sh).
exec "$(dirname "$0")/route.sh" "${VELLUMAR_WINE:-wine}" "$@"
