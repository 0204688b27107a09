# Sourced by wine-run.sh and at-dpi.sh. A test to which CTest gave a lane
# (the resource "lanes", see session.sh) runs on that lane's X display and
# Wine prefix; CTest names it as CTEST_RESOURCE_GROUP_0_LANES="id:NAME,slots:1".
# Without one, the session's display and prefix stay; where lanes are in
# use, a test given none finds neither, and stops here.
#   lane_done STATUS   adds the test's seconds to the lane's busy time
#                      (build/lanes/NAME/busy), then exits with STATUS
lane_dir=
if [ -n "${CTEST_RESOURCE_GROUP_0_LANES:-}" ]; then
  lane=${CTEST_RESOURCE_GROUP_0_LANES#id:}
  lane_dir=$(cd "$(dirname "$0")/../.." && pwd)/build/lanes/${lane%%,*}
  DISPLAY=:$(head -n1 "$lane_dir/display") || exit 1
  export DISPLAY WINEPREFIX="$lane_dir/wineprefix"
  lane_start=$(date +%s.%N)
elif [ -z "${WINEPREFIX:-}" ]; then
  echo "$0: no Wine prefix: run in the Wine session (tests/wine/session.sh) or on a lane" >&2
  exit 1
fi

lane_done() {
  if [ -n "$lane_dir" ]; then
    echo "$lane_start $(date +%s.%N)" | awk '{ printf "%.1f\n", $2 - $1 }' >>"$lane_dir/busy"
  fi
  exit "$1"
}
