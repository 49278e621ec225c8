#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 and tries it there: a
# debootstrap minbase root with nothing else installed, entered by chroot.
# It shows that the package's dependencies are complete and that what it
# holds works on a machine that has never seen the sources.
#
#   sudo packaging/check-clean-root.sh [PACKAGE.deb]
#
# PACKAGE.deb defaults to the one `make deb` builds in build-deb/. Needs root,
# debootstrap and the network, and takes a few minutes. Settings, by
# environment: MIRROR (default http://deb.debian.org/debian), SUITE (default
# bookworm), ROOT (the directory to build the root in; default a new
# temporary one, removed at the end unless KEEP=1; one named here is kept).
set -euo pipefail
cd "$(dirname "$0")/.."

MIRROR=${MIRROR:-http://deb.debian.org/debian}
SUITE=${SUITE:-bookworm}
KEEP=${KEEP:-0}

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

[ "$(id -u)" = 0 ] || fail "run as root (debootstrap and chroot need it)"
command -v debootstrap >/dev/null || fail "debootstrap is not installed (apt-get install debootstrap)"

if [ $# -ge 1 ]; then
  deb=$1
else
  debs=(build-deb/coordconv2d_*.deb)
  [ -e "${debs[0]}" ] || fail "no package in build-deb/: run make deb first, or name one"
  [ ${#debs[@]} -eq 1 ] || fail "more than one package in build-deb/: name one"
  deb=${debs[0]}
fi
[ -f "$deb" ] || fail "no such package: $deb"
expected_report=tests/fixtures/report/example_similarity_accepted.txt

# A root named by the caller is kept; only one made here is removed.
if [ -z "${ROOT:-}" ]; then
  ROOT=$(mktemp -d -t coordconv2d-root.XXXXXX)
  chmod 755 "$ROOT"  # it becomes /, which apt's own user must enter
else
  KEEP=1
  mkdir -p "$ROOT"
fi
cleanup() {
  for m in "$ROOT/dev/pts" "$ROOT/proc"; do
    if mountpoint -q "$m"; then umount "$m"; fi
  done
  if [ "$KEEP" = 1 ]; then echo "The root stays in $ROOT"; else rm -rf "$ROOT"; fi
}
trap cleanup EXIT
in_root() { chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

step "debootstrap --variant=minbase $SUITE from $MIRROR into $ROOT"
debootstrap --variant=minbase "$SUITE" "$ROOT" "$MIRROR" >"$ROOT.debootstrap.log" 2>&1 ||
  { tail -20 "$ROOT.debootstrap.log" >&2; fail "debootstrap failed"; }
rm -f "$ROOT.debootstrap.log"
mount -t proc proc "$ROOT/proc"
# A terminal device for dpkg's log; the check goes on without one.
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$ROOT/dev/pts" 2>/dev/null || true

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$ROOT/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "./tmp/$(basename "$deb")" >/dev/null || fail "the package did not install"
in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' coordconv2d
echo "$(in_root dpkg-query -W -f='${Package}\n' | wc -l) packages installed in all"

step "coordconv2d-batch --version"
in_root coordconv2d-batch --version || fail "the batch command did not start"

step "the batch command writes the example's report"
in_root coordconv2d-batch --model similarity /usr/share/doc/coordconv2d/examples/example.txt \
  /tmp/report.txt >/dev/null || fail "the batch command failed on the example"
cmp "$ROOT/tmp/report.txt" "$expected_report" || fail "the report differs from $expected_report"
echo "report identical to $expected_report"

step "the batch command draws the picture of the fit (its picture module)"
in_root coordconv2d-batch --model similarity --json --plot /tmp/fit.png \
  /usr/share/doc/coordconv2d/examples/example.txt >/dev/null || fail "--plot failed"
[ "$(head -c 4 "$ROOT/tmp/fit.png" | tail -c 3)" = PNG ] || fail "/tmp/fit.png is not a PNG"
echo "a PNG of $(stat -c %s "$ROOT/tmp/fit.png") bytes"

step "the batch command writes a GeoPackage (its exchange module, through GDAL)"
printf '1 885 345\n2 7650 2475\n' >"$ROOT/tmp/points.txt"
in_root coordconv2d-batch --model similarity --transform /tmp/points.txt --crs EPSG:2100 \
  /usr/share/doc/coordconv2d/examples/example.txt /tmp/points.gpkg >/dev/null 2>&1 ||
  fail "--transform into a GeoPackage failed"
[ "$(head -c 15 "$ROOT/tmp/points.gpkg")" = "SQLite format 3" ] ||
  fail "/tmp/points.gpkg is not a GeoPackage"
if in_root sh -c 'command -v ogrinfo' >/dev/null 2>&1; then
  in_root ogrinfo -ro -q -al /tmp/points.gpkg | grep -q "POINT" || fail "ogrinfo reads no point"
fi
echo "a GeoPackage of $(stat -c %s "$ROOT/tmp/points.gpkg") bytes"

step "the batch command writes the PDF report (its PDF module), with a font embedded"
in_root coordconv2d-batch --model similarity --pdf /tmp/fit.pdf \
  /usr/share/doc/coordconv2d/examples/example.txt /tmp/report-pdf.txt >/dev/null ||
  fail "--pdf failed"
[ "$(head -c 5 "$ROOT/tmp/fit.pdf")" = "%PDF-" ] || fail "/tmp/fit.pdf is not a PDF"
grep -aq "/FontFile2" "$ROOT/tmp/fit.pdf" || fail "/tmp/fit.pdf embeds no font"
echo "a PDF of $(stat -c %s "$ROOT/tmp/fit.pdf") bytes, its font embedded"

step "coordconv2d starts (offscreen, ended after 5 s)"
install -d -m 700 "$ROOT/run/user/0"
status=0
in_root env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/run/user/0 timeout 5 coordconv2d >"$ROOT/tmp/gui.log" 2>&1 || status=$?
# timeout's own 124 means the program was still running when it was ended.
[ "$status" = 124 ] || { cat "$ROOT/tmp/gui.log" >&2; fail "coordconv2d ended by itself with status $status"; }
if [ -s "$ROOT/tmp/gui.log" ]; then
  echo "still running after 5 s; its messages:"
  sed 's/^/  /' "$ROOT/tmp/gui.log"
else
  echo "still running after 5 s, without a message"
fi

step "the installed files"
for f in /usr/share/applications/coordconv2d.desktop \
         /usr/share/icons/hicolor/scalable/apps/coordconv2d.svg \
         /usr/share/metainfo/coordconv2d.metainfo.xml \
         /usr/share/man/man1/coordconv2d.1.gz \
         /usr/share/man/man1/coordconv2d-batch.1.gz \
         /usr/share/doc/coordconv2d/copyright; do
  [ -s "$ROOT$f" ] || fail "$f is missing"
  echo "present: $f"
done
# What the program needs to find its window icon in the theme.
[ -f "$ROOT/usr/share/icons/hicolor/index.theme" ] || fail "the hicolor theme has no index.theme"
ls "$ROOT"/usr/lib/*/qt6/plugins/iconengines/libqsvgicon.so >/dev/null 2>&1 ||
  fail "Qt's SVG icon engine is missing"
echo "present: the hicolor theme's index and Qt's SVG icon engine"
for page in coordconv2d coordconv2d-batch; do
  gzip -t "$ROOT/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is not a sound gzip file"
  zcat "$ROOT/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH \"${page^^}\" \"1\"" ||
    fail "$page.1.gz is not the manual page of $page"
done

step "apt-get purge coordconv2d leaves none of its files"
files=$(in_root dpkg-query -L coordconv2d | while read -r f; do [ -f "$ROOT$f" ] && echo "$f"; done)
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq coordconv2d >/dev/null ||
  fail "the package did not purge"
for f in $files; do [ ! -e "$ROOT$f" ] || fail "$f is left after the purge"; done
echo "$(echo "$files" | wc -w) files installed, none left"

step "all checks passed"
