#!/usr/bin/env bash
# Builds everything with warnings as errors and checks the format. Then, side
# by side: the host tests, once more under the sanitizers, and the fuzzer,
# one after the other; and the Windows tests under Wine, all of them on
# build/win32, the product, and all but the minutes-long soak on build/win64,
# the two trees at once, each on lanes of its own (tests/wine/session.sh).
set -uo pipefail
cd "$(dirname "$0")"
VELLUMAR_WARNINGS_AS_ERRORS=ON ./build.sh || exit 1

status=0
echo "== format"
tests/format.sh || status=1

# Most Wine tests wait on timers and on other processes, so each tree runs
# on two lanes at once. Four Wine tests at a time leave the processor to the
# timing checks on a busy two-core machine; six did not, always.
lanes_per_tree=2
. tests/wine/session.sh
mkdir -p build/lanes
rm -f build/lanes/*.log build/lanes/*.summary build/lanes/*/busy
lanes_of() { for lane in $(seq "$lanes_per_tree"); do echo "${1}_$lane"; done; }
# One tree's tests on its lanes, which CTest hands out as the resource "lanes".
windows_tests() {
  local tree=$1 how only start result lanes=() lane
  case $tree in
    win32) how="32-bit Wine on the $VELLUMAR_WINE_ROUTE route"; only=() ;;
    win64) how="64-bit Wine, without the soak"; only=(-LE soak) ;;
  esac
  for lane in $(lanes_of "$tree"); do lanes+=("{\"id\": \"$lane\", \"slots\": 1}"); done
  local IFS=,
  echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"lanes\": [${lanes[*]}]}]}" >"build/lanes/$tree.json"
  unset IFS
  start=$SECONDS
  result=passed
  ctest --test-dir "build/$tree" --output-on-failure "${only[@]}" -j "$lanes_per_tree" \
    --resource-spec-file "$PWD/build/lanes/$tree.json" >"build/lanes/$tree.log" 2>&1 || result=failed
  echo "build/$tree: $how, on lanes ${tree}_1 to ${tree}_$lanes_per_tree, $((SECONDS - start)) s, $result" \
    >"build/lanes/$tree.summary"
  [ $result = passed ]
}
# The session sets HOME, LANG and the route for Wine: only in this subshell,
# so the host tests keep theirs. It runs as a process group of its own, so
# that an interrupted test.sh ends all of it.
set -m
(
  trap wine_session_stop EXIT
  trap exit TERM
  lanes=($(lanes_of win32) $(lanes_of win64))
  start=$SECONDS
  wine_session_lanes "${lanes[@]}" || exit 1
  echo "== Wine lanes ready: ${lanes[*]}, $((SECONDS - start)) s"
  windows_tests win32 & win32=$!
  windows_tests win64 & win64=$!
  wait $win32; win32_status=$?
  wait $win64 && [ $win32_status = 0 ]
) &
wine=$!
set +m
trap 'kill -TERM -- -$wine 2>/dev/null; wait $wine; exit 130' INT TERM

# The host's stages give way to the Wine tests, whose timing checks need the
# processor when they ask for it.
timed() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  nice -n 19 "$@"
  local result=$?
  echo "== $name: $((SECONDS - start)) s"
  return $result
}
host_start=$SECONDS
timed "host tests" ctest --test-dir build/host --output-on-failure || status=1
timed "host tests under AddressSanitizer and UndefinedBehaviorSanitizer" tests/native/sanitize.sh || status=1
timed "fuzzing the XM loader and renderer" tests/fuzz/run.sh 60 || status=1

host_time=$((SECONDS - host_start))
echo "== waiting for the Windows tests"
wait $wine || status=1
wine_time=$((SECONDS - host_start))
for tree in win32 win64; do
  echo "== Windows tests on build/$tree"
  cat "build/lanes/$tree.log" 2>/dev/null
done
echo "== Windows tests ran on:"
sed 's/^/  /' build/lanes/win32.summary build/lanes/win64.summary 2>/dev/null
echo "== the lanes' busy time (tests/wine/lane.sh):"
for lane in $(lanes_of win32) $(lanes_of win64); do
  awk -v lane="$lane" '{ s += $1 } END { printf "  %s: %d tests, %.0f s\n", lane, NR, s }' "build/lanes/$lane/busy" 2>/dev/null
done
echo "== side by side: the host's stages $host_time s, the Windows tests $wine_time s with their lanes' start"
exit $status
