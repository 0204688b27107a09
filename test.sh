#!/usr/bin/env bash
# Builds everything with warnings as errors, checks the format, runs the
# host tests, once more under the sanitizers, and the fuzzer, then the
# Windows tests under Wine: all of them on build/win32, the product, and all
# but the minutes-long soak on build/win64.
set -uo pipefail
cd "$(dirname "$0")"
VELLUMAR_WARNINGS_AS_ERRORS=ON ./build.sh || exit 1

status=0
echo "== format"
tests/format.sh || status=1
echo "== host tests"
ctest --test-dir build/host --output-on-failure || status=1
echo "== host tests under AddressSanitizer and UndefinedBehaviorSanitizer"
tests/native/sanitize.sh || status=1
echo "== fuzzing the XM loader and renderer"
tests/fuzz/run.sh 60 || status=1

# After the host tests: the session sets HOME and LANG for Wine.
. tests/wine/session.sh
trap wine_session_stop EXIT
wine_session_start || exit 1
summary=()
for tree in win32 win64; do
  case $tree in
    win32) how="32-bit Wine on the $VELLUMAR_WINE_ROUTE route"; only=() ;;
    win64) how="64-bit Wine, without the soak"; only=(-LE soak) ;;
  esac
  echo "== Windows tests on build/$tree ($how, display $DISPLAY)"
  start=$SECONDS
  result=passed
  ctest --test-dir "build/$tree" --output-on-failure "${only[@]}" || { status=1; result=failed; }
  summary+=("build/$tree: $how, $((SECONDS - start)) s, $result")
done
echo "== Windows tests ran on:"
printf '  %s\n' "${summary[@]}"
exit $status
