"""Synthetic scanned maps for the warp tests.

A sheet is drawn through a known map G from the scan's pixel coordinates
(column, row; (0, 0) the upper-left corner of the upper-left pixel) to the
reference system: every pixel takes the value of a pattern defined in the
reference system at the image of its centre. The control points are the
crossings of the reference grid, located on the scan by inverting G.
"""

import os
import subprocess

import numpy as np
from osgeo import gdal

gdal.UseExceptions()

BATCH = os.environ.get("COORDCONV_BATCH", "coordconv2d-batch")


class KnownMap:
    """X = sum a_ij c^i r^j, Y = sum b_ij c^i r^j, in column and row."""

    def __init__(self, a, b):
        self.a = a  # {(i, j): coefficient}
        self.b = b

    def __call__(self, c, r):
        X = sum(v * c**i * r**j for (i, j), v in self.a.items())
        Y = sum(v * c**i * r**j for (i, j), v in self.b.items())
        return X, Y

    def jacobian(self, c, r):
        def d(coef, wrt):
            out = 0.0
            for (i, j), v in coef.items():
                if wrt == 0 and i > 0:
                    out = out + v * i * c ** (i - 1) * r**j
                if wrt == 1 and j > 0:
                    out = out + v * j * c**i * r ** (j - 1)
            return out

        return d(self.a, 0), d(self.a, 1), d(self.b, 0), d(self.b, 1)

    def inverse(self, X, Y, c0, r0):
        """The pixel position of (X, Y) by Newton's method from (c0, r0)."""
        c = np.full_like(np.asarray(X, dtype=float), c0)
        r = np.full_like(np.asarray(Y, dtype=float), r0)
        for _ in range(50):
            fx, fy = self(c, r)
            a, b, cc, d = self.jacobian(c, r)
            det = a * d - b * cc
            ex, ey = X - fx, Y - fy
            c = c + (d * ex - b * ey) / det
            r = r + (-cc * ex + a * ey) / det
        return c, r


# A sheet of 640 x 480 pixels of about half a metre, slightly rotated and
# bent by second-degree terms: the kind of distortion of an old paper sheet.
QUADRATIC = KnownMap(
    {(0, 0): 400100.0, (1, 0): 0.5, (0, 1): 0.012, (2, 0): 4e-5, (1, 1): 2e-5},
    {(0, 0): 4500300.0, (1, 0): 0.01, (0, 1): -0.5, (0, 2): 3e-5, (1, 1): -1.5e-5},
)
# The same sheet without the bending: what a world file can hold.
AFFINE = KnownMap(
    {(0, 0): 400100.0, (1, 0): 0.5, (0, 1): 0.012},
    {(0, 0): 4500300.0, (1, 0): 0.01, (0, 1): -0.5},
)
WIDTH, HEIGHT = 640, 480
GRID = 50.0


def pixel_centres(width, height):
    c, r = np.meshgrid(np.arange(width) + 0.5, np.arange(height) + 0.5)
    return c, r


def smooth_pattern(X, Y):
    """Slow waves of about 60 scan pixels, values 30 to 230."""
    return 130.0 + 100.0 * np.sin(2 * np.pi * X / 31.0) * np.cos(2 * np.pi * Y / 27.0)


def grid_pattern(X, Y, width=0.75):
    """Dark lines of Gaussian profile (sigma `width` metres) on the multiples of GRID."""
    dx = X - GRID * np.round(X / GRID)
    dy = Y - GRID * np.round(Y / GRID)
    ink = np.maximum(np.exp(-0.5 * (dx / width) ** 2), np.exp(-0.5 * (dy / width) ** 2))
    return 250.0 - 220.0 * ink


def draw(known, pattern, width=WIDTH, height=HEIGHT):
    c, r = pixel_centres(width, height)
    X, Y = known(c, r)
    return pattern(X, Y)


def write_tiff(path, values, geotransform=None, gcps=None, palette=None, options=None):
    """A one-band byte GeoTIFF of `values` (rounded), as a scanner gives it."""
    height, width = values.shape
    ds = gdal.GetDriverByName("GTiff").Create(
        path, width, height, 1, gdal.GDT_Byte, options or ["TILED=YES", "COMPRESS=DEFLATE"]
    )
    if geotransform is not None:
        ds.SetGeoTransform(geotransform)
    if gcps is not None:
        ds.SetGCPs(gcps, "")
    band = ds.GetRasterBand(1)
    if palette is not None:
        table = gdal.ColorTable()
        for k, rgba in enumerate(palette):
            table.SetColorEntry(k, rgba)
        band.SetRasterColorTable(table)
    band.WriteArray(np.clip(np.round(values), 0, 255).astype(np.uint8))
    ds = None


def crossings(known, width=WIDTH, height=HEIGHT, margin=20.0):
    """The grid crossings on the sheet: (X, Y, column, row), row-major."""
    corners = [known(c, r) for c in (0, width) for r in (0, height)]
    xs = [p[0] for p in corners]
    ys = [p[1] for p in corners]
    out = []
    for X in np.arange(np.ceil(min(xs) / GRID), np.floor(max(xs) / GRID) + 1) * GRID:
        for Y in np.arange(np.ceil(min(ys) / GRID), np.floor(max(ys) / GRID) + 1) * GRID:
            c, r = known.inverse(np.array(X), np.array(Y), width / 2, height / 2)
            c, r = float(c), float(r)
            if margin <= c <= width - margin and margin <= r <= height - margin:
                out.append((X, Y, c, r))
    return out


def pixel_rule(c, r):
    """The measured system of a scan without a geotransform."""
    return c, -r


def write_points(path, points, measured=pixel_rule, crs=None):
    """The crossings as a georeferencer's .points file."""
    with open(path, "w") as f:
        if crs:
            f.write("#CRS: %s\n" % crs)
        f.write("mapX,mapY,sourceX,sourceY,enable\n")
        for X, Y, c, r in points:
            x, y = measured(c, r)
            f.write("%.4f,%.4f,%.6f,%.6f,1\n" % (X, Y, x, y))


def run(*args, **kwargs):
    return subprocess.run([BATCH, *args], capture_output=True, text=True, **kwargs)


def inverse_points(model, control, reference_points, tmp):
    """The measured coordinates of reference points through the program's
    own inverse of the fit (--transform --inverse)."""
    pts = os.path.join(tmp, "reference.txt")
    out = os.path.join(tmp, "measured.txt")
    np.savetxt(pts, reference_points, fmt="%.6f")
    done = run("--model", model, "--transform", pts, "--inverse", "--decimals", "9", control, out)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return np.loadtxt(out, ndmin=2)


def bilinear_sample(values, c, r):
    """The raster sampled at pixel positions, centres at half-integers."""
    u = np.asarray(c) - 0.5
    v = np.asarray(r) - 0.5
    i0 = np.floor(u).astype(int)
    j0 = np.floor(v).astype(int)
    fu = u - i0
    fv = v - j0
    h, w = values.shape
    i0c = np.clip(i0, 0, w - 1)
    i1c = np.clip(i0 + 1, 0, w - 1)
    j0c = np.clip(j0, 0, h - 1)
    j1c = np.clip(j0 + 1, 0, h - 1)
    top = values[j0c, i0c] * (1 - fu) + values[j0c, i1c] * fu
    bottom = values[j1c, i0c] * (1 - fu) + values[j1c, i1c] * fu
    return top * (1 - fv) + bottom * fv


def read(path):
    ds = gdal.Open(path)
    bands = [ds.GetRasterBand(k + 1).ReadAsArray().astype(float) for k in range(ds.RasterCount)]
    return ds, bands


def leftovers(folder):
    """Temporary files or folders the writers may have left."""
    return [n for n in os.listdir(folder) if n.startswith(".")]
