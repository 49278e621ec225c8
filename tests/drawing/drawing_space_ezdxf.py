"""Curves in space through coordconv2d-batch --transform, read back by ezdxf:
entities in a tilted plane, and a LINE or SPLINE that rises in z, become a
3-D POLYLINE that keeps the entity's handle (a 2-D POLYLINE's vertices
theirs), layer, look and extended data,
x and y of every point mapped and z kept, within the tolerance in space;
under a map that bends lines, a SPLINE given by fit points only follows the
curve through them, and so do a HATCH's spline edges. An entity that has
no image in a tilted plane is refused by handle, with no output.

Usage: drawing_space_ezdxf.py BATCH_COMMAND
"""

import math
import os
import sys
import tempfile

import ezdxf
import numpy
from ezdxf.math import BSpline, Vec3
from ezdxf.math.bspline import unconstrained_global_bspline_interpolation
from ezdxf.math.parametrize import create_t_vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawing_ezdxf as base  # noqa: E402  (the maps, the control files, run, check)

check, mapped, run = base.check, base.mapped, base.run
# The fit reproduces the map to about 1e-9 m at 4.2e6 (drawing_ezdxf.py):
# named vertices to 1e-6 m; the densified curves to the tolerance of 1 mm,
# with 1 % for the sampling of the reference.
EXACT, TOLERANCE = base.EXACT, base.TOLERANCE
COMMON = {"layer": "ΟΙΚΟΠΕΔΑ", "color": 5, "linetype": "DASHED", "lineweight": 35,
          "ltscale": 0.5}


def image(model, p):
    X, Y = mapped(model, (p[0], p[1]))
    return (X, Y, p[2])


def distances_to_polyline(points, polyline):
    """Each point's distance to the polyline, in space."""
    p = numpy.asarray(points, dtype=float).reshape(-1, 3)
    a = numpy.asarray(polyline[:-1], dtype=float)
    ab = numpy.asarray(polyline[1:], dtype=float) - a
    ll = numpy.maximum((ab * ab).sum(axis=1), 1e-300)
    out = numpy.empty(len(p))
    for k in range(0, len(p), 256):
        ap = p[k:k + 256, None, :] - a[None, :, :]
        t = numpy.clip((ap * ab[None]).sum(axis=2) / ll[None], 0.0, 1.0)
        d = ap - t[:, :, None] * ab[None]
        out[k:k + 256] = numpy.sqrt((d * d).sum(axis=2)).min(axis=1)
    return out


def follows(reference, polyline, label):
    """The image curve (dense samples) and the polyline within the
    tolerance of each other, both ways."""
    mids = [[(a[k] + b[k]) / 2 for k in range(3)] for a, b in zip(polyline, polyline[1:])]
    worst = max(distances_to_polyline(reference, polyline).max(),
                distances_to_polyline(mids, reference).max())
    check(worst <= TOLERANCE * 1.01, f"{label}: within the tolerance ({worst})")


def named(points, polyline, label):
    """Every named point's image a vertex of the polyline."""
    check(all(any(math.dist(p, v) <= EXACT for v in polyline) for p in points),
          f"{label}: named points exact")


def vertices_of(o):
    return [tuple(v.dxf.location) for v in o.vertices]


def handles_in(path):
    """The file's handles (R12's DIMSTYLE has a group 5 of its own, a
    block's name, left out)."""
    return [h for h in base.file_handles(path) if h and all(ch in "0123456789ABCDEF" for ch in h)]


def make_drawing(path, version):
    doc = ezdxf.new(version, setup=True)
    doc.encoding = "cp1253"
    doc.appids.new("COORDTEST")
    doc.layers.add("ΟΙΚΟΠΕΔΑ", color=3, linetype="DASHED")
    msp = doc.modelspace()
    made = {}
    # In tilted planes: a circle, an arc, a bulged closed polyline, an
    # ellipse (its major axis across the extrusion).
    made["circle"] = msp.add_circle((10, 20, 3), 15, dxfattribs={**COMMON, "extrusion": (0, 1, 1)})
    made["circle"].set_xdata("COORDTEST", [(1000, "κλίση"), (1040, 2.5)])
    made["arc"] = msp.add_arc((5, 5, 0), 20, 30, 250,
                              dxfattribs={**COMMON, "extrusion": (1, 0, 2)})
    if version != "R12":
        made["lwpolyline"] = msp.add_lwpolyline(
            [(0, 0, 0, 0, 0.5), (30, 0, 0, 0, -0.3), (30, 30, 0, 0, 0), (0, 35, 0, 0, 0)],
            format="xyseb", close=True,
            dxfattribs={**COMMON, "extrusion": (0.3, 0.4, 0.8), "elevation": 4.0})
        made["ellipse"] = msp.add_ellipse((20, 10, 5), major_axis=(0, 10, 10), ratio=0.4,
                                          start_param=0.2, end_param=4.0,
                                          dxfattribs={**COMMON, "extrusion": (0, -1, 1)})
    made["polyline2d"] = msp.add_polyline2d(
        [(0, 0, 0, 0, 0.4), (25, 0, 0, 0, 0), (25, 20, 0, 0, -0.7), (0, 25, 0, 0, 0)],
        format="xyseb", close=True,
        dxfattribs={**COMMON, "extrusion": (0.5, -0.2, 1.0), "elevation": (0, 0, 6.0)})
    # Rising: a line, a spline by control points, splines by fit points.
    made["line"] = msp.add_line((0, 0, 3), (90, 60, 9), dxfattribs=COMMON)
    if version != "R12":
        made["spline"] = msp.add_open_spline([(0, 0, 0), (30, 40, 2), (70, 30, 5), (90, 80, 1)],
                                             dxfattribs=COMMON)
        made["fit"] = msp.add_spline([(0, 0), (20, 35), (50, 30), (70, 60), (95, 50)],
                                     dxfattribs=COMMON)
        made["fit3d"] = msp.add_spline([(0, 0, 1), (25, 30, 4), (60, 20, 2), (90, 70, 7)],
                                       dxfattribs=COMMON)
        hatch = msp.add_hatch(color=2, dxfattribs={"layer": "ΟΙΚΟΠΕΔΑ"})
        edges = hatch.paths.add_edge_path()
        edges.add_spline(control_points=[(0, 0), (30, -20), (60, 20), (90, 0)], degree=3)
        edges.add_line((90, 0), (90, 50))
        edges.add_spline(fit_points=[(90, 50), (70, 70), (45, 55), (20, 75), (0, 50)], degree=3)
        edges.add_line((0, 50), (0, 0))
        made["hatch"] = hatch
    doc.saveas(path)
    return {k: e.dxf.handle for k, e in made.items()}


def interpolated(fit_points, degree):
    """The curve through fit points: chord-length parameters, averaged knots
    (Piegl and Tiller's global interpolation, as ezdxf computes it)."""
    points = Vec3.list(fit_points)
    t = list(create_t_vector(points, "chord"))
    control, knots = unconstrained_global_bspline_interpolation(points, degree, t, "average")
    return BSpline(control, order=degree + 1, knots=knots)


def arc_reference(ocs, centre, r, a0, a1, n):
    """An arc of the OCS in the world, through ezdxf's own OCS."""
    while a1 <= a0:
        a1 += 360.0
    return [ocs.to_wcs((centre[0] + r * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
                        centre[1] + r * math.sin(math.radians(a0 + (a1 - a0) * k / n)),
                        centre[2])) for k in range(n + 1)]


def space_reference(e, n=4000):
    """The source curve's points in the world, densely (analytic: ezdxf's
    paths stand for arcs by Bezier curves, a few mm off at these radii)."""
    t = e.dxftype()
    if t == "SPLINE" and e.control_point_count() == 0:
        return list(interpolated(e.fit_points, e.dxf.degree).approximate(n))
    if t == "SPLINE":
        return list(e.construction_tool().approximate(n))
    if t == "LINE":
        return [e.dxf.start + (e.dxf.end - e.dxf.start) * (k / n) for k in range(n + 1)]
    if t == "CIRCLE":
        return arc_reference(e.ocs(), e.dxf.center, e.dxf.radius, 0.0, 360.0, n)
    if t == "ARC":
        return arc_reference(e.ocs(), e.dxf.center, e.dxf.radius, e.dxf.start_angle,
                             e.dxf.end_angle, n)
    if t == "ELLIPSE":
        tool = e.construction_tool()
        a0, a1 = e.dxf.start_param, e.dxf.end_param
        return list(tool.vertices([a0 + (a1 - a0) * k / n for k in range(n + 1)]))
    # LWPOLYLINE, POLYLINE: its lines and arcs, in its OCS
    out = []
    for piece in e.virtual_entities():
        if piece.dxftype() == "LINE":
            out += [piece.dxf.start + (piece.dxf.end - piece.dxf.start) * (k / 200)
                    for k in range(201)]
        else:
            out += arc_reference(piece.ocs(), piece.dxf.center, piece.dxf.radius,
                                 piece.dxf.start_angle, piece.dxf.end_angle, n)
    return out


def check_space(src, out, handles, model, what):
    by_handle = {e.dxf.handle: e for e in out.modelspace()}
    ident = {e.dxf.handle: e for e in src.modelspace()}
    for key, h in handles.items():
        if key == "hatch":
            continue
        e, o = ident[h], by_handle.get(h)
        label = f"{what} {key} {h}"
        check(o is not None, f"{label}: kept by its handle")
        if o is None:
            continue
        rises = key in ("line", "spline", "fit3d")
        if key == "fit" or (rises and model != "bilinear"):
            # Flat, or a straight image: what it was (a fit-point spline
            # under the bilinear: a LWPOLYLINE through the curve).
            if key == "fit" and model == "bilinear":
                check(o.dxftype() == "LWPOLYLINE", f"{label}: a LWPOLYLINE ({o.dxftype()})")
                pts = [(p[0], p[1], 0.0) for p in o.get_points("xy")]
                ref = [image(model, p) for p in space_reference(e)]
                follows(ref, pts, label)
                named([image(model, p) for p in e.fit_points], pts, label)
            base.same_properties(e, o, label)
            continue
        check(o.dxftype() == "POLYLINE" and o.is_3d_polyline,
              f"{label}: a 3-D POLYLINE ({o.dxftype()})")
        if o.dxftype() != "POLYLINE":
            continue
        base.same_properties(e, o, label)
        if key == "circle":
            check(o.get_xdata("COORDTEST") == e.get_xdata("COORDTEST"), f"{label}: xdata kept")
        check(o.is_closed == (key in ("circle", "lwpolyline", "polyline2d")),
              f"{label}: closed as it was")
        pts = vertices_of(o)
        if o.is_closed:
            pts.append(pts[0])
        follows([image(model, p) for p in space_reference(e)], pts, label)
        if key == "lwpolyline":
            ocs = e.ocs()
            named([image(model, ocs.to_wcs((x, y, e.dxf.elevation)))
                   for x, y in e.get_points("xy")], pts, label)
        if key == "polyline2d":
            ocs, z = e.ocs(), e.dxf.elevation.z
            named([image(model, ocs.to_wcs((v.dxf.location.x, v.dxf.location.y, z)))
                   for v in e.vertices], pts, label)
            kept = {v.dxf.handle for v in e.vertices}
            check(kept <= {v.dxf.handle for v in o.vertices}, f"{label}: vertices keep handles")
        if key in ("line", "spline"):
            ends = ([e.dxf.start, e.dxf.end] if key == "line"
                    else [e.control_points[0], e.control_points[-1]])
            check(math.dist(image(model, ends[0]), pts[0]) <= EXACT and
                  math.dist(image(model, ends[1]), pts[-1]) <= EXACT, f"{label}: ends exact")
        if key == "fit3d":
            named([image(model, p) for p in e.fit_points], pts, label)
    if "hatch" in handles and model == "bilinear":
        e, o = ident[handles["hatch"]], by_handle.get(handles["hatch"])
        check(o is not None and o.dxftype() == "HATCH", f"{what}: HATCH kept")
        if o is not None:
            ring = [(v[0], v[1], 0.0) for v in o.paths[0].vertices]
            ring.append(ring[0])
            ref = []
            for edge in e.paths[0].edges:
                if edge.type.name == "SPLINE" and edge.control_points:
                    curve = BSpline(edge.control_points, order=edge.degree + 1,
                                    knots=edge.knot_values)
                elif edge.type.name == "SPLINE":
                    curve = interpolated(edge.fit_points, edge.degree)
                else:
                    curve = None
                pts = (list(curve.approximate(2000)) if curve else
                       [edge.start + (edge.end - edge.start) * (k / 2000) for k in range(2001)])
                ref += [image(model, (p[0], p[1], 0.0)) for p in pts]
            follows(ref, ring, f"{what}: HATCH spline edges")


def main():
    with tempfile.TemporaryDirectory() as work:
        for model in ("similarity", "affine", "bilinear"):
            base.control_file(os.path.join(work, model + ".txt"), model)
        for version in ("R2018", "R12"):
            src_path = os.path.join(work, f"space-{version}.dxf")
            handles = make_drawing(src_path, version)
            src = ezdxf.readfile(src_path)
            for model in ("similarity", "affine", "bilinear"):
                what = f"{version} {model}"
                out_path = os.path.join(work, f"space-{version}-{model}.dxf")
                rc, err = run("--model", model, "--transform", src_path,
                              os.path.join(work, model + ".txt"), out_path)
                check(rc == 0, f"{what}: exit 0 ({err})")
                if rc != 0:
                    continue
                out = ezdxf.readfile(out_path)
                all_handles = handles_in(out_path)
                check(set(handles_in(src_path)) <= set(all_handles) and
                      len(set(all_handles)) == len(all_handles), f"{what}: handles kept, unique")
                seed = int(out.header["$HANDSEED"], 16)
                check(all(int(h, 16) < seed for h in all_handles), f"{what}: $HANDSEED past them")
                check(not out.audit().has_errors, f"{what}: a sound drawing")
                check_space(src, out, handles, model, what)

        # A text in a tilted plane has no image there: refused by its handle.
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        msp.add_line((0, 0), (1, 1))
        text = msp.add_text("Κεκλιμένο", dxfattribs={"extrusion": (0, 1, 1)})
        refused = os.path.join(work, "tilted-text.dxf")
        doc.saveas(refused)
        out_path = os.path.join(work, "tilted-text-out.dxf")
        rc, err = run("--model", "similarity", "--transform", refused,
                      os.path.join(work, "similarity.txt"), out_path)
        check(rc == 3 and f"TEXT {text.dxf.handle}" in err and not os.path.exists(out_path),
              f"a tilted TEXT refused by its handle ({rc} {err})")
    for f in base.FAILURES:
        print("FAILED:", f)
    return 1 if base.FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
