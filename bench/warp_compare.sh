#!/usr/bin/env bash
# The batch command's --warp beside gdalwarp + gdaladdo on a 280 Mpx scan:
#  1. a 20,000 x 14,000 tiled DEFLATE scan drawn through a known
#     second-degree map, and its grid crossings as control points (made here,
#     in a temporary folder, with GDAL's Python bindings and numpy);
#  2. coordconv2d-batch --model polynomial2 --warp, its wall time and peak
#     memory (GNU time);
#  3. gdalwarp with the same control points (-order 2), the same grid
#     (-te, -ts), resampling, error threshold and compression, at its best
#     settings and at GDAL's defaults, then gdaladdo for the same internal
#     overviews; each timed the same way.
#
#   bench/warp_compare.sh
#
# BATCH names the command (default build/coordconv2d-batch), PYTHON an
# interpreter with numpy and GDAL's bindings (default python3), RUNS the
# runs of each command (default 3; the median time is given), KEEP=1 keeps
# the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BATCH=${BATCH:-build/coordconv2d-batch}
PYTHON=${PYTHON:-python3}
RUNS=${RUNS:-3}
[ -x "$BATCH" ] || { echo "no $BATCH: run make build first" >&2; exit 1; }
work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

PYTHONPATH=tests/scan "$PYTHON" - "$work" <<'EOF'
import sys
import numpy as np
from osgeo import gdal
import scanlib as S

work = sys.argv[1]
width, height = 20000, 14000
# The quadratic sheet of the tests at 31.25 times its pixels, 16 mm each.
k = width / S.WIDTH
known = S.KnownMap({key: v / k ** (key[0] + key[1]) for key, v in S.QUADRATIC.a.items()},
                   {key: v / k ** (key[0] + key[1]) for key, v in S.QUADRATIC.b.items()})
ds = gdal.GetDriverByName("GTiff").Create(
    work + "/scan.tif", width, height, 1, gdal.GDT_Byte,
    ["TILED=YES", "COMPRESS=DEFLATE", "PREDICTOR=2", "NUM_THREADS=ALL_CPUS"])
band = ds.GetRasterBand(1)
for top in range(0, height, 512):
    rows = min(512, height - top)
    c, r = np.meshgrid(np.arange(width) + 0.5, np.arange(top, top + rows) + 0.5)
    X, Y = known(c, r)
    values = 0.5 * S.grid_pattern(X, Y, 0.1) + 0.5 * S.smooth_pattern(X, Y)
    band.WriteArray(np.clip(np.round(values), 0, 255).astype(np.uint8), 0, top)
ds = None
points = S.crossings(known, width, height, margin=200.0)
S.write_points(work + "/control.points", points)
with open(work + "/gcps.txt", "w") as f:
    for X, Y, c, r in points:
        f.write("-gcp %.6f %.6f %.4f %.4f\n" % (c, r, X, Y))
print("scan: %d x %d, %d control points" % (width, height, len(points)))
EOF

measure() {  # LABEL COMMAND...: the median wall time of RUNS runs, the largest peak memory
  local label=$1
  shift
  : > "$work/runs"
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" ||
      { cat "$work/stderr" >&2; exit 1; }
    cat "$work/time" >> "$work/runs"
  done
  sort -n "$work/runs" | awk -v label="$label" '{ wall[NR] = $1; if ($2 > kb) kb = $2 }
    END { printf "%-44s %6.2f s %6d MB\n", label, wall[int((NR + 1) / 2)], kb / 1024 }'
}

measure "coordconv2d-batch --warp" \
  "$BATCH" --model polynomial2 --warp "$work/scan.tif" "$work/control.points" "$work/ours.tif"

# The same grid for gdalwarp.
read -r xmin ymax resolution xsize ysize < <("$PYTHON" -c "
from osgeo import gdal
d = gdal.Open('$work/ours.tif'); g = d.GetGeoTransform()
print(repr(g[0]), repr(g[3]), repr(g[1]), d.RasterXSize, d.RasterYSize)")
xmax=$("$PYTHON" -c "print(repr($xmin + $xsize * $resolution))")
ymin=$("$PYTHON" -c "print(repr($ymax - $ysize * $resolution))")
levels=$("$PYTHON" -c "
w, h, l, out = $xsize, $ysize, 2, []
while -(-w // l) > 256 or -(-h // l) > 256:
    out.append(str(l)); l *= 2
print(' '.join(out))")
# shellcheck disable=SC2046
gdal_translate -q -of VRT $(cat "$work/gcps.txt") "$work/scan.tif" "$work/gcps.vrt"
common=(-q -overwrite -order 2 -et 0.125 -r bilinear -te "$xmin" "$ymin" "$xmax" "$ymax"
        -ts "$xsize" "$ysize" -dstalpha -co TILED=YES -co BLOCKXSIZE=512 -co BLOCKYSIZE=512
        -co COMPRESS=DEFLATE -co PREDICTOR=2 -co BIGTIFF=IF_SAFER)
overviews=(--config COMPRESS_OVERVIEW DEFLATE --config PREDICTOR_OVERVIEW 2
           --config GDAL_NUM_THREADS ALL_CPUS -r average)
measure "gdalwarp, best (-wm 64 -multi, all threads)" \
  gdalwarp --config GDAL_CACHEMAX 64 -wm 64 -multi -wo NUM_THREADS=ALL_CPUS \
  -co NUM_THREADS=ALL_CPUS "${common[@]}" "$work/gcps.vrt" "$work/best.tif"
# shellcheck disable=SC2086
measure "  then gdaladdo" gdaladdo -q "${overviews[@]}" "$work/best.tif" $levels
measure "gdalwarp, GDAL's defaults" gdalwarp "${common[@]}" "$work/gcps.vrt" "$work/default.tif"
# shellcheck disable=SC2086
measure "  then gdaladdo" gdaladdo -q "${overviews[@]}" "$work/default.tif" $levels
ls -l "$work"/ours.tif "$work"/best.tif | awk '{ print $5, $NF }'
