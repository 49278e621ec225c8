"""What whole drawings carry beyond plain geometry, through
coordconv2d-batch --transform and read back by ezdxf: multileaders, the
measurement a dimension shows, the orientation of hatch boundary loops
under a mirror, and the header's limits and insertion base.

The maps and control files are those of drawing_ezdxf.py: exact affine maps
(and one with x y terms) that the fits reproduce to about 1e-9 m near
4.2e6, so that images are checked to 1e-6 m and sizes to 1e-9.

Usage: drawing_details_ezdxf.py BATCH_COMMAND
"""

import math
import os
import sys
import tempfile

import ezdxf
from ezdxf.math import Vec2
from ezdxf.render.mleader import ConnectionSide

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawing_ezdxf as base  # noqa: E402  (the maps, control files and helpers)

from drawing_ezdxf import EXACT, FIT, MAPS, angle_close, close, linear, mapped  # noqa: E402

FAILURES = []
SIZE = 1e-9


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def det(model):
    _, _, a, b, c, d, *_ = MAPS[model]
    return a * d - b * c


def along(model, v):
    """The length of the image of the unit vector along v."""
    n = math.hypot(v[0], v[1])
    return math.hypot(*linear(model, (v[0] / n, v[1] / n)))


def jacobian(model, p):
    """The map's Jacobian at p: dX/dx, dX/dy, dY/dx, dY/dy."""
    _, _, a, b, c, d, *xy = MAPS[model]
    g, h = xy if xy else (0.0, 0.0)
    return (a + g * p[1], b + g * p[0], c + h * p[1], d + h * p[0])


def unit(v):
    n = math.hypot(v[0], v[1])
    return (v[0] / n, v[1] / n)


def transform(work, src_path, model, name):
    out_path = os.path.join(work, f"{name}-{model}.dxf")
    rc, err = base.run("--model", FIT.get(model, model), "--transform", src_path,
                       os.path.join(work, model + ".txt"), out_path)
    check(rc == 0, f"{name} {model}: exit 0 ({err})")
    return ezdxf.readfile(out_path) if rc == 0 else None


# Models whose Jacobian is the same everywhere.
LINEAR = ("similarity", "affine", "mirror")


def multileaders(work):
    doc = ezdxf.new("R2018", setup=True)
    doc.blocks.new("ΣΤΟΧΟΣ").add_circle((0, 0), 1)
    msp = doc.modelspace()
    text = msp.add_multileader_mtext("Standard")
    text.set_content("Σημείο 5", char_height=2.0)
    text.add_leader_line(ConnectionSide.left, [Vec2(0, 0), Vec2(5, 3)])
    text.add_leader_line(ConnectionSide.right, [Vec2(30, 2)])
    text.build(insert=Vec2(10, 5), rotation=15)
    block = msp.add_multileader_block("Standard")
    block.set_content(name="ΣΤΟΧΟΣ", scale=1.5)
    block.add_leader_line(ConnectionSide.left, [Vec2(40, 0), Vec2(43, 2)])
    block.build(insert=Vec2(48, 4), rotation=20)
    src_path = os.path.join(work, "mleader.dxf")
    doc.saveas(src_path)
    src = ezdxf.readfile(src_path)
    for model in MAPS:
        out = transform(work, src_path, model, "mleader")
        if out is None:
            continue
        what = f"MULTILEADER {model}"
        by_handle = {e.dxf.handle: e for e in out.modelspace()}
        theta = math.degrees(math.atan2(*reversed(linear(model, (1, 0)))))
        for e in src.modelspace().query("MULTILEADER"):
            o = by_handle.get(e.dxf.handle)
            check(o is not None and o.dxftype() == "MULTILEADER", f"{what}: kept")
            if o is None:
                continue
            sc, oc = e.context, o.context
            check(close(mapped(model, sc.base_point), oc.base_point), f"{what}: base point")
            check(close(mapped(model, sc.plane_origin), oc.plane_origin), f"{what}: plane origin")
            for sl, ol in zip(sc.leaders, oc.leaders):
                check(close(mapped(model, sl.last_leader_point), ol.last_leader_point),
                      f"{what}: landing point")
                for a, b in zip(sl.lines, ol.lines):
                    if model in LINEAR:
                        same = len(a.vertices) == len(b.vertices) and all(
                            close(mapped(model, p), q) for p, q in zip(a.vertices, b.vertices))
                    else:
                        # Bent: points inserted between them, in order.
                        kept = iter(b.vertices)
                        same = all(any(close(mapped(model, p), q) for q in kept)
                                   for p in a.vertices) and close(mapped(model, a.vertices[0]),
                                                                  b.vertices[0])
                    check(same, f"{what}: leader line vertices")
            if sc.mtext:
                check(close(mapped(model, sc.mtext.insert), oc.mtext.insert), f"{what}: text")
                check(oc.mtext.default_content == sc.mtext.default_content, f"{what}: content")
            if sc.block:
                check(close(mapped(model, sc.block.insert), oc.block.insert),
                      f"{what}: block location")
            # The sizes by the map's Jacobian at the content's base point
            # (the same everywhere but under the bilinear).
            jac = jacobian(model, sc.base_point)
            lin = lambda v: (jac[0] * v[0] + jac[1] * v[1], jac[2] * v[0] + jac[3] * v[1])
            dt = jac[0] * jac[3] - jac[1] * jac[2]
            alg = lambda v: math.hypot(*lin(unit(v)))
            s = math.sqrt(abs(dt))
            check(abs(oc.arrow_head_size - s * sc.arrow_head_size) < SIZE and
                  abs(o.dxf.arrow_head_size - s * e.dxf.arrow_head_size) < SIZE and
                  abs(oc.landing_gap_size - s * sc.landing_gap_size) < SIZE,
                  f"{what}: arrow and landing gap sizes")
            x = unit(lin((1, 0)))
            check(close(x, oc.plane_x_axis, 1e-12) and
                  close((-x[1], x[0]), oc.plane_y_axis, 1e-12), f"{what}: plane axes")
            for sl, ol in zip(sc.leaders, oc.leaders):
                d = sl.dogleg_vector
                check(close(unit(lin(d)), ol.dogleg_vector, 1e-12) and
                      abs(ol.dogleg_length - alg(d) * sl.dogleg_length) < SIZE,
                      f"{what}: landing direction and length")
            if sc.mtext:
                u = sc.mtext.text_direction
                check(close(unit(lin(u)), oc.mtext.text_direction, 1e-12),
                      f"{what}: text direction")
                # The text's height across its direction, as for an MTEXT.
                across = abs(dt) / alg(u)
                check(abs(oc.char_height - across * sc.char_height) < SIZE,
                      f"{what}: text height ({oc.char_height})")
                d = lin((math.cos(sc.mtext.rotation), math.sin(sc.mtext.rotation)))
                check(angle_close(math.degrees(oc.mtext.rotation),
                                  math.degrees(math.atan2(d[1], d[0])), 1e-9),
                      f"{what}: text rotation")
            if sc.block:
                r = sc.block.rotation
                u = (math.cos(r), math.sin(r))
                ys = dt / alg(u)  # negative under a mirror
                check(abs(oc.block.scale.x - alg(u) * sc.block.scale.x) < SIZE and
                      abs(oc.block.scale.y - ys * sc.block.scale.y) < SIZE and
                      oc.block.scale.z == sc.block.scale.z, f"{what}: block scales")
                d = lin(u)
                check(angle_close(math.degrees(oc.block.rotation),
                                  math.degrees(math.atan2(d[1], d[0])), 1e-9),
                      f"{what}: block rotation")
                # The block's matrix: the map after the source's.
                sm, om = sc.block.matrix44, oc.block.matrix44
                if model not in LINEAR:
                    continue
                for p in ((0, 0), (1, 0), (0, 1), (2, 3)):
                    q = sm.transform((p[0], p[1], 0))
                    check(close(mapped(model, q), om.transform((p[0], p[1], 0))),
                          f"{what}: block matrix")
            if model == "similarity":
                check(angle_close(math.degrees(oc.mtext.rotation if sc.mtext else
                                               oc.block.rotation),
                                  math.degrees(sc.mtext.rotation if sc.mtext else
                                               sc.block.rotation) + theta, 1e-9) and
                      abs(oc.scale - 2.0 * sc.scale) < SIZE, f"{what}: turned by the rotation")
        check(not out.audit().has_errors, f"{what}: a sound drawing")
    # The same entity under its other name.
    with open(src_path, encoding="utf-8") as f:
        text = f.read()
    other_path = os.path.join(work, "mleader-other.dxf")
    with open(other_path, "w", encoding="utf-8") as f:
        f.write(text.replace("  0\nMULTILEADER\n", "  0\nMLEADER\n"))
    other = ezdxf.readfile(other_path)
    out = transform(work, other_path, "similarity", "mleader-other")
    if out is not None:
        by_handle = {e.dxf.handle: e for e in out.modelspace()}
        for e in other.modelspace().query("MLEADER"):
            o = by_handle.get(e.dxf.handle)
            check(o is not None and o.dxftype() == "MLEADER" and
                  close(mapped("similarity", e.context.base_point), o.context.base_point),
                  "MLEADER: transformed as a MULTILEADER")
        check(len(other.modelspace().query("MLEADER")) == 2, "MLEADER: the drawing holds two")


def dimension_texts(block):
    return [e.text if e.dxftype() == "MTEXT" else e.dxf.text for e in block
            if e.dxftype() in ("MTEXT", "TEXT")]


def dimensions(work):
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    cases = []  # (handle, source points, how the image measures, decimals, separator)
    plain = msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(10, 0), dimstyle="Standard")
    plain.render()
    cases.append((plain.dimension.dxf.handle, "rotated", (0, 0), (10, 0), 0, None))
    comma = msp.add_aligned_dim(p1=(20, 0), p2=(26, 8), distance=2, dimstyle="Standard",
                                override={"dimdec": 2, "dimdsep": ord(",")})
    comma.render()
    cases.append((comma.dimension.dxf.handle, "aligned", (20, 0), (26, 8), 2, ","))
    framed = msp.add_linear_dim(base=(40, 12), p1=(40, 0), p2=(40, 7.5), angle=90,
                                text="Μ=<> m", dimstyle="Standard", override={"dimdec": 3})
    framed.render()
    cases.append((framed.dimension.dxf.handle, "vertical", (40, 0), (40, 7.5), 3, "."))
    own = msp.add_linear_dim(base=(0, 20), p1=(0, 25), p2=(10, 25), text="ΑΒ",
                             dimstyle="Standard")
    own.render()
    # One that states its measurement (group 42), as CAD programs write it.
    stated = msp.add_linear_dim(base=(60, -3), p1=(60, 0), p2=(64, 0), dimstyle="Standard",
                                override={"dimdec": 1})
    stated.render()
    stated.dimension.dxf.actual_measurement = 4.0
    cases.append((stated.dimension.dxf.handle, "rotated", (60, 0), (64, 0), 1, "."))
    # The texts of the blocks as a CAD program writes them, with the
    # decimals and the separator of their styles.
    shown = {plain: "10", comma: "\\A1;10,00", framed: "Μ=7.500 m", own: "ΑΒ", stated: "4.0"}
    for dim, text in shown.items():
        for e in doc.blocks.get(dim.dimension.dxf.geometry).query("MTEXT"):
            e.text = text
    # Lengths shown times the style's linear scale (DIMLFAC 100 in ezdxf's
    # own style), or an override's (written in the dimension's extended data).
    styled = msp.add_linear_dim(base=(80, -3), p1=(80, 0), p2=(85, 0), dimstyle="EZDXF")
    styled.render()
    cases.append((styled.dimension.dxf.handle, "rotated", (80, 0), (85, 0), 0, None, 100.0))
    overridden = msp.add_linear_dim(base=(90, -3), p1=(90, 0), p2=(92, 0), dimstyle="Standard",
                                    override={"dimlfac": 1000.0})
    overridden.render()
    cases.append((overridden.dimension.dxf.handle, "rotated", (90, 0), (92, 0), 0, None, 1000.0))
    # In the OCS of the extrusion -Z: its definition points are the world's.
    flipped = msp.add_linear_dim(base=(0, -30), p1=(0, -27), p2=(10, -27), dimstyle="Standard",
                                 dxfattribs={"extrusion": (0, 0, -1)})
    flipped.render()
    cases.append((flipped.dimension.dxf.handle, "rotated", (0, -27), (10, -27), 0, None))
    # An angle, shown in degrees, and a radius.
    angular = msp.add_angular_dim_3p(base=(105, 5), center=(100, 0), p1=(110, 0), p2=(100, 10),
                                     dimstyle="Standard")
    angular.render()
    radius = msp.add_radius_dim(center=(120, 0), radius=30, angle=30, dimstyle="Standard")
    radius.render()
    # As the style shows them: a length rounded to 0.5 (DIMRND), an angle in
    # degrees, minutes and seconds (DIMAUNIT 1).
    rounded = msp.add_linear_dim(base=(130, -3), p1=(130, 0), p2=(142.34, 0),
                                 dimstyle="Standard", override={"dimrnd": 0.5, "dimdec": 2})
    rounded.render()
    sexagesimal = msp.add_angular_dim_3p(base=(155, 5), center=(150, 0), p1=(160, 0),
                                         p2=(150, 10), dimstyle="Standard",
                                         override={"dimaunit": 1, "dimadec": 4})
    sexagesimal.render()
    for dim, text in ((rounded, "12.50"), (sexagesimal, "90°00'00\"")):
        for e in doc.blocks.get(dim.dimension.dxf.geometry).query("MTEXT"):
            e.text = text
    for dim, text in ((styled, "500"), (overridden, "2000")):
        for e in doc.blocks.get(dim.dimension.dxf.geometry).query("MTEXT"):
            e.text = text
    src_path = os.path.join(work, "dimensions.dxf")
    doc.saveas(src_path)
    src = ezdxf.readfile(src_path)
    for model in MAPS:
        out = transform(work, src_path, model, "dimensions")
        if out is None:
            continue
        what = f"DIMENSION {model}"
        by_handle = {e.dxf.handle: e for e in out.modelspace()}
        for handle, kind, p1, p2, decimals, separator, *factor in cases:
            o = by_handle[handle]
            a, b = mapped(model, p1), mapped(model, p2)
            if kind == "aligned":
                expected = math.hypot(b[0] - a[0], b[1] - a[1])
            else:
                # Along the image of the direction it measures in.
                d = unit(linear(model, (0, 1) if kind == "vertical" else (1, 0)))
                expected = abs((b[0] - a[0]) * d[0] + (b[1] - a[1]) * d[1])
            if model == "bilinear":
                # Its direction from the Jacobian at its first point, which
                # these tests do not reproduce: the measurement to 1 %.
                expected_tol = 0.01 * expected
            else:
                expected_tol = 1e-9
            shown = f"{expected * (factor[0] if factor else 1.0):.{decimals}f}"
            if separator == ",":
                shown = shown.replace(".", ",")
            texts = dimension_texts(out.blocks.get(o.dxf.geometry))
            if model != "bilinear":
                check(any(shown in t for t in texts),
                      f"{what}: {kind} shows {shown} ({texts})")
            if handle == framed.dimension.dxf.handle and model != "bilinear":
                check(any(t.endswith(f"Μ={shown} m") for t in texts),
                      f"{what}: the text around <> kept ({texts})")
            if handle == stated.dimension.dxf.handle:
                check(abs(o.dxf.actual_measurement - expected) < expected_tol,
                      f"{what}: measurement {o.dxf.actual_measurement} against {expected}")
        e, o = src.entitydb[flipped.dimension.dxf.handle], by_handle[flipped.dimension.dxf.handle]
        check(all(close(mapped(model, e.dxf.get(k)), o.dxf.get(k))
                  for k in ("defpoint", "defpoint2", "defpoint3")),
              f"{what}: the world's definition points of a dimension in the OCS of -Z")
        if model != "bilinear":
            a, b, c = (mapped(model, p) for p in ((110, 0), (100, 10), (100, 0)))
            u, v = (a[0] - c[0], a[1] - c[1]), (b[0] - c[0], b[1] - c[1])
            degrees = math.degrees(math.acos((u[0] * v[0] + u[1] * v[1]) /
                                             (math.hypot(*u) * math.hypot(*v))))
            o = by_handle[angular.dimension.dxf.handle]
            texts = dimension_texts(out.blocks.get(o.dxf.geometry))
            # ezdxf's style shows 2 decimals with trailing zeros dropped
            # (DIMADEC 2, DIMAZIN 3; DIMDEC 2, DIMZIN 8): 90° and R30 before.
            shown = f"{degrees:.2f}".rstrip("0").rstrip(".")
            check(texts == [f"{shown}°"], f"{what}: angle shows {shown}° ({texts})")
            o = by_handle[sexagesimal.dimension.dxf.handle]
            seconds = round(degrees * 3600)
            dms = f"{seconds // 3600}°{seconds // 60 % 60:02d}'{seconds % 60:02d}\""
            texts = dimension_texts(out.blocks.get(o.dxf.geometry))
            check(texts == [dms], f"{what}: angle shows {dms} ({texts})")
            a, b = mapped(model, (130, 0)), mapped(model, (142.34, 0))
            d = unit(linear(model, (1, 0)))
            length = abs((b[0] - a[0]) * d[0] + (b[1] - a[1]) * d[1])
            halves = f"{round(length / 0.5) * 0.5:.2f}"
            o = by_handle[rounded.dimension.dxf.handle]
            texts = dimension_texts(out.blocks.get(o.dxf.geometry))
            check(texts == [halves], f"{what}: {length} shows {halves} ({texts})")
            e, o = src.entitydb[radius.dimension.dxf.handle], by_handle[radius.dimension.dxf.handle]
            a, b = mapped(model, e.dxf.defpoint), mapped(model, e.dxf.defpoint4)
            r = math.hypot(a[0] - b[0], a[1] - b[1])
            texts = dimension_texts(out.blocks.get(o.dxf.geometry))
            shown = f"{r:.2f}".rstrip("0").rstrip(".")
            check(texts == [f"R{shown}"], f"{what}: radius shows R{shown} ({texts})")
        o = by_handle[own.dimension.dxf.handle]
        check(dimension_texts(out.blocks.get(o.dxf.geometry)) ==
              dimension_texts(src.blocks.get(own.dimension.dxf.geometry)),
              f"{what}: a text of its own kept")


def edge_run(edge, n=32):
    """Points of a hatch boundary edge in the order its loop runs."""
    name = type(edge).__name__
    if name == "LineEdge":
        return [tuple(edge.start), tuple(edge.end)]
    pts = base.edge_points(edge, n)
    return pts if edge.ccw else list(reversed(pts))


def signed_area(points):
    return 0.5 * sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))


def hatch_loops(work):
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    hatch = msp.add_hatch(color=3)
    # A loop of lines and arcs turning both ways, and a loop running
    # clockwise with an elliptic edge each way.
    edges = hatch.paths.add_edge_path()
    edges.add_line((0, 0), (10, 0))
    edges.add_arc((10, 5), radius=5, start_angle=-90, end_angle=90, ccw=True)
    edges.add_line((10, 10), (0, 10))
    edges.add_arc((0, 5), radius=5, start_angle=-90, end_angle=90, ccw=False)
    inner = hatch.paths.add_edge_path()
    inner.add_line((3, 3), (3, 7))
    inner.add_ellipse((5, 7), major_axis=(2, 0), ratio=0.5, start_angle=0, end_angle=180,
                      ccw=False)
    inner.add_line((7, 7), (7, 3))
    inner.add_ellipse((5, 3), major_axis=(2, 0), ratio=0.5, start_angle=180, end_angle=360,
                      ccw=False)
    # A whole circle, which keeps its full turn.
    hatch.paths.add_edge_path().add_arc((50, 50), radius=5, start_angle=0, end_angle=360)
    src_path = os.path.join(work, "loops.dxf")
    doc.saveas(src_path)
    src = ezdxf.readfile(src_path)
    sh = src.modelspace().query("HATCH")[0]
    for model in MAPS:
        out = transform(work, src_path, model, "loops")
        if out is None:
            continue
        what = f"HATCH loops {model}"
        oh = {e.dxf.handle: e for e in out.modelspace()}[sh.dxf.handle]
        for sp, op in zip(sh.paths, oh.paths):
            source = [p for e in sp.edges for p in edge_run(e)]
            image_area = signed_area([mapped(model, p) for p in source])
            if type(op).__name__ == "PolylinePath":
                # Bent into a polyline through the images, in the loop's order.
                ring = [(v[0], v[1]) for v in op.vertices]
                check(close(ring[0], mapped(model, edge_run(sp.edges[0])[0])),
                      f"{what}: polyline loop starts at the image of its start")
                check(signed_area(ring) * image_area > 0, f"{what}: polyline loop turns as "
                                                         f"the image does")
                continue
            runs = [edge_run(e) for e in op.edges]
            for k, run in enumerate(runs):
                following = runs[(k + 1) % len(runs)]
                check(close(run[-1], following[0]), f"{what}: edge {k} ends where edge "
                                                    f"{k + 1} starts ({run[-1]} {following[0]})")
            for se, oe in zip(sp.edges, op.edges):
                if close(edge_run(se)[0], edge_run(se)[-1]):
                    continue  # a whole circle or ellipse: where it starts is no matter
                check(close(mapped(model, edge_run(se)[0]), edge_run(oe)[0]) and
                      close(mapped(model, edge_run(se)[-1]), edge_run(oe)[-1]),
                      f"{what}: {type(oe).__name__} runs from the image of its start")
            check(signed_area([p for r in runs for p in r]) * image_area > 0,
                  f"{what}: the loop turns as the image does")
            if model == "mirror":
                check(signed_area(source) * image_area < 0, f"{what}: the mirror turns it")


def set_header(path, values):
    """The header variables' groups given new values in the file itself
    (ezdxf writes the limits from the layout's own)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for k in range(0, len(lines) - 1, 2):
        if lines[k].strip() == "9" and lines[k + 1] in values:
            for j, v in enumerate(values[lines[k + 1]]):
                lines[k + 3 + 2 * j] = repr(float(v))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def header(work):
    doc = ezdxf.new("R2018", setup=True)
    doc.modelspace().add_line((0, 0), (10, 10))
    src_path = os.path.join(work, "header.dxf")
    doc.saveas(src_path)
    set_header(src_path, {"$LIMMIN": (-5, -2), "$LIMMAX": (420, 297), "$INSBASE": (1, 2, 3)})
    placeholder_path = os.path.join(work, "placeholder.dxf")
    doc.saveas(placeholder_path)
    set_header(placeholder_path, {"$LIMMIN": (-1e20, -1e20)})
    for model in MAPS:
        out = transform(work, src_path, model, "header")
        if out is not None:
            what = f"header {model}"
            check(close(mapped(model, (-5, -2)), out.header["$LIMMIN"]), f"{what}: $LIMMIN")
            check(close(mapped(model, (420, 297)), out.header["$LIMMAX"]), f"{what}: $LIMMAX")
            check(close(mapped(model, (1, 2)), out.header["$INSBASE"]) and
                  out.header["$INSBASE"][2] == 3, f"{what}: $INSBASE, its z kept")
        out = transform(work, placeholder_path, model, "placeholder")
        if out is not None:
            check(tuple(out.header["$LIMMIN"]) == (-1e20, -1e20),
                  f"header {model}: a placeholder stays")


def main():
    with tempfile.TemporaryDirectory() as work:
        for model in MAPS:
            base.control_file(os.path.join(work, model + ".txt"), model)
        multileaders(work)
        dimensions(work)
        hatch_loops(work)
        header(work)
    for f in FAILURES + base.FAILURES:
        print("FAILED:", f)
    return 1 if FAILURES or base.FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
