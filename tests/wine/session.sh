# Sourced by test.sh and run.sh: private X displays and Wine prefixes.
#   wine_session_start [keep-display]   exports DISPLAY, WINEPREFIX, LANG, ...
#   wine_session_lanes NAME...          starts the lanes CTest runs tests on
#   wine_session_stop                   stops exactly what the others started
#   wine_session_prefix LOG             makes $WINEPREFIX ready, as start does
# With keep-display and a DISPLAY already set, that display is used.
#
# A lane is an X display and a Wine prefix, so a wineserver, of its own,
# under build/lanes/NAME. Tests on two lanes cannot see each other's
# windows and run side by side; tests on one lane run one at a time. CTest
# hands the lanes out to the tests (tests/wine/lane.sh).
#
# VELLUMAR_WINDOWS_TREE is build/win32, the product, whatever the kernel.
# VELLUMAR_WINE_ROUTE says how 32-bit Wine starts (tests/wine/route.sh):
# native where the kernel runs i386 programs, else qemu. Setting it to qemu
# beforehand forces the qemu route on a kernel that could do without.

wine_session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine_session_route_sh="$wine_session_root/tests/wine/route.sh"
wine_session_xvfb_pids=()
wine_session_prefixes=()

# Xvfb picks a free display itself and writes its number to the file named
# once it accepts clients, so no two sessions can take the same one.
wine_session_start_xvfb() {
  local number_file=$1 pid
  mkdir -p "$(dirname "$number_file")"
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  pid=$!
  wine_session_xvfb_pids+=("$pid")
  for _ in $(seq 100); do
    [ -n "$(head -n1 "$number_file")" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "wine session: Xvfb did not start" >&2
  return 1
}

wine_session_choose_route() {
  if [ "${VELLUMAR_WINE_ROUTE:-}" != qemu ]; then
    if /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
      export VELLUMAR_WINE_ROUTE=native
    else
      echo "wine session: this kernel runs no 32-bit programs; they start through qemu-i386"
      export VELLUMAR_WINE_ROUTE=qemu
    fi
  fi
  if ! "$wine_session_route_sh" /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
    echo "wine session: 32-bit programs cannot start on the $VELLUMAR_WINE_ROUTE route" >&2
    return 1
  fi
}

wine_session_settings() {
  local key
  for key in 'Managed' 'Decorated'; do
    # No window manager runs: Wine draws captions and frames itself.
    "$wine_session_route_sh" "$VELLUMAR_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v "$key" /t REG_SZ /d N /f \
      >/dev/null 2>&1 || return 1
  done
  # Wine draws the title bar's buttons with Marlett glyphs, but this Wine
  # finds no Marlett of its own: the font falls back to a CJK one, which shows
  # the close box as the letter "r". The Windows font folder gives it one.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || return 1
  # Outside a Chinese locale the dialog font links to SimSun for Chinese
  # characters, as on a Western Windows with East Asian support; the prefix
  # has no SimSun, so the CJK font stands in for it.
  "$wine_session_route_sh" "$VELLUMAR_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ \
    /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 || return 1
}

# Everything but the display and the prefix.
wine_session_environment() {
  export WINEARCH=win64
  export VELLUMAR_WINE=/usr/lib/wine/wine64 WINELOADER=/usr/lib/wine/wine64
  export WINESERVER=/usr/lib/wine/wineserver64
  export VELLUMAR_WINDOWS_TREE="$wine_session_root/build/win32"
  wine_session_choose_route || return 1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  # No sound device unless a test asks for one: ALSA finds no default card.
  export VELLUMAR_TEST_HOME="$wine_session_root/build/wine-home"
  mkdir -p "$VELLUMAR_TEST_HOME"
  export HOME="$VELLUMAR_TEST_HOME"
}

wine_session_start() {
  local number_file="$wine_session_root/build/xvfb-display"
  if [ "${1:-}" != keep-display ] || [ -z "${DISPLAY:-}" ]; then
    wine_session_start_xvfb "$number_file" || { wine_session_stop; return 1; }
    export DISPLAY=":$(head -n1 "$number_file")"
  fi
  export WINEPREFIX="$wine_session_root/build/wineprefix"
  wine_session_prefixes+=("$WINEPREFIX")
  wine_session_environment || { wine_session_stop; return 1; }
  wine_session_prefix "$wine_session_root/build/wineboot.log" || { wine_session_stop; return 1; }
  "$wine_session_route_sh" "$WINESERVER" -w
}

# Starts each lane's Xvfb, then readies their prefixes side by side.
wine_session_lanes() {
  local lane dir failed=0
  local -a readying=()
  # Each test takes its lane's display and prefix (lane.sh): none of their own.
  unset DISPLAY WINEPREFIX
  wine_session_environment || { wine_session_stop; return 1; }
  for lane in "$@"; do
    dir="$wine_session_root/build/lanes/$lane"
    wine_session_start_xvfb "$dir/display" || { wine_session_stop; return 1; }
    wine_session_prefixes+=("$dir/wineprefix")
    (export DISPLAY=":$(head -n1 "$dir/display")" WINEPREFIX="$dir/wineprefix"
     wine_session_prefix "$dir/wineboot.log" && "$wine_session_route_sh" "$WINESERVER" -w) &
    readying+=($!)
  done
  for pid in "${readying[@]}"; do wait "$pid" || failed=1; done
  [ $failed = 0 ] || { wine_session_stop; return 1; }
}

# Creates or updates $WINEPREFIX, wineboot's output going to the log, and
# gives it the session's settings; its server is left running.
wine_session_prefix() {
  local log=$1 status=0
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine session: creating the Wine prefix $WINEPREFIX (about 20 s, longer through qemu)"
  fi
  "$wine_session_route_sh" "$VELLUMAR_WINE" wineboot -i >"$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    echo "wine session: wineboot failed (exit $status) on the $VELLUMAR_WINE_ROUTE route; the prefix" \
         "$WINEPREFIX cannot be used. Its output ($log) ends:" >&2
    tail -n 20 "$log" >&2
    return 1
  fi
  if ! wine_session_settings; then
    echo "wine session: the Wine prefix $WINEPREFIX does not take its settings" >&2
    return 1
  fi
}

wine_session_stop() {
  local prefix pid
  if [ -n "${WINESERVER:-}" ]; then
    for prefix in "${wine_session_prefixes[@]}" "${wine_session_prefixes[@]/%/-dpi}"; do
      WINEPREFIX=$prefix "$wine_session_route_sh" "$WINESERVER" -k >/dev/null 2>&1 || true
    done
  fi
  for pid in "${wine_session_xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  wine_session_xvfb_pids=() wine_session_prefixes=()
}
