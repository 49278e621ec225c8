#!/usr/bin/env bash
# A GeoPackage of 1,000,000 features (small parcels: a polygon of five
# vertices, an identifier and two attributes) transformed under the affine by
# the batch command's --transform, beside `ogr2ogr -ct "+proj=affine ..."` with
# the fit's exported PROJ string on the same file:
#  1. both outputs hold the same features with the same vertices (to 1e-6 m:
#     PROJ's affine step and the fit's own operations round apart);
#  2. the time of each (hyperfine when installed, else one run each);
#  3. the peak memory of each.
#
#   bench/dataset_compare.sh [FEATURES]      (default 1000000)
#
# BATCH names the command (default build/coordconv2d-batch), INPUT the
# control-point file (default examples/far-point.txt), RUNS the hyperfine runs
# (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
BATCH=${BATCH:-build/coordconv2d-batch}
INPUT=${INPUT:-examples/far-point.txt}
RUNS=${RUNS:-3}
FEATURES=${1:-1000000}
have() { command -v "$1" > /dev/null 2>&1; }
[ -x "$BATCH" ] || { echo "no $BATCH: run make build first" >&2; exit 1; }
have ogr2ogr || { echo "ogr2ogr (gdal-bin) is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Parcels of 4 to 9 m over the control points' area, reproducible, through OGR's
# CSV reader into a GeoPackage. It is declared in a projected CRS (easting
# first): ogr2ogr takes a GeoPackage without one as geographic, latitude
# first, and applies -ct to (y, x).
awk -v n="$FEATURES" 'BEGIN {
  srand(1); print "wkt,κωδικός,εμβαδόν,όροφοι"
  for (i = 0; i < n; i++) {
    x = 1440 + 120 * rand(); y = 2240 + 120 * rand(); w = 4 + 5 * rand(); h = 4 + 5 * rand()
    printf "\"POLYGON((%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f))\",Α-%d,%.2f,%d\n",
      x, y, x + w, y, x + w, y + h, x, y + h, x, y, i + 1, w * h, i % 5
  } }' > "$work/parcels.csv"
ogr2ogr -f GPKG "$work/measured.gpkg" "$work/parcels.csv" -nln οικόπεδα \
  -oo GEOM_POSSIBLE_NAMES=wkt -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES -a_srs EPSG:2100
echo "dataset: $FEATURES features, $(du -h "$work/measured.gpkg" | cut -f1)"

proj=$("$BATCH" --model affine --export proj "$INPUT")
echo "fit:     $proj"

batch_run="$BATCH --model affine --transform $work/measured.gpkg --crs EPSG:2100 $INPUT $work/batch.gpkg"
ogr_run="ogr2ogr -f GPKG -overwrite -ct '$proj' -a_srs EPSG:2100 $work/ogr.gpkg $work/measured.gpkg"

# 1. The same vertices.
bash -c "$batch_run"
bash -c "$ogr_run"
vertices() {
  ogrinfo -q -al -geom=ISO_WKT "$1" | grep -o 'POLYGON ((.*))' | tr -d 'POLYGON()' |
    tr ',' '\n' | awk '{ printf "%.6f %.6f\n", $1, $2 }'
}
if cmp -s <(vertices "$work/batch.gpkg") <(vertices "$work/ogr.gpkg"); then
  echo "the same $FEATURES features and vertices (to 1e-6 m) as ogr2ogr -ct"
else
  echo "the vertices DIFFER from ogr2ogr -ct's (to 1e-6 m):"
  cmp <(vertices "$work/batch.gpkg") <(vertices "$work/ogr.gpkg") || true
fi

# 2. Time.
if have hyperfine; then
  hyperfine --runs "$RUNS" -n coordconv2d-batch "$batch_run" -n "ogr2ogr -ct" "$ogr_run"
else
  for run in "$batch_run" "$ogr_run"; do
    echo "$run:"
    bash -c "time $run"
  done
fi

# 3. Peak memory.
if [ -x /usr/bin/time ]; then
  echo "peak memory: coordconv2d-batch $(/usr/bin/time -f %M bash -c "$batch_run" 2>&1 | tail -n 1) KiB," \
    "ogr2ogr $(/usr/bin/time -f %M bash -c "$ogr_run" 2>&1 | tail -n 1) KiB"
fi
