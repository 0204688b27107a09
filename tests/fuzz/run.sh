#!/usr/bin/env bash
# Builds the XM fuzz targets (clang, libFuzzer, ASan, UBSan) in build/fuzz,
# replays every input kept in tests/fuzz/regressions/ through both, then
# fuzzes each target for half the time given:
#   xm_load_fuzz    bytes -> song, with the song model's promises checked
#   xm_render_fuzz  bytes -> song -> two seconds rendered at 8 kHz
# Seeds: one module per effect from build/fuzz/xm_fuzz_seeds, the XM corpus's
# files under 64 KiB when ../shared/xm-corpus is there, and the regression
# inputs. What each target finds is kept in build/fuzz/inputs-TARGET, so a
# later run builds on it.
#   tests/fuzz/run.sh [SECONDS]     default 60
# A long campaign is the same command with more time, at low priority:
#   nice -n 19 tests/fuzz/run.sh 14400
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
tree=build/fuzz
corpus=../shared/xm-corpus
targets=(xm_load_fuzz xm_render_fuzz)
# 8 KiB holds a header, patterns and a few instruments; past that an input
# mostly grows by sample data, which costs decoding time on every run.
options=(-timeout=20 -malloc_limit_mb=512 -max_len=8192)

mkdir -p "$tree"
{ cmake -S tests/fuzz -B "$tree" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  cmake --build "$tree" -j2; } >"$tree/build.log" 2>&1 ||
  { tail -n 40 "$tree/build.log"; echo "fuzz: the fuzz targets do not build"; exit 1; }

# Every file in tests/fuzz/regressions/ but its README is an input.
shopt -s nullglob
regressions=()
for input in tests/fuzz/regressions/*; do
  [ "${input##*/}" = README.md ] || regressions+=("$input")
done
if [ ${#regressions[@]} -gt 0 ]; then
  for target in "${targets[@]}"; do
    echo "fuzz: replaying ${#regressions[@]} regression inputs through $target"
    "$tree/$target" "${options[@]}" "${regressions[@]}" >"$tree/regressions-$target.log" 2>&1 ||
      { tail -n 40 "$tree/regressions-$target.log"
        echo "fuzz: a regression input fails $target (log: $tree/regressions-$target.log)"; exit 1; }
  done
fi

# Seeds and crashes start afresh on every run.
rm -rf "$tree/seeds" "$tree/crashes"
mkdir -p "$tree/seeds" "$tree/crashes"
"$tree/xm_fuzz_seeds" "$tree/seeds"
if [ -d "$corpus" ]; then
  find "$corpus" -maxdepth 1 -iname '*.xm' -size -64k -exec cp {} "$tree/seeds/" \;
else
  echo "NOTICE: fuzz: no XM corpus at $corpus, seeding from the written modules and regression inputs only"
fi
cp -t "$tree/seeds/" "${regressions[@]}" 2>/dev/null || true

status=0
for target in "${targets[@]}"; do
  share=$(( (seconds + 1) / 2 ))
  log=$tree/fuzz-$target.log
  mkdir -p "$tree/inputs-$target"
  echo "fuzz: $target for ${share} s from $(ls "$tree/seeds" | wc -l) seeds and $(ls "$tree/inputs-$target" | wc -l) kept inputs"
  if ! "$tree/$target" "${options[@]}" -max_total_time="$share" -print_final_stats=1 \
      -artifact_prefix="$tree/crashes/$target-" "$tree/inputs-$target" "$tree/seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target failed; keep the input as a regression case:"
    for f in "$tree/crashes/$target-"*; do echo "  cp $f tests/fuzz/regressions/"; done
    status=1
    continue
  fi
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
  figure() { grep -E "^stat::$1:" "$log" | awk '{print $2}'; }
  echo "fuzz: $target: $(figure number_of_executed_units) inputs, $(figure average_exec_per_sec)/s," \
    "$(echo "$done_line" | grep -oE 'cov: [0-9]+ ft: [0-9]+'), peak $(figure peak_rss_mb) MB"
done
[ $status -eq 0 ] && echo "fuzz: no failure"
exit $status
