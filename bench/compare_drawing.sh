#!/usr/bin/env bash
# A whole drawing through the batch command beside GDAL's ogr2ogr -ct on the
# same file: a DXF of about 105,000 entities (35,000 each of LINE,
# LWPOLYLINE and TEXT; about 22 MB) made here with ezdxf, under an affine
# fit. Prints each tool's time (hyperfine when installed, else one run
# each) and peak memory (GNU time). Then the reading and writing alone: the
# drawing read record by record and written back unchanged through the
# program's reader and writer (bench/drawing_copy_bench.cpp, built with
# -DCOORDCONV_BENCH=ON), beside cat and cp of the same file as the floor.
#
#   bench/compare_drawing.sh [ENTITIES_PER_KIND]     (default 35000)
#
# BATCH names the command (default build/coordconv2d-batch), COPY the
# read-and-write program (default build/bench/coordconv_drawing_copy_bench),
# RUNS the hyperfine runs (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
BATCH=${BATCH:-build/coordconv2d-batch}
COPY=${COPY:-build/bench/coordconv_drawing_copy_bench}
RUNS=${RUNS:-5}
N=${1:-35000}
have() { command -v "$1" > /dev/null 2>&1; }
[ -x "$BATCH" ] || { echo "no $BATCH: run make build first" >&2; exit 1; }
python=""
for p in $(type -ap python3); do
  if "$p" -c "import ezdxf" 2> /dev/null; then python=$p; break; fi
done
[ -n "$python" ] || { echo "no python3 with ezdxf (python3-ezdxf)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" - "$work/drawing.dxf" "$N" <<'PY'
import random, sys
import ezdxf
path, n = sys.argv[1], int(sys.argv[2])
random.seed(1)
doc = ezdxf.new("R2018")
msp = doc.modelspace()
for i in range(n):
    x, y = 8000 * random.random(), 6000 * random.random()
    msp.add_line((x, y), (x + 20 * random.random(), y + 20 * random.random()))
    msp.add_lwpolyline([(x + 5 * k, y + 3 * (k % 2)) for k in range(6)])
    msp.add_text(f"Π{i}", dxfattribs={"height": 1.5, "rotation": 30}).set_placement((x, y))
doc.saveas(path)
PY
# An affine fit of the example's area.
cat > "$work/control.txt" <<'TXT'
Affine tie
1,476512.314,4203318.902
2,478221.075,4203402.118
3,478190.440,4205127.631
4,476480.912,4205040.227
1,0,0
2,1700,30
3,1690,1750
4,-20,1720
0,0,0
TXT
entities=$(grep -c -x -E "LINE|LWPOLYLINE|TEXT" "$work/drawing.dxf" || true)
echo "drawing: $entities entities, $(du -h "$work/drawing.dxf" | cut -f1)"
proj=$("$BATCH" --model affine --export proj "$work/control.txt")
echo "fit:     $proj"

ours=("$BATCH" --model affine --transform "$work/drawing.dxf" "$work/control.txt" "$work/ours.dxf")
gdal=(ogr2ogr -f DXF -ct "$proj" "$work/gdal.dxf" "$work/drawing.dxf")
if have hyperfine; then
  hyperfine --runs "$RUNS" --warmup 1 --prepare "rm -f $work/gdal.dxf" \
    -n coordconv2d-batch "${ours[*]}" -n ogr2ogr "${gdal[*]}"
else
  for name in ours gdal; do
    declare -n cmd=$name
    rm -f "$work/gdal.dxf"
    start=$(date +%s.%N)
    "${cmd[@]}" > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$name: $(echo "$end - $start" | bc) s"
  done
fi
if [ -x /usr/bin/time ]; then
  rm -f "$work/gdal.dxf"
  /usr/bin/time -f "coordconv2d-batch peak: %M KiB" "${ours[@]}"
  /usr/bin/time -f "ogr2ogr peak:           %M KiB" "${gdal[@]}" 2> >(grep peak >&2)
fi

# The reading and writing alone.
if [ -x "$COPY" ]; then
  copy=("$COPY" "$work/drawing.dxf" "$work/copy.dxf")
  if have hyperfine; then
    hyperfine --runs "$RUNS" --warmup 1 -N \
      -n "read and write" "${copy[*]}" \
      -n "cat" "sh -c 'cat $work/drawing.dxf > /dev/null'" \
      -n "cp" "cp $work/drawing.dxf $work/cp.dxf"
  else
    "${copy[@]}" 5
    for floor in "cat $work/drawing.dxf > /dev/null" "cp $work/drawing.dxf $work/cp.dxf"; do
      start=$(date +%s.%N)
      sh -c "$floor"
      end=$(date +%s.%N)
      echo "${floor%% *}: $(echo "$end - $start" | bc) s"
    done
  fi
  cmp -s "$work/drawing.dxf" "$work/copy.dxf" || echo "read and written back: NOT the same bytes" >&2
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "read and write peak: %M KiB" "${copy[@]}" > /dev/null
  fi
else
  echo "no $COPY: configure with -DCOORDCONV_BENCH=ON for the reading and writing alone" >&2
fi
