#!/usr/bin/env python3
"""A scanned sheet for the digitizing window's benchmark: WIDTH x HEIGHT RGB
pixels (default 20000 x 14000, 280 Mpx), tiled and DEFLATE-compressed, with a
50-pixel grid, darker lines every 500 pixels and noise, so that it compresses
about as a real scan does. Written strip by strip, so that memory stays small.

    make_scan.py OUT.tif [WIDTH HEIGHT] [--overviews]
"""
import sys

import numpy as np
from osgeo import gdal


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    out = args[0]
    width = int(args[1]) if len(args) > 1 else 20000
    height = int(args[2]) if len(args) > 2 else 14000
    gdal.UseExceptions()
    driver = gdal.GetDriverByName("GTiff")
    ds = driver.Create(out, width, height, 3, gdal.GDT_Byte,
                       ["TILED=YES", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER", "NUM_THREADS=ALL_CPUS"])
    rng = np.random.default_rng(1)
    strip = 512
    columns = np.arange(width)
    for top in range(0, height, strip):
        rows = np.arange(top, min(height, top + strip))
        base = 225 + 20 * np.sin(columns[None, :] / 900.0) * np.cos(rows[:, None] / 700.0)
        ink = ((columns[None, :] % 50) < 2) | ((rows[:, None] % 50) < 2)
        heavy = ((columns[None, :] % 500) < 4) | ((rows[:, None] % 500) < 4)
        value = base - 60 * ink - 120 * heavy + rng.normal(0, 6, (len(rows), width))
        value = np.clip(value, 0, 255).astype(np.uint8)
        for band, shift in ((1, 0), (2, -8), (3, -20)):
            ds.GetRasterBand(band).WriteArray(np.clip(value.astype(np.int16) + shift, 0, 255)
                                              .astype(np.uint8), 0, top)
    if "--overviews" in sys.argv:
        gdal.SetConfigOption("COMPRESS_OVERVIEW", "DEFLATE")
        ds.BuildOverviews("AVERAGE", [2, 4, 8, 16, 32, 64])
    ds = None


if __name__ == "__main__":
    main()
