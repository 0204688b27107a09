#!/usr/bin/env bash
# The PE header of the file named holds no link time (TimeDateStamp 0), so
# two builds of one commit give the same bytes, the header's checksum too.
#   tests/wine/app/resources/check_build_time.sh FILE.exe
set -uo pipefail
[ $# = 1 ] || { echo "usage: check_build_time.sh FILE.exe" >&2; exit 2; }
file=$1
u32() { od -An -tu4 -j "$1" -N4 "$file" | tr -d ' '; }
pe=$(u32 60)
if [ -z "$pe" ] || [ "$(od -An -c -j "$pe" -N2 "$file" | tr -d ' ')" != PE ]; then
  echo "check_build_time: $file is no PE file" >&2
  exit 1
fi
# The COFF header follows the signature: machine, sections, then the time.
stamp=$(u32 $((pe + 8)))
if [ "$stamp" != 0 ]; then
  echo "check_build_time: $file carries its link time, $stamp ($(date -u -d "@$stamp")): builds of one commit differ" >&2
  exit 1
fi
echo "check_build_time: $file carries no link time"
