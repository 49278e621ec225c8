"""Whole DXF drawings through coordconv2d-batch --transform, read back by
ezdxf, an independent reader: handles, properties, tables, blocks and paper
space kept, views following model space, geometry the exact image under the
conformal fits and within the tolerance otherwise, a forward transformation
undone by --inverse, and refusals that leave no output.

Usage: drawing_ezdxf.py BATCH_COMMAND
"""

import math
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf.math import Vec3

BATCH = sys.argv[1]
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)


# The exact maps behind the control files, X = e + a x + b y, Y = f + c x + d y:
# the control points are the images of the measured corners, so that the fit
# is the map itself up to rounding (1e-9 of the coordinates at the most).
MAPS = {
    "similarity": (450000.0, 4200000.0, 1.6, -1.2, 1.2, 1.6),  # s = 2, 36.87 degrees
    "affine": (450000.0, 4200000.0, 1.2, 0.3, -0.2, 0.9),
    # an affine that mirrors (det < 0): arcs reverse, texts and inserts flip
    "mirror": (450000.0, 4200000.0, -1.1, 0.2, 0.3, 0.9),
    # with x y terms: X += 0.002 x y, Y -= 0.001 x y
    "bilinear": (450000.0, 4200000.0, 1.2, 0.3, -0.2, 0.9, 0.002, -0.001),
}
# The fit each map's control file is given to.
FIT = {"mirror": "affine"}
MEASURED = [(0.0, 0.0), (100.0, 0.0), (100.0, 100.0), (0.0, 100.0), (50.0, 20.0),
            (20.0, 70.0)]
# Coordinates near 4.2e6: the fit reproduces the map to about 1e-9 m; the
# images are checked to 1e-6 m (conformal: exact), the densified ones to the
# tolerance of 1 mm.
EXACT = 1e-6
TOLERANCE = 1e-3


def mapped(model, p):
    e, f, a, b, c, d, *xy = MAPS[model]
    g, h = xy if xy else (0.0, 0.0)
    return (e + a * p[0] + b * p[1] + g * p[0] * p[1], f + c * p[0] + d * p[1] + h * p[0] * p[1])


def linear(model, v):
    _, _, a, b, c, d, *_ = MAPS[model]
    return (a * v[0] + b * v[1], c * v[0] + d * v[1])


def write_control(path, title, f, measured):
    """A control file in the program's own format: the images f(p) of the
    measured points as the reference points, then the measured points."""
    lines = [title]
    for i, p in enumerate(measured, 1):
        X, Y = f(p)
        lines.append(f"{i},{X!r},{Y!r}")
    for i, p in enumerate(measured, 1):
        lines.append(f"{i},{p[0]!r},{p[1]!r}")
    lines.append("0,0,0")
    with open(path, "w") as out:
        out.write("\r\n".join(lines) + "\r\n")


def control_file(path, model):
    write_control(path, model, lambda p: mapped(model, p), MEASURED)


def mirrors(model):
    _, _, a, b, c, d, *_ = MAPS[model]
    return a * d - b * c < 0


def in_order(model, points):
    """A curve's points in the order of its image, which a mirror reverses."""
    return list(reversed(points)) if mirrors(model) else points


def close(p, q, tol=EXACT):
    return math.hypot(p[0] - q[0], p[1] - q[1]) <= tol


def angle_close(a, b, tol=1e-9):
    d = (a - b) % 360.0
    return min(d, 360.0 - d) <= tol


def make_drawing(path, version, codepage, bent=False):
    """Every entity kind; `bent`: none that a map bending lines refuses (the
    infinite XLINE and RAY, a LINE rising in z)."""
    doc = ezdxf.new(version, setup=True)
    if codepage:
        doc.encoding = codepage
    doc.appids.new("COORDTEST")
    doc.layers.add("ΟΙΚΟΠΕΔΑ", color=3, linetype="DASHED")
    msp = doc.modelspace()
    common = {"layer": "ΟΙΚΟΠΕΔΑ", "color": 5, "linetype": "DASHED", "lineweight": 35,
              "ltscale": 0.5}
    line = msp.add_line((1, 2, 3), (11, 7, 3 if bent else 4), dxfattribs=common)
    line.set_xdata("COORDTEST", [(1000, "ιδιότητα"), (1040, 2.5)])
    msp.add_point((3, 4), dxfattribs={"angle": 15.0})
    if not bent:
        msp.add_xline((1, 1), (1, 2))
        msp.add_ray((2, 1), (3, 1))
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0, 0, 0, -0.3), (10, 10, 0, 0, 0), (0, 12)],
                       format="xyseb", close=True)
    msp.add_polyline2d([(20, 0, 0, 0, 0.4), (30, 0, 0, 0, 0), (30, 8)], format="xyseb")
    msp.add_polyline3d([(0, 0, 1), (5, 5, 2), (9, 1, 3)])
    msp.add_circle((5, 5), 3)
    msp.add_arc((5, 5), 2, 30, 120)
    msp.add_arc((-5, 5), 2, 10, 100, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_ellipse((0, 0), major_axis=(4, 1), ratio=0.5, start_param=0.3, end_param=2.0)
    msp.add_ellipse((-8, 0), major_axis=(3, 1), ratio=0.6, start_param=0.5, end_param=2.5,
                    dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_open_spline([(0, 0), (3, 4), (7, 3), (9, 8)])
    msp.add_text("Οδός Ερμού", dxfattribs={"height": 2.5, "rotation": 10}).set_placement((1, 2))
    msp.add_mtext("Οικόπεδο 12", dxfattribs={"char_height": 1.5}).set_location((3, 4))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(2, 0), (3, 0), (2, 1), (3, 1)])
    msp.add_3dface([(0, 0, 0), (4, 0, 1), (4, 4, 2), (0, 4, 3)])
    msp.add_leader([(0, 0), (5, 5), (8, 5)])
    if True:
        hatch = msp.add_hatch(color=2, dxfattribs={"layer": "ΟΙΚΟΠΕΔΑ"})
        hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
        edges = hatch.paths.add_edge_path()
        edges.add_line((20, 0), (30, 0))
        edges.add_arc((30, 5), radius=5, start_angle=-90, end_angle=90, ccw=True)
        edges.add_ellipse((25, 10), major_axis=(5, 0), ratio=0.5, start_angle=0,
                          end_angle=180, ccw=True)
        edges.add_line((20, 10), (20, 0))
        hatch.set_pattern_fill("ANSI31", scale=0.5, angle=15)
        hatch.set_seed_points([(5, 5), (25, 5)])
        # A bulged boundary, which an affine image holds only within the
        # tolerance.
        bulged = msp.add_hatch(color=4)
        bulged.paths.add_polyline_path([(60, 10, 0.5), (70, 10, 0), (70, 20, 0)], is_closed=True)
        if version >= "R2004":
            gradient = msp.add_hatch()
            gradient.paths.add_polyline_path([(40, 0), (50, 0), (50, 10)], is_closed=True)
            gradient.set_gradient((255, 0, 0), (0, 0, 255), rotation=30)
    msp.add_wipeout([(60, 0), (65, 0), (65, 4), (60, 4)])
    if version >= "R2007":
        from ezdxf.math import Vec2
        from ezdxf.render.mleader import ConnectionSide
        leader = msp.add_multileader_mtext("Standard", dxfattribs={"layer": "ΟΙΚΟΠΕΔΑ"})
        leader.set_content("Φρεάτιο", char_height=1.5)
        leader.add_leader_line(ConnectionSide.left, [Vec2(85, 0), Vec2(88, 3)])
        leader.build(insert=Vec2(92, 4))
    msp.add_mline([(70, 0), (80, 0), (80, 6)])
    block = doc.blocks.new("ΣΗΜΑ")
    block.add_circle((0, 0), 0.5)
    block.add_line((-1, 0), (1, 0))
    block.add_attdef("ΚΩΔ", (0, -1), dxfattribs={"height": 0.4})
    ins = msp.add_blockref("ΣΗΜΑ", (12, 3), dxfattribs={"xscale": 1.5, "yscale": 1.5,
                                                       "rotation": 20})
    ins.add_attrib("ΚΩΔ", "Σ1", (12, 1.5), dxfattribs={"height": 0.6, "rotation": 20})
    dim = msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(10, 0))
    dim.render()
    doc.views.new("ΟΨΗ", dxfattribs={"center": (5, 5), "height": 20, "width": 30,
                                      "direction": (0, 0, 1)})
    doc.ucs.new("ΣΣ", dxfattribs={"origin": (1, 2, 0), "xaxis": (1, 0, 0), "yaxis": (0, 1, 0)})
    active = doc.viewports.get("*Active")[0]
    active.dxf.center = (5, 5)
    active.dxf.height = 30
    layout = doc.layouts.new("Πινακίδα")
    layout.add_line((0, 0), (100, 0))
    vp = layout.add_viewport(center=(100, 100), size=(200, 150), view_center_point=(5, 5),
                             view_height=30)
    vp.dxf.view_twist_angle = 10.0
    doc.saveas(path)
    return doc


def run(*args):
    r = subprocess.run([BATCH, *args], capture_output=True, text=True)
    return r.returncode, r.stderr


def world_centre(centre, target, twist):
    t = -math.radians(twist)
    return (target[0] + math.cos(t) * centre[0] - math.sin(t) * centre[1],
            target[1] + math.sin(t) * centre[0] + math.cos(t) * centre[1])


def ellipse_points(e, n=64):
    """Points of an ELLIPSE entity from its start to its end parameter."""
    c, M, r = e.dxf.center, e.dxf.major_axis, e.dxf.ratio
    sign = 1.0 if e.dxf.extrusion.z > 0 else -1.0
    m = (-M.y * r * sign, M.x * r * sign)
    t0, t1 = e.dxf.start_param, e.dxf.end_param
    if t1 <= t0:
        t1 += 2 * math.pi
    return [(c.x + math.cos(t) * M.x + math.sin(t) * m[0],
             c.y + math.cos(t) * M.y + math.sin(t) * m[1])
            for t in (t0 + (t1 - t0) * k / n for k in range(n + 1))]


def arc_points(a, n=64):
    """Points of an ARC (or CIRCLE) in world coordinates, start to end."""
    c, r = a.dxf.center, a.dxf.radius
    arc = a.dxftype() == "ARC"
    t0 = math.radians(a.dxf.start_angle if arc else 0.0)
    t1 = math.radians(a.dxf.end_angle if arc else 360.0)
    if t1 <= t0:
        t1 += 2 * math.pi
    flip = -1.0 if a.dxf.extrusion.z < 0 else 1.0
    return [(flip * (c.x + r * math.cos(t)), c.y + r * math.sin(t))
            for t in (t0 + (t1 - t0) * k / n for k in range(n + 1))]


def same_properties(src, out, what):
    for key in ("layer", "color", "linetype", "lineweight", "ltscale"):
        check(src.dxf.get(key) == out.dxf.get(key), f"{what}: {key} kept")
    check((src.xdata.data if src.xdata else None) == (out.xdata.data if out.xdata else None),
          f"{what}: xdata kept")


def file_handles(path):
    """The handles written in the file (groups 5 and 105) after its header."""
    with open(path, "rb") as f:
        lines = [l.strip() for l in f.read().split(b"\n")]
    pairs = list(zip(lines[0::2], lines[1::2]))
    start = pairs.index((b"0", b"ENDSEC"))
    return [v.decode() for c, v in pairs[start:] if c in (b"5", b"105")]


def check_kept(src_doc, out_doc, what):
    check([l.dxf.name for l in src_doc.layers] == [l.dxf.name for l in out_doc.layers],
          f"{what}: layers kept")
    check(sorted(b.name for b in src_doc.blocks) == sorted(b.name for b in out_doc.blocks),
          f"{what}: blocks kept")
    sb, ob = src_doc.blocks.get("ΣΗΜΑ"), out_doc.blocks.get("ΣΗΜΑ")
    for s, o in zip(sb, ob):
        check(s.dxf.handle == o.dxf.handle and s.dxftype() == o.dxftype(),
              f"{what}: block entity {s.dxf.handle} kept")
    check(ob.query("CIRCLE")[0].dxf.center.isclose((0, 0, 0)), f"{what}: block geometry kept")
    sl, ol = src_doc.layouts.get("Πινακίδα"), out_doc.layouts.get("Πινακίδα")
    check(ol is not None, f"{what}: layout kept")
    sline, oline = sl.query("LINE")[0], ol.query("LINE")[0]
    check(sline.dxf.handle == oline.dxf.handle and oline.dxf.end.isclose((100, 0, 0)),
          f"{what}: paper space kept")
    check(out_doc.header["$DWGCODEPAGE"] == src_doc.header["$DWGCODEPAGE"],
          f"{what}: code page kept")
    handles, out_handles = file_handles(src_doc.filename), file_handles(out_doc.filename)
    check(set(handles) <= set(out_handles), f"{what}: every handle kept")
    check(len(set(out_handles)) == len(out_handles), f"{what}: handles unique")
    # New entities (the pieces of a densified POLYLINE) get new handles,
    # below the new $HANDSEED and above every handle of the drawing.
    seed = int(out_doc.header["$HANDSEED"], 16)
    made = [int(h, 16) for h in set(out_handles) - set(handles)]
    top = max(int(h, 16) for h in handles)
    check(all(top < h < seed for h in made), f"{what}: new handles above the old, below the seed")


def check_views(src_doc, out_doc, model, what):
    """The viewport, the *Active VPORT and the VIEW show the same world."""
    s = src_doc.layouts.get("Πινακίδα").query("VIEWPORT")
    o = out_doc.layouts.get("Πινακίδα").query("VIEWPORT")
    theta = math.degrees(math.atan2(*reversed(linear(model, (1, 0)))))
    scale = math.sqrt(abs(MAPS[model][2] * MAPS[model][5] - MAPS[model][3] * MAPS[model][4]))
    for sv, ov in zip(s, o):
        if sv.dxf.get("id", 0) == 1:
            continue
        before = world_centre(sv.dxf.view_center_point, sv.dxf.view_target_point,
                              sv.dxf.view_twist_angle)
        after = world_centre(ov.dxf.view_center_point, ov.dxf.view_target_point,
                             ov.dxf.view_twist_angle)
        check(close(mapped(model, before), after), f"{what}: viewport centre follows")
        check(abs(ov.dxf.view_height - sv.dxf.view_height * scale) < 1e-9,
              f"{what}: viewport height follows")
        check(angle_close(ov.dxf.view_twist_angle, sv.dxf.view_twist_angle - theta),
              f"{what}: viewport twist follows")
    sa, oa = src_doc.viewports.get("*Active")[0], out_doc.viewports.get("*Active")[0]
    before = world_centre(sa.dxf.center, sa.dxf.target, sa.dxf.view_twist)
    after = world_centre(oa.dxf.center, oa.dxf.target, oa.dxf.view_twist)
    check(close(mapped(model, before), after), f"{what}: *Active centre follows")
    sv, ov = src_doc.views.get("ΟΨΗ"), out_doc.views.get("ΟΨΗ")
    before = world_centre(sv.dxf.center, sv.dxf.target, sv.dxf.view_twist)
    after = world_centre(ov.dxf.center, ov.dxf.target, ov.dxf.view_twist)
    check(close(mapped(model, before), after), f"{what}: VIEW follows")
    check(abs(ov.dxf.width - sv.dxf.width * scale) < 1e-9, f"{what}: VIEW width follows")
    su, ou = src_doc.ucs.get("ΣΣ"), out_doc.ucs.get("ΣΣ")
    check(close(mapped(model, su.dxf.origin), ou.dxf.origin), f"{what}: UCS origin follows")
    check(close(Vec3(linear(model, (1, 0))).normalize(), ou.dxf.xaxis, 1e-12),
          f"{what}: UCS axis follows")


def edge_points(edge, n=32):
    """Points of an arc or ellipse edge of a hatch boundary, start to end."""
    c = edge.center
    if type(edge).__name__ == "ArcEdge":
        M, m = (edge.radius, 0.0), (0.0, edge.radius)
    else:
        M = edge.major_axis
        m = (-M[1] * edge.ratio, M[0] * edge.ratio)
    t0, t1 = math.radians(edge.start_angle), math.radians(edge.end_angle)
    if t1 <= t0:
        t1 += 2 * math.pi
    return [(c[0] + math.cos(t) * M[0] + math.sin(t) * m[0],
             c[1] + math.cos(t) * M[1] + math.sin(t) * m[1])
            for t in (t0 + (t1 - t0) * k / n for k in range(n + 1))]


def check_hatch(e, o, model, what, conformal):
    """Boundaries, seeds and the pattern (conformal) or gradient follow."""
    theta = math.degrees(math.atan2(*reversed(linear(model, (1, 0)))))
    s = math.hypot(*linear(model, (1, 0)))
    check(len(e.paths) == len(o.paths), f"{what}: HATCH paths kept")
    for sp, op in zip(e.paths, o.paths):
        if type(sp).__name__ == "PolylinePath":
            if conformal or all(v[2] == 0 for v in sp.vertices):
                check(all(close(mapped(model, a), b) for a, b in zip(sp.vertices, op.vertices)),
                      f"{what}: HATCH polyline path image")
            else:
                ring = [(v[0], v[1]) for v in op.vertices] + [tuple(op.vertices[0][:2])]
                src = list(sp.vertices)
                check(all(any(close(mapped(model, a), b) for b in ring) for a in src),
                      f"{what}: bulged HATCH path vertices exact")
                curve = []
                for k, a in enumerate(src):
                    b = src[(k + 1) % len(src)]
                    pts = bulge_arc(a, b, a[2], 400) if a[2] else [a[:2], b[:2]]
                    curve += [mapped(model, q) for q in pts] if a[2] else \
                        dense_image(model, pts, 400)
                worst = max(distance_to_polyline(q, ring) for q in curve)
                check(worst <= TOLERANCE * 1.01, f"{what}: bulged HATCH path within the "
                                                 f"tolerance ({worst})")
            continue
        for se, oe in zip(sp.edges, op.edges):
            if type(se).__name__ == "LineEdge":
                check(close(mapped(model, se.start), oe.start) and
                      close(mapped(model, se.end), oe.end), f"{what}: HATCH line edge image")
            else:
                check(all(close(mapped(model, a), b) for a, b in
                          zip(in_order(model, edge_points(se)), edge_points(oe))),
                      f"{what}: HATCH {type(se).__name__} image")
    check(all(close(mapped(model, a), b) for a, b in zip(e.seeds, o.seeds)),
          f"{what}: HATCH seed points")
    if e.dxf.solid_fill == 0 and conformal:
        check(angle_close(o.dxf.pattern_angle, e.dxf.pattern_angle + theta) and
              abs(o.dxf.pattern_scale - s * e.dxf.pattern_scale) < 1e-9,
              f"{what}: HATCH pattern angle and scale")
        for a, b in zip(e.pattern.lines, o.pattern.lines):
            check(angle_close(b.angle, a.angle + theta) and
                  close(mapped(model, a.base_point), b.base_point) and
                  close(linear(model, a.offset), b.offset, 1e-9) and
                  all(abs(y - s * x) < 1e-9 for x, y in zip(a.dash_length_items,
                                                           b.dash_length_items)),
                  f"{what}: HATCH pattern line")
    if e.gradient and conformal:
        check(angle_close(math.degrees(o.gradient.rotation),
                          math.degrees(e.gradient.rotation) + theta, 1e-7) or
              angle_close(o.gradient.rotation, e.gradient.rotation + theta, 1e-7),
              f"{what}: HATCH gradient turned")


def check_conformal(src, out, model, what):
    """Every entity the exact image: positions mapped, angles + theta, lengths x s."""
    theta = math.degrees(math.atan2(*reversed(linear(model, (1, 0)))))
    s = math.hypot(*linear(model, (1, 0)))
    by_handle = {e.dxf.handle: e for e in out.modelspace()}
    for e in src.modelspace():
        h, t = e.dxf.handle, e.dxftype()
        o = by_handle.get(h)
        check(o is not None and o.dxftype() == t, f"{what}: {t} {h} kept")
        if o is None or o.dxftype() != t:
            continue
        same_properties(e, o, f"{what} {t} {h}")
        z = lambda p, q: abs(p.z - q.z) < 1e-12
        if t == "LINE":
            check(close(mapped(model, e.dxf.start), o.dxf.start) and
                  close(mapped(model, e.dxf.end), o.dxf.end) and z(e.dxf.start, o.dxf.start),
                  f"{what}: LINE image")
        elif t == "POINT":
            check(close(mapped(model, e.dxf.location), o.dxf.location) and
                  angle_close(o.dxf.angle, e.dxf.angle + theta), f"{what}: POINT image")
        elif t in ("XLINE", "RAY"):
            d = Vec3(linear(model, e.dxf.unit_vector)).normalize()
            check(close(mapped(model, e.dxf.start), o.dxf.start) and
                  close(d, o.dxf.unit_vector, 1e-12), f"{what}: {t} image")
        elif t == "LWPOLYLINE":
            sp, op = e.get_points("xyb"), o.get_points("xyb")
            check(len(sp) == len(op) and all(close(mapped(model, a), b) and a[2] == b[2]
                                              for a, b in zip(sp, op)), f"{what}: LWPOLYLINE image")
        elif t == "POLYLINE":
            sv, ov = list(e.vertices), list(o.vertices)
            check(len(sv) == len(ov) and all(
                close(mapped(model, a.dxf.location), b.dxf.location) and
                a.dxf.bulge == b.dxf.bulge and abs(a.dxf.location.z - b.dxf.location.z) < 1e-12
                for a, b in zip(sv, ov)), f"{what}: POLYLINE image")
            check([v.dxf.handle for v in sv] == [v.dxf.handle for v in ov],
                  f"{what}: POLYLINE vertex handles")
        elif t == "CIRCLE":
            check(close(mapped(model, e.dxf.center), o.dxf.center) and
                  abs(o.dxf.radius - s * e.dxf.radius) < 1e-9, f"{what}: CIRCLE image")
        elif t == "ARC":
            sp, op = arc_points(e), arc_points(o)
            check(all(close(mapped(model, a), b) for a, b in zip(sp, op)) and
                  abs(o.dxf.radius - s * e.dxf.radius) < 1e-9, f"{what}: {t} {h} image")
        elif t == "ELLIPSE":
            sp, op = ellipse_points(e), ellipse_points(o)
            check(all(close(mapped(model, a), b) for a, b in zip(sp, op)),
                  f"{what}: ELLIPSE image")
        elif t == "SPLINE":
            check(all(close(mapped(model, a), b) for a, b in
                      zip(e.control_points, o.control_points)) and
                  list(e.knots) == list(o.knots), f"{what}: SPLINE image")
        elif t == "TEXT":
            check(close(mapped(model, e.dxf.insert), o.dxf.insert) and
                  abs(o.dxf.height - s * e.dxf.height) < 1e-9 and
                  angle_close(o.dxf.rotation, e.dxf.rotation + theta) and
                  o.dxf.text == e.dxf.text, f"{what}: TEXT image")
        elif t == "MTEXT":
            check(close(mapped(model, e.dxf.insert), o.dxf.insert) and
                  abs(o.dxf.char_height - s * e.dxf.char_height) < 1e-9 and
                  angle_close(o.get_rotation(), e.get_rotation() + theta) and
                  o.text == e.text, f"{what}: MTEXT image")
        elif t == "INSERT":
            check(close(mapped(model, e.dxf.insert), o.dxf.insert) and
                  abs(o.dxf.xscale - s * e.dxf.xscale) < 1e-9 and
                  abs(o.dxf.yscale - s * e.dxf.yscale) < 1e-9 and
                  o.dxf.zscale == e.dxf.zscale and
                  angle_close(o.dxf.rotation, e.dxf.rotation + theta), f"{what}: INSERT image")
            for a, b in zip(e.attribs, o.attribs):
                check(a.dxf.handle == b.dxf.handle and close(mapped(model, a.dxf.insert),
                                                             b.dxf.insert) and
                      a.dxf.text == b.dxf.text and abs(b.dxf.height - s * a.dxf.height) < 1e-9,
                      f"{what}: ATTRIB image")
        elif t in ("SOLID", "TRACE", "3DFACE"):
            check(all(close(mapped(model, e.dxf.get(k)), o.dxf.get(k))
                      for k in ("vtx0", "vtx1", "vtx2", "vtx3")), f"{what}: {t} image")
        elif t == "LEADER":
            check(all(close(mapped(model, a), b) for a, b in zip(e.vertices, o.vertices)),
                  f"{what}: LEADER image")
        elif t == "MULTILEADER":
            sc, oc = e.context, o.context
            check(close(mapped(model, sc.base_point), oc.base_point) and
                  close(mapped(model, sc.mtext.insert), oc.mtext.insert) and
                  all(close(mapped(model, p), q) for a, b in zip(sc.leaders, oc.leaders)
                      for la, lb in zip(a.lines, b.lines) for p, q in zip(la.vertices, lb.vertices))
                  and abs(oc.char_height - s * sc.char_height) < 1e-9 and
                  abs(oc.arrow_head_size - s * sc.arrow_head_size) < 1e-9,
                  f"{what}: MULTILEADER image")
        elif t == "HATCH":
            check_hatch(e, o, model, what, conformal=True)
        elif t == "WIPEOUT":
            check(close(mapped(model, e.dxf.insert), o.dxf.insert) and
                  close(linear(model, e.dxf.u_pixel), o.dxf.u_pixel, 1e-12) and
                  close(linear(model, e.dxf.v_pixel), o.dxf.v_pixel, 1e-12), f"{what}: WIPEOUT image")
        elif t == "MLINE":
            check(all(close(mapped(model, a.location), b.location) and
                      close(Vec3(linear(model, a.line_direction)).normalize(), b.line_direction, 1e-12)
                      for a, b in zip(e.vertices, o.vertices)) and
                  abs(o.dxf.scale_factor - s * e.dxf.scale_factor) < 1e-9, f"{what}: MLINE image")
        elif t == "DIMENSION":
            check(close(mapped(model, e.dxf.defpoint), o.dxf.defpoint) and
                  close(mapped(model, e.dxf.defpoint2), o.dxf.defpoint2) and
                  close(mapped(model, e.dxf.defpoint3), o.dxf.defpoint3) and
                  angle_close(o.dxf.angle, e.dxf.angle + theta), f"{what}: DIMENSION image")
            sb, ob = src.blocks.get(e.dxf.geometry), out.blocks.get(o.dxf.geometry)
            for a, b in zip(sb.query("LINE"), ob.query("LINE")):
                check(close(mapped(model, a.dxf.start), b.dxf.start),
                      f"{what}: the dimension's block follows")


def distance_to_polyline(p, points):
    best = math.inf
    for a, b in zip(points, points[1:]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        L = dx * dx + dy * dy
        u = 0.0 if L == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / L))
        best = min(best, math.hypot(p[0] - a[0] - u * dx, p[1] - a[1] - u * dy))
    return best


def bulge_arc(a, b, bulge, n):
    """Points of the arc of a bulged segment a to b."""
    chord = math.hypot(b[0] - a[0], b[1] - a[1])
    inc = 4 * math.atan(bulge)
    r = chord / (2 * math.sin(abs(inc) / 2))
    ux, uy = (b[0] - a[0]) / chord, (b[1] - a[1]) / chord
    d = chord / 2 * (1 - bulge * bulge) / (2 * bulge)
    cx, cy = (a[0] + b[0]) / 2 - uy * d, (a[1] + b[1]) / 2 + ux * d
    a0 = math.atan2(a[1] - cy, a[0] - cx)
    return [(cx + r * math.cos(a0 + inc * k / n), cy + r * math.sin(a0 + inc * k / n))
            for k in range(n + 1)]


def check_affine(src, out, model, what):
    """Exact where DXF holds it; densified pieces within the tolerance."""
    by_handle = {e.dxf.handle: e for e in out.modelspace()}
    for e in src.modelspace():
        h, t = e.dxf.handle, e.dxftype()
        o = by_handle.get(h)
        check(o is not None, f"{what}: {t} {h} kept")
        if o is None:
            continue
        same_properties(e, o, f"{what} {t} {h}")
        if t in ("CIRCLE", "ARC"):
            check(o.dxftype() == "ELLIPSE", f"{what}: {t} becomes an ELLIPSE")
            sp, op = arc_points(e), ellipse_points(o)
            dense = ellipse_points(o, 20000)
            check(all(distance_to_polyline(mapped(model, a), dense) < 1e-6 for a in sp),
                  f"{what}: {t} {h} on its exact elliptical image")
            if t == "ARC":
                sp = in_order(model, sp)
                check(close(mapped(model, sp[0]), op[0]) and close(mapped(model, sp[-1]), op[-1]),
                      f"{what}: ARC {h} ends on the images of its ends")
        elif t == "ELLIPSE":
            sp, op = in_order(model, ellipse_points(e)), ellipse_points(o)
            check(all(distance_to_polyline(mapped(model, a), ellipse_points(o, 4096)) < 1e-6
                      for a in sp) and close(mapped(model, sp[0]), op[0]) and
                  close(mapped(model, sp[-1]), op[-1]), f"{what}: ELLIPSE exact image")
        elif t == "LINE":
            check(close(mapped(model, e.dxf.start), o.dxf.start) and
                  close(mapped(model, e.dxf.end), o.dxf.end), f"{what}: LINE image")
        elif t == "LWPOLYLINE":
            sp, op = e.get_points("xyb"), [p[:2] for p in o.get_points("xy")]
            images = [mapped(model, p) for p in sp]
            check(all(any(close(q, r) for r in op) for q in images),
                  f"{what}: LWPOLYLINE vertices exact")
            ring = op + [op[0]]
            for k, p in enumerate(sp):
                if p[2] != 0:
                    nxt = sp[(k + 1) % len(sp)]
                    arc = [mapped(model, q) for q in bulge_arc(p, nxt, p[2], 400)]
                    worst = max(distance_to_polyline(q, ring) for q in arc)
                    check(worst <= TOLERANCE, f"{what}: bulge {k} within tolerance ({worst})")
        elif t == "POLYLINE" and not e.is_3d_polyline:
            sv = [v.dxf.location for v in e.vertices]
            ov = [v.dxf.location for v in o.vertices]
            check(all(any(close(mapped(model, a), b) for b in ov) for a in sv),
                  f"{what}: POLYLINE vertices exact")
            arc = [mapped(model, q) for q in bulge_arc(sv[0], sv[1], 0.4, 400)]
            check(max(distance_to_polyline(q, ov) for q in arc) <= TOLERANCE,
                  f"{what}: POLYLINE bulge within tolerance")
        elif t == "HATCH":
            check_hatch(e, o, model, what, conformal=False)
        elif t == "INSERT":
            # The block's x axis on the image of its own, its y scale the
            # height across it (negative when the map mirrors): no shear.
            b = math.radians(e.dxf.rotation)
            along = linear(model, (math.cos(b), math.sin(b)))
            length = math.hypot(*along)
            _, _, a11, a12, a21, a22, *_ = MAPS[model]
            across = (a11 * a22 - a12 * a21) / length
            check(close(mapped(model, e.dxf.insert), o.dxf.insert) and
                  angle_close(o.dxf.rotation, math.degrees(math.atan2(along[1], along[0]))) and
                  abs(o.dxf.xscale - e.dxf.xscale * length) < 1e-9 and
                  abs(o.dxf.yscale - e.dxf.yscale * across) < 1e-9, f"{what}: INSERT frame")
            check(all(close(mapped(model, a.dxf.insert), c.dxf.insert) and
                      bool(c.dxf.get("text_generation_flag", 0) & 4) == mirrors(model)
                      for a, c in zip(e.attribs, o.attribs)), f"{what}: ATTRIB follows")
        elif t == "TEXT":
            d = linear(model, (math.cos(math.radians(10)), math.sin(math.radians(10))))
            check(close(mapped(model, e.dxf.insert), o.dxf.insert) and
                  angle_close(o.dxf.rotation, math.degrees(math.atan2(d[1], d[0]))),
                  f"{what}: TEXT along the image of its baseline")


def dense_image(model, points, n=20):
    """The image of a polyline through `points`, each piece sampled n times."""
    out = []
    for a, b in zip(points, points[1:]):
        out += [mapped(model, (a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n))
                for k in range(n)]
    return out + [mapped(model, points[-1])]


def check_bent(src, out, model, what):
    """Named vertices exact, every chord within the tolerance of the image."""
    by_handle = {e.dxf.handle: e for e in out.modelspace()}

    def follows(samples, polyline, label):
        # The image curve's samples near the polyline, and the polyline's
        # chord midpoints near the image curve.
        worst = max(distance_to_polyline(q, polyline) for q in samples)
        mids = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in zip(polyline, polyline[1:])]
        worst = max(worst, max(distance_to_polyline(m, samples) for m in mids))
        check(worst <= TOLERANCE * 1.01, f"{what}: {label} within the tolerance ({worst})")

    for e in src.modelspace():
        h, t = e.dxf.handle, e.dxftype()
        o = by_handle.get(h)
        if t in ("XLINE", "RAY"):
            continue
        check(o is not None, f"{what}: {t} {h} kept")
        if o is None:
            continue
        same_properties(e, o, f"{what} {t} {h}")
        if t == "LINE":
            ends = [e.dxf.start, e.dxf.end]
            pts = ([o.dxf.start, o.dxf.end] if o.dxftype() == "LINE"
                   else [p[:2] for p in o.get_points("xy")])
            check(close(mapped(model, ends[0]), pts[0]) and close(mapped(model, ends[1]), pts[-1]),
                  f"{what}: LINE ends exact")
            follows(dense_image(model, ends, 2000), pts, "LINE")
        elif t == "ELLIPSE":
            check(o.dxftype() == "LWPOLYLINE", f"{what}: ELLIPSE densified")
            pts = [p[:2] for p in o.get_points("xy")]
            src_pts = ellipse_points(e, 4000)
            check(close(mapped(model, src_pts[0]), pts[0]) and
                  close(mapped(model, src_pts[-1]), pts[-1]), f"{what}: ELLIPSE {h} ends exact")
            follows([mapped(model, p) for p in src_pts], pts, f"ELLIPSE {h}")
        elif t in ("CIRCLE", "ARC"):
            check(o.dxftype() == "LWPOLYLINE", f"{what}: {t} densified")
            # In the OCS of the extrusion -Z, x is the world's -x.
            flip = -1.0 if o.dxf.extrusion.z < 0 else 1.0
            pts = [(flip * p[0], p[1]) for p in o.get_points("xy")]
            if t == "CIRCLE":
                pts.append(pts[0])
            src_pts = arc_points(e, 4000)
            check(close(mapped(model, src_pts[0]), pts[0]) and
                  close(mapped(model, src_pts[-1]), pts[-1]), f"{what}: {t} ends exact")
            follows([mapped(model, p) for p in src_pts], pts, f"{t} {h}")
        elif t == "LWPOLYLINE":
            sp = e.get_points("xyb")
            pts = [p[:2] for p in o.get_points("xy")]
            check(all(any(close(mapped(model, p), q) for q in pts) for p in sp),
                  f"{what}: LWPOLYLINE vertices exact")
            curve = []
            for k, p in enumerate(sp):
                nxt = sp[(k + 1) % len(sp)]
                piece = bulge_arc(p, nxt, p[2], 400) if p[2] else dense_image(model, [p, nxt], 0) or []
                if p[2]:
                    curve += [mapped(model, q) for q in piece]
                else:
                    curve += dense_image(model, [p[:2], nxt[:2]], 400)
            follows(curve, pts + [pts[0]], "LWPOLYLINE")
        elif t == "POLYLINE" and not e.is_3d_polyline:
            sv = [v.dxf.location for v in e.vertices]
            ov = [(v.dxf.location.x, v.dxf.location.y) for v in o.vertices]
            check(all(any(close(mapped(model, a), b) for b in ov) for a in sv),
                  f"{what}: POLYLINE vertices exact")
            curve = [mapped(model, q) for q in bulge_arc(sv[0], sv[1], 0.4, 2000)]
            curve += dense_image(model, [(sv[1].x, sv[1].y), (sv[2].x, sv[2].y)], 2000)
            follows(curve, ov, "POLYLINE")
        elif t == "POLYLINE" and e.is_3d_polyline:
            # Vertices exact with their z; the z of those made between them
            # runs from one end's to the other's (here rising throughout).
            sv = [v.dxf.location for v in e.vertices]
            ov = [v.dxf.location for v in o.vertices]
            check(all(any(close(mapped(model, a), b) and a.z == b.z for b in ov) for a in sv),
                  f"{what}: 3-D POLYLINE vertices exact, z kept")
            zs = [p.z for p in ov]
            check(len(ov) > len(sv) and zs == sorted(zs) and zs[0] == 1 and zs[-1] == 3,
                  f"{what}: 3-D POLYLINE densified, z between its vertices'")
            follows(dense_image(model, [(p.x, p.y) for p in sv], 2000),
                    [(p.x, p.y) for p in ov], "3-D POLYLINE")
        elif t == "HATCH":
            check(all(close(mapped(model, a), b) for a, b in zip(e.seeds, o.seeds)),
                  f"{what}: HATCH seed points exact")
            for sp, op in zip(e.paths, o.paths):
                ring = [(v[0], v[1]) for v in op.vertices]
                ring.append(ring[0])
                if type(sp).__name__ == "PolylinePath":
                    src = list(sp.vertices)
                    named = [(v[0], v[1]) for v in src]
                    curve = []
                    for k, a in enumerate(src):
                        b = src[(k + 1) % len(src)]
                        if a[2]:
                            curve += [mapped(model, q) for q in bulge_arc(a, b, a[2], 400)]
                        else:
                            curve += dense_image(model, [a[:2], b[:2]], 400)
                else:
                    named, curve = [], []
                    for edge in sp.edges:
                        if type(edge).__name__ == "LineEdge":
                            named += [edge.start, edge.end]
                            curve += dense_image(model, [edge.start, edge.end], 400)
                        else:
                            curve += [mapped(model, q) for q in edge_points(edge, 2000)]
                check(all(any(close(mapped(model, a), b) for b in ring) for a in named),
                      f"{what}: HATCH boundary vertices exact")
                follows(curve, ring, "HATCH boundary")
        elif t in ("TEXT", "MTEXT", "INSERT"):
            check(close(mapped(model, e.dxf.insert), o.dxf.insert), f"{what}: {t} insert exact")


def main():
    with tempfile.TemporaryDirectory() as work:
        return run_all(work)


def run_all(work):
    for model in MAPS:
        control_file(os.path.join(work, model + ".txt"), model)
    for version, codepage in (("R2000", "cp1253"), ("R2018", None)):
        what = f"{version} {codepage or 'UTF-8'}"
        src_path = os.path.join(work, f"{version}.dxf")
        src = make_drawing(src_path, version, codepage)
        src = ezdxf.readfile(src_path)
        bent_path = os.path.join(work, f"{version}-bent.dxf")
        make_drawing(bent_path, version, codepage, bent=True)
        bent = ezdxf.readfile(bent_path)
        # Under a map that bends lines an XLINE has no image: refused by handle.
        rc, err = run("--model", "bilinear", "--transform", src_path,
                      os.path.join(work, "bilinear.txt"), os.path.join(work, "no.dxf"))
        xline = src.modelspace().query("XLINE")[0].dxf.handle
        check(rc == 3 and f"XLINE {xline}" in err and not os.path.exists(os.path.join(work, "no.dxf")),
              f"{what}: XLINE refused under the bilinear ({rc} {err})")
        for model in MAPS:
            if model == "bilinear":
                src_path, src, keep = bent_path, bent, (src_path, src)
            out_path = os.path.join(work, f"{version}-{model}.dxf")
            rc, err = run("--model", FIT.get(model, model), "--transform", src_path,
                          os.path.join(work, model + ".txt"), out_path)
            check(rc == 0, f"{what} {model}: exit 0 ({err})")
            if rc != 0:
                continue
            out = ezdxf.readfile(out_path)
            check_kept(src, out, f"{what} {model}")
            if model != "bilinear":
                check_views(src, out, model, f"{what} {model}")
            if model == "similarity":
                check_conformal(src, out, model, f"{what} {model}")
                back_path = os.path.join(work, f"{version}-back.dxf")
                rc, err = run("--model", FIT.get(model, model), "--transform", out_path, "--inverse",
                              os.path.join(work, model + ".txt"), back_path)
                check(rc == 0, f"{what}: --inverse exit 0 ({err})")
                if rc == 0:
                    back = ezdxf.readfile(back_path)
                    ident = {e.dxf.handle: e for e in back.modelspace()}
                    for e in src.modelspace():
                        if e.dxftype() == "LINE":
                            b = ident[e.dxf.handle]
                            check(close(e.dxf.start, b.dxf.start) and close(e.dxf.end, b.dxf.end),
                                  f"{what}: --inverse gives the drawing back")
                        if e.dxftype() == "ARC":
                            b = ident[e.dxf.handle]
                            check(all(close(p, q) for p, q in zip(arc_points(e), arc_points(b))),
                                  f"{what}: --inverse gives the arcs back")
            elif model in ("affine", "mirror"):
                check_affine(src, out, model, f"{what} {model}")
            else:
                check_bent(src, out, model, f"{what} {model}")
                src_path, src = keep

    # R12, which has no ELLIPSE or LWPOLYLINE: what must become one becomes a
    # POLYLINE, its vertices with new handles.
    r12_path = os.path.join(work, "r12.dxf")
    doc = ezdxf.new("R12")
    doc.encoding = "cp1253"
    doc.layers.add("ΟΡΙΑ", color=1)
    msp = doc.modelspace()
    msp.add_line((0, 0), (60, 40), dxfattribs={"layer": "ΟΡΙΑ", "color": 3})
    msp.add_circle((5, 5), 3, dxfattribs={"layer": "ΟΡΙΑ"})
    msp.add_arc((5, 5), 20, 30, 120)
    msp.add_polyline2d([(20, 0, 0, 0, 0.4), (30, 0, 0, 0, 0), (30, 8)], format="xyseb")
    msp.add_text("Όριο", dxfattribs={"height": 2.0}).set_placement((1, 2))
    doc.saveas(r12_path)
    src = ezdxf.readfile(r12_path)
    for model in MAPS:
        out_path = os.path.join(work, f"r12-{model}.dxf")
        rc, err = run("--model", FIT.get(model, model), "--transform", r12_path, os.path.join(work, model + ".txt"),
                      out_path)
        check(rc == 0, f"R12 {model}: exit 0 ({err})")
        if rc != 0:
            continue
        out = ezdxf.readfile(out_path)
        check(out.dxfversion == "AC1009", f"R12 {model}: stays R12")
        handles, out_handles = file_handles(r12_path), file_handles(out_path)
        check(set(handles) <= set(out_handles) and len(set(out_handles)) == len(out_handles),
              f"R12 {model}: handles kept and unique")
        by_handle = {e.dxf.handle: e for e in out.modelspace()}
        for e in src.modelspace():
            o = by_handle[e.dxf.handle]
            same_properties(e, o, f"R12 {model} {e.dxftype()}")
            if e.dxftype() in ("CIRCLE", "ARC") and model != "similarity":
                check(o.dxftype() == "POLYLINE", f"R12 {model}: {e.dxftype()} as a POLYLINE")
                pts = [(v.dxf.location.x, v.dxf.location.y) for v in o.vertices]
                if e.dxftype() == "CIRCLE":
                    pts.append(pts[0])
                curve = [mapped(model, p) for p in arc_points(e, 4000)]
                worst = max(distance_to_polyline(q, pts) for q in curve)
                check(worst <= TOLERANCE * 1.01, f"R12 {model}: {e.dxftype()} within the "
                                                 f"tolerance ({worst})")
            elif e.dxftype() == "LINE":
                pts = ([o.dxf.start, o.dxf.end] if o.dxftype() == "LINE" else
                       [v.dxf.location for v in o.vertices])
                check(close(mapped(model, e.dxf.start), pts[0]) and
                      close(mapped(model, e.dxf.end), pts[-1]), f"R12 {model}: LINE ends exact")
                if model == "bilinear":
                    curve = dense_image(model, [e.dxf.start, e.dxf.end], 2000)
                    worst = max(distance_to_polyline(q, [(p[0], p[1]) for p in pts])
                                for q in curve)
                    check(worst <= TOLERANCE * 1.01, f"R12 bilinear: LINE follows ({worst})")
        if model == "similarity":
            check_conformal(src, out, model, "R12 similarity")

    # Refusals: nothing is written.
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1))
    region = msp.new_entity("REGION", {})
    solid = msp.new_entity("3DSOLID", {})
    refused = os.path.join(work, "refused.dxf")
    doc.saveas(refused)
    out_path = os.path.join(work, "refused-out.dxf")
    rc, err = run("--model", "similarity", "--transform", refused,
                  os.path.join(work, "similarity.txt"), out_path)
    check(rc == 3, f"refusal by handle: exit 3 ({rc})")
    check(region.dxf.handle in err and solid.dxf.handle in err and "REGION" in err,
          f"refusal names the handles: {err}")
    check(not os.path.exists(out_path), "refusal: no output")
    check(not any(n.startswith("refused-out") for n in os.listdir(work)), "refusal: no part")

    doc = ezdxf.new("R2018")
    doc.modelspace().add_line((0, 0), (1, 1))
    binary = os.path.join(work, "binary.dxf")
    doc.saveas(binary, fmt="bin")
    rc, err = run("--model", "similarity", "--transform", binary,
                  os.path.join(work, "similarity.txt"), out_path)
    check(rc == 3 and "binary" in err and not os.path.exists(out_path), f"binary DXF: {rc} {err}")
    for option in (["--decimals", "4"], ["--xy-columns", "2,3"]):
        rc, err = run("--model", "similarity", *option, "--transform", src_path,
                      os.path.join(work, "similarity.txt"), out_path)
        check(rc == 2 and option[0] in err and not os.path.exists(out_path),
              f"{option[0]} with a drawing: {rc} {err}")

    # Points written as a drawing: a POINT and a labelled TEXT per point,
    # in ANSI_1253, the Greek identifiers whether the file is in UTF-8 or in
    # Windows-1253.
    ids = ["Σ1", "Α-Ω", "ΤΡΙΓ 7", "12"]
    for encoding in ("utf-8", "cp1253"):
        points = os.path.join(work, f"points-{encoding}.csv")
        with open(points, "wb") as f:
            f.write("id,x,y\r\n".encode(encoding))
            for k, i in enumerate(ids):
                f.write(f"{i},{10.5 * k},{20.25 * k}\r\n".encode(encoding))
        out_path = os.path.join(work, f"points-{encoding}.dxf")
        rc, err = run("--model", "similarity", "--transform", points,
                      os.path.join(work, "similarity.txt"), out_path)
        check(rc == 0, f"points as a drawing ({encoding}): exit 0 ({err})")
        if rc != 0:
            continue
        doc = ezdxf.readfile(out_path)
        check(doc.header["$DWGCODEPAGE"] == "ANSI_1253" and doc.dxfversion == "AC1015",
              f"points as a drawing ({encoding}): R2000, ANSI_1253")
        msp = doc.modelspace()
        pts, texts = msp.query("POINT"), msp.query("TEXT")
        check([t.dxf.text for t in texts] == ids, f"points ({encoding}): Greek labels")
        check(all(e.dxf.layer == "POINTS" for e in msp), f"points ({encoding}): on POINTS")
        check(len(pts) == len(ids) and all(
            close(mapped("similarity", (10.5 * k, 20.25 * k)), p.dxf.location)
            and close(p.dxf.location, t.dxf.insert)
            for k, (p, t) in enumerate(zip(pts, texts))), f"points ({encoding}): positions")
        check(not doc.audit().has_errors, f"points ({encoding}): a sound drawing")

    for f in FAILURES:
        print("FAILED:", f)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
