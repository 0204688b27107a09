#!/usr/bin/env bash
# The layers of the README's drawing, checked on the product's includes:
# a folder includes its own headers and those of folders below it, never
# above or beside (but for opacity/, which reads winlist/'s selection), and
# a pure file (not *_win) includes nothing of Windows. Prints each include
# that breaks a rule and fails if there is one.
set -uo pipefail
cd "$(dirname "$0")/../.."

# Higher is further up; 0 is no product folder.
rank() {
  case $1 in
    app) echo 5 ;;
    winlist | opacity | about) echo 4 ;;
    app/framework) echo 3 ;;
    platform | app/state) echo 2 ;;
    xm | app/base) echo 1 ;;
    *) echo 0 ;;
  esac
}

broken=0
report() { echo "$1: $2"; broken=1; }

for folder in app app/framework app/state app/base winlist opacity about platform xm; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$file" ] || continue
    pure=1
    [[ $file == *_win.* ]] && pure=0
    while IFS= read -r line; do
      if [[ $line =~ ^#include\ \"(.*)/[^/]*\"$ ]]; then
        target=${BASH_REMATCH[1]}
        [ "$target" = "$folder" ] && continue
        [ "$folder/$target" = opacity/winlist ] && continue
        if [ "$(rank "$target")" -eq 0 ] || [ "$(rank "$target")" -ge "$(rank "$folder")" ]; then
          report "$file" "includes upward or beside: $line"
        fi
        [[ $pure = 1 && $line == *_win.h\" ]] && report "$file" "a pure file includes a Windows-facing header: $line"
      elif [[ $pure = 1 && $line =~ ^#include\ \<(windows|mmsystem|commctrl)\.h\>$ ]]; then
        report "$file" "a pure file includes Windows: $line"
      fi
    done < <(grep -h '^#include' "$file")
  done
done
[ $broken = 0 ] && echo "layers: every include points down"
exit $broken
