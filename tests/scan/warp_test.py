"""The batch command's --warp and --worldfile on synthetic scans (scanlib.py).

Run by ctest, one class at a time: python3 warp_test.py CLASS, with
COORDCONV_BATCH naming the built command.
"""

import math
import os
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from osgeo import gdal

import scanlib as S

MODELS = ["similarity", "affine", "bilinear", "rigid", "projective", "polynomial2", "polynomial3"]

# Sampled output pixels match the scan bilinearly sampled at the fit's
# inverse image of their centres. The approximating transformer may move
# the sample point by up to 0.125 scan pixel; the pattern's steepest slope
# is 100 * 2 pi / 54 = 11.6 per scan pixel, so 1.5, plus 0.5 for the output's
# rounding to a byte.
PATTERN_TOLERANCE = 2.0


def output_centres(ds, columns, rows):
    g = ds.GetGeoTransform()
    return g[0] + (columns + 0.5) * g[1], g[3] + (rows + 0.5) * g[5]


def area_weights(size, reduced):
    """The weights of `size` pixels in each of `reduced` pixels covering the same length."""
    ratio = size / reduced
    weights = np.zeros((reduced, size))
    for j in range(reduced):
        lo, hi = j * ratio, (j + 1) * ratio
        for i in range(int(np.floor(lo)), min(size, int(np.ceil(hi)))):
            weights[j, i] = min(hi, i + 1) - max(lo, i)
        weights[j] /= weights[j].sum()
    return weights


def interior(alpha, rows, columns):
    """Whether the 5 x 5 neighbourhood of each pixel is opaque."""
    h, w = alpha.shape
    ok = np.ones(len(rows), dtype=bool)
    for dr in range(-2, 3):
        for dc in range(-2, 3):
            rr = np.clip(rows + dr, 0, h - 1)
            cc = np.clip(columns + dc, 0, w - 1)
            ok &= alpha[rr, cc] == 255
    return ok


class Sheet(unittest.TestCase):
    """A folder with the quadratic sheet's smooth scan and its control points."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.values = S.draw(S.QUADRATIC, S.smooth_pattern)
        self.scan = self.path("scan.tif")
        S.write_tiff(self.scan, self.values)
        self.scanned = np.clip(np.round(self.values), 0, 255)
        self.points = S.crossings(S.QUADRATIC)
        self.control = self.path("control.points")
        S.write_points(self.control, self.points)

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def warp(self, model, output, *options, control=None, scan=None):
        done = S.run("--model", model, "--warp", scan or self.scan, *options,
                     control or self.control, output)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done

    def sample(self, ds, count=400, seed=1):
        rng = np.random.default_rng(seed)
        return (rng.integers(0, ds.RasterYSize, count), rng.integers(0, ds.RasterXSize, count))


class WarpModels(Sheet):
    def test_every_model_samples_the_scan_at_the_inverse_of_its_fit(self):
        for model in MODELS:
            with self.subTest(model=model):
                out = self.path(model + ".tif")
                # Finer than the scan: the bilinear kernel is not widened.
                self.warp(model, out, "--resolution", "0.4")
                ds, (gray, alpha) = S.read(out)
                rows, columns = self.sample(ds)
                keep = interior(alpha, rows, columns)
                rows, columns = rows[keep], columns[keep]
                self.assertGreater(len(rows), 150)
                X, Y = output_centres(ds, columns, rows)
                xy = S.inverse_points(model, self.control, np.column_stack([X, Y]), self.dir)
                expected = S.bilinear_sample(self.scanned, xy[:, 0], -xy[:, 1])
                np.testing.assert_allclose(gray[rows, columns], expected, atol=PATTERN_TOLERANCE)

    def test_the_alpha_band_is_the_sheet(self):
        for model in ["affine", "projective", "polynomial3"]:
            with self.subTest(model=model):
                out = self.path(model + ".tif")
                self.warp(model, out)
                ds, (_, alpha) = S.read(out)
                rows, columns = self.sample(ds, 1500, seed=2)
                X, Y = output_centres(ds, columns, rows)
                xy = S.inverse_points(model, self.control, np.column_stack([X, Y]), self.dir)
                c, r = xy[:, 0], -xy[:, 1]
                # Two scan pixels in from the outline, or out of it.
                inside = (c > 2) & (c < S.WIDTH - 2) & (r > 2) & (r < S.HEIGHT - 2)
                outside = (c < -2) | (c > S.WIDTH + 2) | (r < -2) | (r > S.HEIGHT + 2)
                self.assertTrue(inside.any() and outside.any())
                np.testing.assert_array_equal(alpha[rows[inside], columns[inside]], 255)
                np.testing.assert_array_equal(alpha[rows[outside], columns[outside]], 0)

    def test_the_grid_is_aligned_and_covers_the_sheet(self):
        out = self.path("out.tif")
        self.warp("polynomial2", out)
        ds = gdal.Open(out)
        g = ds.GetGeoTransform()
        # The default resolution: the geometric mean of the sides of a scan
        # pixel at the control points' centroid, to three digits; the fit
        # is the drawn map itself.
        c0 = np.mean([p[2] for p in self.points])
        r0 = np.mean([p[3] for p in self.points])
        a, b, c, d = S.QUADRATIC.jacobian(c0, r0)
        side = math.sqrt(math.hypot(a, c) * math.hypot(b, d))
        scale = 10 ** (math.floor(math.log10(side)) - 2)
        resolution = round(side / scale) * scale
        self.assertAlmostEqual(g[1], resolution, delta=1e-12)
        self.assertEqual(g[5], -g[1])
        self.assertEqual((g[2], g[4]), (0.0, 0.0))
        for origin in (g[0], g[3]):
            self.assertAlmostEqual(origin / g[1], round(origin / g[1]), delta=1e-6)
        # The image of the outline, densely, within the first and last pixels.
        t = np.linspace(0, 1, 2001)
        outline = [(t * S.WIDTH, 0 * t), (t * S.WIDTH, S.HEIGHT + 0 * t),
                   (0 * t, t * S.HEIGHT), (S.WIDTH + 0 * t, t * S.HEIGHT)]
        X = np.concatenate([S.QUADRATIC(cc, rr)[0] for cc, rr in outline])
        Y = np.concatenate([S.QUADRATIC(cc, rr)[1] for cc, rr in outline])
        right = g[0] + ds.RasterXSize * g[1]
        bottom = g[3] + ds.RasterYSize * g[5]
        # An edge within a thousandth of a pixel of a grid line stays on it.
        snap = 1e-3 * g[1]
        self.assertTrue(g[0] - snap <= X.min() < g[0] + g[1])
        self.assertTrue(right - g[1] < X.max() <= right + snap)
        self.assertTrue(bottom - snap <= Y.min() < bottom + g[1])
        self.assertTrue(g[3] - g[1] < Y.max() <= g[3] + snap)

    def test_the_output_is_a_tiled_compressed_geotiff_with_overviews(self):
        out = self.path("out.tif")
        done = self.warp("affine", out, "--crs", "EPSG:2100")
        self.assertNotIn("no CRS", done.stderr)
        ds = gdal.Open(out)
        structure = ds.GetMetadata("IMAGE_STRUCTURE")
        self.assertEqual(structure.get("COMPRESSION"), "DEFLATE")
        self.assertEqual(structure.get("PREDICTOR"), "2")
        band = ds.GetRasterBand(1)
        self.assertEqual(band.GetBlockSize(), [512, 512])
        self.assertGreaterEqual(band.GetOverviewCount(), 1)
        self.assertEqual(ds.GetRasterBand(2).GetColorInterpretation(), gdal.GCI_AlphaBand)
        self.assertEqual(ds.GetSpatialRef().GetAuthorityCode(None), "2100")
        # The overview is the average of the output, each output pixel
        # weighted by its area inside the overview's pixel.
        full = band.ReadAsArray().astype(float)
        overview = band.GetOverview(0)
        half = overview.ReadAsArray().astype(float)
        alpha = ds.GetRasterBand(2).ReadAsArray() == 255
        rows = area_weights(full.shape[0], overview.YSize)
        columns = area_weights(full.shape[1], overview.XSize)
        mean = rows @ full @ columns.T
        opaque = (rows > 0).astype(float) @ (~alpha).astype(float) @ (columns > 0).T == 0
        np.testing.assert_allclose(half[opaque], mean[opaque], atol=1.0)

    def test_the_crs_of_a_points_file_and_none(self):
        named = self.path("named.points")
        S.write_points(named, self.points, crs="EPSG:2100")
        out = self.path("named.tif")
        done = self.warp("affine", out, control=named)
        self.assertNotIn("no CRS", done.stderr)
        self.assertEqual(gdal.Open(out).GetSpatialRef().GetAuthorityCode(None), "2100")
        out = self.path("none.tif")
        done = self.warp("affine", out)
        self.assertIn("no CRS given", done.stderr)
        self.assertIsNone(gdal.Open(out).GetSpatialRef())


class MeasuredSystems(Sheet):
    """One sheet given its measured system four ways warps to one output."""

    GEO = (5000.0, 0.25, 0.0, 8000.0, 0.0, -0.25)

    def test_the_measured_system_of_each_kind_of_scan(self):
        def geo(c, r):
            g = self.GEO
            return g[0] + g[1] * c + g[2] * r, g[3] + g[4] * c + g[5] * r

        plain = self.path("plain.tif")
        S.write_tiff(plain, self.values)
        # GCPs alone give no geotransform: the pixel rule, not GDAL's y = +row.
        gcps_only = self.path("gcps.tif")
        S.write_tiff(gcps_only, self.values,
                     gcps=[gdal.GCP(X, Y, 0, c, r) for X, Y, c, r in self.points[:4]])
        georeferenced = self.path("geo.tif")
        S.write_tiff(georeferenced, self.values, geotransform=self.GEO)
        # A PNG placed by its world file (centre of the first pixel).
        png = self.path("worldfile.png")
        gdal.GetDriverByName("PNG").CreateCopy(png, gdal.Open(plain))
        g = self.GEO
        with open(self.path("worldfile.pgw"), "w") as f:
            f.write("%r\n%r\n%r\n%r\n%r\n%r\n" % (g[1], g[4], g[2], g[5], g[0] + g[1] / 2 + g[2] / 2,
                                                  g[3] + g[4] / 2 + g[5] / 2))
        cases = [(plain, S.pixel_rule), (gcps_only, S.pixel_rule), (georeferenced, geo),
                 (png, geo)]
        outputs = []
        for scan, measured in cases:
            with self.subTest(scan=os.path.basename(scan)):
                control = scan + ".points"
                S.write_points(control, self.points, measured=measured)
                out = scan + ".warped.tif"
                self.warp("polynomial2", out, "--resolution", "0.5", scan=scan, control=control)
                outputs.append(S.read(out))
        ds0, bands0 = outputs[0]
        for (ds, bands), (scan, _) in zip(outputs[1:], cases[1:]):
            with self.subTest(scan=os.path.basename(scan)):
                self.assertEqual(ds.GetGeoTransform(), ds0.GetGeoTransform())
                self.assertEqual((ds.RasterXSize, ds.RasterYSize),
                                 (ds0.RasterXSize, ds0.RasterYSize))
                both = (bands[1] == 255) & (bands0[1] == 255)
                self.assertGreater(both.mean(), 0.5)
                np.testing.assert_allclose(bands[0][both], bands0[0][both], atol=1.0)


class Palettes(Sheet):
    PALETTE = [(16 * k, 255 - 16 * k, (40 * k) % 256, 255) for k in range(16)]

    def setUp(self):
        super().setUp()
        self.indices = np.floor(self.scanned / 16.0)
        self.paletted = self.path("paletted.tif")
        S.write_tiff(self.paletted, self.indices, palette=self.PALETTE)

    def test_nearest_keeps_the_palette_and_the_indices(self):
        out = self.path("near.tif")
        done = self.warp("polynomial2", out, "--resampling", "near", scan=self.paletted)
        self.assertNotIn("expanded", done.stderr)
        ds, (index, alpha) = S.read(out)
        table = ds.GetRasterBand(1).GetColorTable()
        self.assertIsNotNone(table)
        for k, rgba in enumerate(self.PALETTE):
            self.assertEqual(table.GetColorEntry(k), rgba)
        rows, columns = self.sample(ds, 800, seed=3)
        keep = interior(alpha, rows, columns)
        rows, columns = rows[keep], columns[keep]
        X, Y = output_centres(ds, columns, rows)
        xy = S.inverse_points("polynomial2", self.control, np.column_stack([X, Y]), self.dir)
        c, r = xy[:, 0], -xy[:, 1]
        # Away from the scan pixels' edges, where the approximation (0.125
        # pixel at most) cannot choose the neighbour.
        clear = (np.abs(c - np.round(c)) > 0.2) & (np.abs(r - np.round(r)) > 0.2)
        self.assertGreater(clear.sum(), 100)
        expected = self.indices[np.floor(r[clear]).astype(int), np.floor(c[clear]).astype(int)]
        np.testing.assert_array_equal(index[rows[clear], columns[clear]], expected)

    def test_another_resampling_expands_it_to_rgb(self):
        out = self.path("bilinear.tif")
        done = self.warp("polynomial2", out, "--resolution", "0.4", scan=self.paletted)
        self.assertIn("expanded to RGB", done.stderr)
        ds, bands = S.read(out)
        self.assertEqual(len(bands), 4)
        self.assertEqual([ds.GetRasterBand(k + 1).GetColorInterpretation() for k in range(4)],
                         [gdal.GCI_RedBand, gdal.GCI_GreenBand, gdal.GCI_BlueBand,
                          gdal.GCI_AlphaBand])
        rows, columns = self.sample(ds)
        keep = interior(bands[3], rows, columns)
        rows, columns = rows[keep], columns[keep]
        X, Y = output_centres(ds, columns, rows)
        xy = S.inverse_points("polynomial2", self.control, np.column_stack([X, Y]), self.dir)
        palette = np.array(self.PALETTE, dtype=float)
        for k in range(3):
            expanded = palette[self.indices.astype(int), k]
            # The approximation moves the sample by up to 0.125 scan pixel:
            # an eighth of the steepest step between neighbours, and the
            # rounding to a byte.
            step = max(np.abs(np.diff(expanded, axis=0)).max(),
                       np.abs(np.diff(expanded, axis=1)).max())
            expected = S.bilinear_sample(expanded, xy[:, 0], -xy[:, 1])
            np.testing.assert_allclose(bands[k][rows, columns], expected,
                                       atol=0.125 * step + 0.5)

    def test_a_source_alpha_is_kept(self):
        scan = self.path("alpha.tif")
        ds = gdal.GetDriverByName("GTiff").Create(scan, S.WIDTH, S.HEIGHT, 2, gdal.GDT_Byte,
                                                  ["ALPHA=YES"])
        ds.GetRasterBand(1).WriteArray(self.scanned.astype(np.uint8))
        alpha = np.full((S.HEIGHT, S.WIDTH), 255, dtype=np.uint8)
        alpha[:, : S.WIDTH // 2] = 0  # the left half torn off
        ds.GetRasterBand(2).WriteArray(alpha)
        ds = None
        out = self.path("alpha-out.tif")
        self.warp("affine", out, scan=scan)
        ds, bands = S.read(out)
        self.assertEqual(len(bands), 2)
        rows, columns = self.sample(ds, 1500, seed=4)
        X, Y = output_centres(ds, columns, rows)
        xy = S.inverse_points("affine", self.control, np.column_stack([X, Y]), self.dir)
        c, r = xy[:, 0], -xy[:, 1]
        on = (r > 2) & (r < S.HEIGHT - 2)
        torn = on & (c > 2) & (c < S.WIDTH / 2 - 2)
        kept = on & (c > S.WIDTH / 2 + 2) & (c < S.WIDTH - 2)
        np.testing.assert_array_equal(bands[1][rows[torn], columns[torn]], 0)
        np.testing.assert_array_equal(bands[1][rows[kept], columns[kept]], 255)


class Accuracy(unittest.TestCase):
    """The grid lines of the output where they belong (darkness centroids)."""

    def test_grid_lines_within_a_tenth_of_a_pixel(self):
        with tempfile.TemporaryDirectory() as tmp:
            width, height = 1600, 1200
            scan = os.path.join(tmp, "grid.tif")
            S.write_tiff(scan, S.draw(S.QUADRATIC, S.grid_pattern, width, height))
            control = os.path.join(tmp, "grid.points")
            S.write_points(control, S.crossings(S.QUADRATIC, width, height))
            out = os.path.join(tmp, "grid-out.tif")
            done = S.run("--model", "polynomial2", "--warp", scan, control, out)
            self.assertEqual(done.returncode, 0, done.stderr)
            ds, (gray, alpha) = S.read(out)
            g = ds.GetGeoTransform()
            R = g[1]
            ink = 250.0 - gray
            offsets = []
            # Vertical lines across rows, horizontal lines across columns.
            for vertical in (True, False):
                image = ink if vertical else ink.T
                mask = alpha if vertical else alpha.T
                origin = g[0] if vertical else g[3]
                step = R if vertical else -R
                first = math.ceil(min(origin, origin + step * image.shape[1]) / S.GRID)
                last = math.floor(max(origin, origin + step * image.shape[1]) / S.GRID)
                for k in range(first, last + 1):
                    at = (k * S.GRID - origin) / step - 0.5  # the line's pixel position
                    lo, hi = int(math.floor(at)) - 6, int(math.floor(at)) + 7
                    if lo < 0 or hi > image.shape[1]:
                        continue
                    for line in range(0, image.shape[0], 25):
                        if (mask[line, lo:hi] != 255).any():
                            continue
                        w = image[line, lo:hi]
                        if max(w[0], w[-1]) > 0.01 * w.max():
                            continue  # a crossing line runs along the window
                        offsets.append(np.sum(w * np.arange(lo, hi)) / np.sum(w) - at)
            self.assertGreater(len(offsets), 200)
            self.assertLess(np.max(np.abs(offsets)), 0.1)


class Horizon(unittest.TestCase):
    """A projective whose horizon crosses the sheet: the output stops short of it."""

    # A sheet seen in perspective, half a metre a pixel at its centre
    # (160, 240): X = x0 + (a u + b v) / w, Y = y0 + (d u + g v) / w, with
    # u = c - 160, v = r - 240 and w = 1 + e u; the horizon w = 0 is the
    # column 500 of the 640.
    x0, a, b, y0, d, g, e = 400000.0, 0.5, 0.01, 4500000.0, 0.02, -0.5, -1.0 / 340.0

    def map(self, c, r):
        u, v = c - 160.0, r - 240.0
        w = 1.0 + self.e * u
        return self.x0 + (self.a * u + self.b * v) / w, self.y0 + (self.d * u + self.g * v) / w

    def test_the_outline_stops_before_the_horizon(self):
        with tempfile.TemporaryDirectory() as tmp:
            scan = os.path.join(tmp, "tilted.tif")
            c, r = S.pixel_centres(S.WIDTH, S.HEIGHT)
            S.write_tiff(scan, 128 + 100 * np.sin(c / 9.0) * np.cos(r / 7.0))
            points = []
            for cc in np.linspace(20, 300, 5):
                for rr in np.linspace(20, 460, 5):
                    X, Y = self.map(cc, rr)
                    points.append((X, Y, cc, rr))
            control = os.path.join(tmp, "tilted.points")
            S.write_points(control, points)
            out = os.path.join(tmp, "tilted-out.tif")
            done = S.run("--model", "projective", "--warp", scan, control, out)
            self.assertEqual(done.returncode, 0, done.stderr)
            ds, (_, alpha) = S.read(out)
            # The outline stops where a scan pixel's image grows to 16 times
            # its size at the centroid: about 1 / w^2 along the rows, 11.6 to
            # 14.4 at the column 400 (by the row), 23.6 and more at 430.
            g = ds.GetGeoTransform()
            right = g[0] + ds.RasterXSize * g[1]
            self.assertGreaterEqual(right, max(self.map(400.0, rr)[0] for rr in (0.0, S.HEIGHT)))
            self.assertLessEqual(right, max(self.map(430.0, rr)[0] for rr in (0.0, S.HEIGHT))
                                 + g[1])
            # Every opaque pixel comes from the sheet, on the control
            # points' side of the horizon.
            rows, columns = np.nonzero(alpha == 255)
            pick = np.random.default_rng(5).integers(0, len(rows), 500)
            X, Y = output_centres(ds, columns[pick], rows[pick])
            xy = S.inverse_points("projective", control, np.column_stack([X, Y]), tmp)
            cs, rs = xy[:, 0], -xy[:, 1]
            self.assertTrue(((cs > -1) & (cs < 500.0) & (rs > -1) & (rs < S.HEIGHT + 1)).all())

    def test_a_sheet_stretched_beyond_reason_is_not_written(self):
        # The reference coordinates themselves divided by w: near the
        # horizon the sheet's image runs thousands of kilometres away.
        with tempfile.TemporaryDirectory() as tmp:
            scan = os.path.join(tmp, "far.tif")
            S.write_tiff(scan, np.zeros((S.HEIGHT, S.WIDTH)))
            points = []
            for cc in np.linspace(20, 300, 5):
                for rr in np.linspace(20, 460, 5):
                    w = 1.0 - cc / 500.0
                    points.append(((400000.0 + 0.5 * cc) / w, (4500000.0 - 0.5 * rr) / w, cc, rr))
            control = os.path.join(tmp, "far.points")
            S.write_points(control, points)
            out = os.path.join(tmp, "far-out.tif")
            done = S.run("--model", "projective", "--warp", scan, control, out, timeout=60)
            self.assertEqual(done.returncode, 4, done.stderr)
            self.assertIn("the output would be", done.stderr)
            self.assertEqual(sorted(os.listdir(tmp)), ["far.points", "far.tif"])


class Fold(unittest.TestCase):
    """A bilinear whose fold crosses the sheet: the output holds one side of it."""

    # X = x0 + 0.5 u + k u v, Y = y0 - 0.5 v with u = c - 320, v = r - 240:
    # det J = -0.5 (0.5 + k v) vanishes on the row v = -0.5 / k, the row 40.
    k = 0.0025

    def test_the_output_holds_the_control_points_side_of_the_fold(self):
        with tempfile.TemporaryDirectory() as tmp:
            scan = os.path.join(tmp, "folded.tif")
            c, r = S.pixel_centres(S.WIDTH, S.HEIGHT)
            S.write_tiff(scan, 128 + 100 * np.sin(c / 9.0) * np.cos(r / 7.0))
            points = []
            for cc in np.linspace(40, 600, 5):
                for rr in np.linspace(120, 460, 5):
                    u, v = cc - 320.0, rr - 240.0
                    points.append((400000.0 + 0.5 * u + self.k * u * v, 4500000.0 - 0.5 * v,
                                   cc, rr))
            control = os.path.join(tmp, "folded.points")
            S.write_points(control, points)
            out = os.path.join(tmp, "folded-out.tif")
            done = S.run("--model", "bilinear", "--warp", scan, control, out)
            self.assertEqual(done.returncode, 0, done.stderr)
            ds, (_, alpha) = S.read(out)
            rows, columns = np.nonzero(alpha == 255)
            pick = np.random.default_rng(6).integers(0, len(rows), 500)
            X, Y = output_centres(ds, columns[pick], rows[pick])
            xy = S.inverse_points("bilinear", control, np.column_stack([X, Y]), tmp)
            # Beyond the fold (rows above 40) the image folds back over the
            # sheet: none of it is taken.
            self.assertTrue((-xy[:, 1] > 40.0).all())
            # The extent ends at the fold's image, the outline's top row
            # beyond it left out: Y = y0 + 100 there, at most a pixel more.
            g = ds.GetGeoTransform()
            self.assertLessEqual(g[3], 4500000.0 + 0.5 * 200.0 + abs(g[5]) + 1e-6)


class Refusals(Sheet):
    def assertNothingWritten(self, done, status, output):
        self.assertEqual(done.returncode, status, done.stderr)
        self.assertFalse(os.path.lexists(output) and not os.path.isdir(output)
                         and not stat.S_ISFIFO(os.stat(output).st_mode))
        self.assertEqual(S.leftovers(self.dir), [])

    def test_a_scan_that_is_not_a_raster(self):
        for name, content in [("text.tif", "not an image\n"), ("empty.png", "")]:
            with self.subTest(scan=name):
                scan = self.path(name)
                with open(scan, "w") as f:
                    f.write(content)
                out = self.path("out.tif")
                done = S.run("--model", "affine", "--warp", scan, self.control, out)
                self.assertNothingWritten(done, 3, out)
                self.assertIn("cannot be read", done.stderr)
        done = S.run("--model", "affine", "--warp", self.path("missing.tif"), self.control,
                     self.path("out.tif"))
        self.assertNothingWritten(done, 3, self.path("out.tif"))

    def test_usage_errors(self):
        link = self.path("link.tif")
        os.symlink(self.scan, link)
        before = open(self.scan, "rb").read()
        cases = [
            (["--warp", self.scan, self.control, self.scan], "same file"),
            (["--warp", self.scan, self.control, link], "same file"),
            (["--warp", self.scan, self.control, self.control], "same file"),
            (["--warp", self.scan, self.control, self.path("out.png")], ".tif"),
            (["--warp", self.scan, self.control], "OUTPUT"),
            (["--warp", self.scan, "--resolution", "-1", self.control, self.path("o.tif")],
             "--resolution"),
            (["--warp", self.scan, "--resampling", "mode", self.control, self.path("o.tif")],
             "--resampling"),
            (["--warp", self.scan, "--crs", "EPSG:99999999", self.control, self.path("o.tif")],
             "EPSG:99999999"),
            (["--warp", self.scan, "--plot", "p.png", self.control, self.path("o.tif")],
             "--plot"),
            (["--warp", self.scan, "--worldfile", "--resolution", "1", self.control], "--worldfile"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                done = S.run("--model", "affine", *args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(said, done.stderr)
                self.assertFalse(os.path.exists(self.path("o.tif")))
        done = S.run("--model", "polynomial2", "--warp", self.scan, "--worldfile", self.control)
        self.assertEqual(done.returncode, 2)
        self.assertIn("not affine", done.stderr)
        self.assertEqual(open(self.scan, "rb").read(), before)
        self.assertFalse(os.path.exists(self.path("scan.tfw")))

    def test_the_usage_of_the_form(self):
        done = S.run("--warp", self.scan, "--help")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("--warp SCAN", done.stdout)
        done = S.run("--model", "affine", "--warp", self.scan, "--bogus", self.control, "o.tif")
        self.assertEqual(done.returncode, 2)
        self.assertIn("--warp SCAN", done.stderr)

    def test_an_output_that_is_no_regular_file(self):
        folder = self.path("folder.tif")
        os.mkdir(folder)
        fifo = self.path("fifo.tif")
        os.mkfifo(fifo)
        for target in (folder, fifo):
            with self.subTest(target=os.path.basename(target)):
                done = S.run("--model", "affine", "--warp", self.scan, self.control, target,
                             timeout=60)
                self.assertEqual(done.returncode, 4, done.stderr)
                # A FIFO is refused before anything is read, as every output
                # that must seek; a folder when the warp is written.
                self.assertIn("FIFO" if target == fifo else "not written", done.stderr)
                self.assertEqual(S.leftovers(self.dir), [])
        self.assertEqual(os.listdir(folder), [])
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))

    def test_an_ending_signal_leaves_nothing_behind(self):
        # A scan large enough for the warp to tell its progress.
        width, height = 6000, 4000
        big = self.path("big.tif")
        c, r = S.pixel_centres(width, height)
        S.write_tiff(big, 128 + 100 * np.sin(c / 37.0) * np.cos(r / 23.0))
        control = self.path("big.points")
        S.write_points(control, S.crossings(S.QUADRATIC, width, height))
        for sent in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sent.name):
                out = self.path("big-out.tif")
                child = subprocess.Popen(
                    [S.BATCH, "--model", "affine", "--warp", big, "--resolution", "0.25",
                     control, out], stderr=subprocess.PIPE, text=True)
                line = child.stderr.readline()
                while line and "warped" not in line:
                    line = child.stderr.readline()
                self.assertIn("warped", line)
                child.send_signal(sent)
                child.stderr.read()
                child.stderr.close()
                self.assertEqual(child.wait(timeout=120), -sent)
                self.assertFalse(os.path.exists(out))
                self.assertEqual(S.leftovers(self.dir), [])


class WorldFiles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        values = S.draw(S.AFFINE, S.smooth_pattern)
        tiff = os.path.join(self.dir, "plain.tif")
        S.write_tiff(tiff, values)
        self.png = os.path.join(self.dir, "sheet.png")
        gdal.GetDriverByName("PNG").CreateCopy(self.png, gdal.Open(tiff))
        os.remove(tiff)
        self.points = S.crossings(S.AFFINE)
        self.control = os.path.join(self.dir, "control.points")
        S.write_points(self.control, self.points)

    def tearDown(self):
        self.tmp.cleanup()

    def assertPlacedByTheDrawnMap(self, scan):
        # GDAL reads the world file: its geotransform is the drawn map
        # (control points to 0.1 mm; the sheet spans 330 m).
        g = gdal.Open(scan).GetGeoTransform()
        a, b = S.AFFINE.a, S.AFFINE.b
        drawn = (a[(0, 0)], a[(1, 0)], a[(0, 1)], b[(0, 0)], b[(1, 0)], b[(0, 1)])
        np.testing.assert_allclose(g[0::3], drawn[0::3], atol=1e-4)
        np.testing.assert_allclose([g[1], g[2], g[4], g[5]],
                                   [drawn[1], drawn[2], drawn[4], drawn[5]], atol=1e-6)

    def test_an_affine_fit_places_the_scan(self):
        for model in ("affine", "similarity", "rigid"):
            with self.subTest(model=model):
                done = S.run("--model", model, "--warp", self.png, "--worldfile", "--crs",
                             "EPSG:2100", self.control)
                self.assertEqual(done.returncode, 0, done.stderr)
                if model == "affine":
                    self.assertPlacedByTheDrawnMap(self.png)
                with open(os.path.join(self.dir, "sheet.pgw")) as f:
                    self.assertEqual(len(f.read().split()), 6)
                with open(os.path.join(self.dir, "sheet.prj")) as f:
                    self.assertIn("GGRS_1987", f.read())
                os.remove(os.path.join(self.dir, "sheet.pgw"))
        self.assertEqual(S.leftovers(self.dir), [])

    def test_a_scan_measured_by_its_world_file_is_placed_anew(self):
        local = (5000.0, 0.25, 0.0, 8000.0, 0.0, -0.25)
        with open(os.path.join(self.dir, "sheet.pgw"), "w") as f:
            f.write("0.25\n0\n0\n-0.25\n5000.125\n7999.875\n")
        control = os.path.join(self.dir, "local.points")
        S.write_points(control, self.points, measured=lambda c, r: (
            local[0] + local[1] * c + local[2] * r, local[3] + local[4] * c + local[5] * r))
        done = S.run("--model", "affine", "--warp", self.png, "--worldfile", control)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("no .prj", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "sheet.prj")))
        self.assertPlacedByTheDrawnMap(self.png)

    def test_a_scan_georeferenced_inside_is_refused(self):
        scan = os.path.join(self.dir, "geo.tif")
        S.write_tiff(scan, np.zeros((S.HEIGHT, S.WIDTH)), geotransform=(0, 1, 0, 0, 0, -1))
        done = S.run("--model", "affine", "--warp", scan, "--worldfile", self.control)
        self.assertEqual(done.returncode, 4, done.stderr)
        self.assertIn("its own georeferencing", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "geo.tfw")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
