#!/usr/bin/env bash
# The batch command's --transform beside PROJ's cct and GDAL's gdaltransform
# on the same file of points (x y per line), for the tools that are installed:
#  1. cct, given the exported PROJ string, reproduces the report's new points;
#  2. the batch command's output is identical to `cct -d 3` on the file;
#  3. the time of each tool (hyperfine when installed, else one run each);
#  4. the batch command's peak memory on the file and on one five times larger.
#
#   bench/compare_tools.sh [POINTS]      (default: 1,000,000 points made here)
#
# BATCH names the command (default build/coordconv2d-batch), INPUT the
# control-point file (default examples/example.txt), MODEL the fit
# (similarity or affine), RUNS the hyperfine runs (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
BATCH=${BATCH:-build/coordconv2d-batch}
INPUT=${INPUT:-examples/example.txt}
MODEL=${MODEL:-similarity}
RUNS=${RUNS:-10}
have() { command -v "$1" > /dev/null 2>&1; }
[ -x "$BATCH" ] || { echo "no $BATCH: run make build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Points spread over the example's area, three decimals, reproducible.
make_points() {
  awk -v n="$1" 'BEGIN { srand(1); for (i = 0; i < n; i++)
    printf "%.3f %.3f\n", 8000 * rand(), 6000 * rand() }'
}
points=${1:-}
if [ -z "$points" ]; then
  points=$work/points.txt
  make_points 1000000 > "$points"
fi
lines=$(wc -l < "$points")
echo "points: $lines lines, $(du -h "$points" | cut -f1)"

proj=$("$BATCH" --model "$MODEL" --export proj "$INPUT")
echo "fit:    $proj"

if have cct; then
  # 1. The report's new points, and cct on the same measured coordinates.
  "$BATCH" --model "$MODEL" --answer Y "$INPUT" "$work/report.txt" > /dev/null
  iconv -f WINDOWS-1253 -t UTF-8 "$work/report.txt" | tr -d '\r' |
    awk 'found && NF == 3 { print $2, $3 } /νέων σημείων/ { found = 1 }' > "$work/report-new.txt"
  tr -d '\r' < "$INPUT" | awk -F' *, *' 'NR > 1 && NF == 3 && $1 != 0 { print $2, $3 }' |
    tail -n "$(wc -l < "$work/report-new.txt")" |
    cct -d 3 -z 0 -t 0 $proj | awk '{ print $1, $2 }' > "$work/cct-new.txt"
  if cmp -s "$work/report-new.txt" "$work/cct-new.txt"; then
    echo "cct with the exported string reproduces the report's $(wc -l < "$work/report-new.txt") new points"
  else
    echo "cct with the exported string DIFFERS from the report's new points:"
    diff "$work/report-new.txt" "$work/cct-new.txt" || true
  fi

  # 2. The same digits as cct -d 3.
  "$BATCH" --model "$MODEL" --transform "$points" "$INPUT" "$work/batch.txt"
  cct -d 3 -z 0 -t 0 $proj "$points" | awk '{ print $1, $2 }' > "$work/cct.txt"
  if cmp -s "$work/batch.txt" "$work/cct.txt"; then
    echo "output identical to cct -d 3 on all $lines points"
  else
    echo "output DIFFERS from cct -d 3:"
    cmp "$work/batch.txt" "$work/cct.txt" || true
  fi
else
  echo "cct not installed: no comparison with PROJ"
fi

# 3. Time.
commands=("$BATCH --model $MODEL --transform $points $INPUT $work/batch.txt")
names=("coordconv2d-batch")
if have cct; then
  commands+=("cct -d 3 -z 0 -t 0 $proj $points > $work/cct.txt")
  names+=("cct -d 3")
fi
if have gdaltransform; then
  commands+=("gdaltransform -ct '$proj' -output_xy < $points > $work/gdal.txt")
  names+=("gdaltransform")
fi
if have hyperfine; then
  args=()
  for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  hyperfine --warmup 1 --runs "$RUNS" "${args[@]}"
else
  for i in "${!commands[@]}"; do
    echo "${names[$i]}:"
    bash -c "time ${commands[$i]}"
  done
fi

# 4. Peak memory, on the file and on one five times larger.
peak() {
  /usr/bin/time -f %M "$BATCH" --model "$MODEL" --transform "$1" "$INPUT" "$work/batch.txt" 2>&1 |
    tail -n 1
}
if [ -x /usr/bin/time ]; then
  for i in 1 2 3 4 5; do cat "$points"; done > "$work/points5.txt"
  echo "peak memory: $(peak "$points") KiB on $lines points," \
    "$(peak "$work/points5.txt") KiB on $((5 * lines))"
fi
