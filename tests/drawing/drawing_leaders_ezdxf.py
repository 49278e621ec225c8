"""LEADER, MULTILEADER and MLINE through coordconv2d-batch --transform under
the maps that are neither conformal nor affine (a projective, which keeps
lines straight but bends curves, and a polynomial of degree 2, which bends
lines),
read back by ezdxf: handles kept, every vertex they name on its exact
image, every straight piece (and a spline leader's curve) within the
tolerance of the image, the counts the entities state consistent, and a
sound drawing by ezdxf's audit. For an MLINE also the lines of its elements,
as its stored parameters place them, within the tolerance of the image of
the source's. Under a fit that mirrors, a multileader's text keeps the side
of its landing: the attachments name the lines of the text the mirror
brings to where they were.

Under the conformal and affine maps (a similarity, an affine with shear and
unequal scales, and one that mirrors), which DXF holds exactly: every
element line of an MLINE, as its stored parameters place it, on the image
of the source's, its corners meeting; a LEADER's hook line along the image
of its own, also when the drawing leaves it along x (no group 211); and the
drawing's box holding what its wipeouts show, not only their insertion
points.

The control points are exact images of the measured ones under the maps
below, so that the fits are the maps themselves up to rounding (about 1e-9
m near 4.2e6): named vertices are checked to 1e-6 m, the densified pieces
to the tolerance of 1 mm (1 % for the sampling of the reference).

Usage: drawing_leaders_ezdxf.py BATCH_COMMAND
"""

import math
import os
import sys
import tempfile

import ezdxf
from ezdxf.math import BSpline, Vec2, Vec3
from ezdxf.math.bspline import unconstrained_global_bspline_interpolation
from ezdxf.math.parametrize import create_t_vector
from ezdxf.render.mleader import ConnectionSide

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawing_ezdxf as base  # noqa: E402  (run, check, the mirroring affine)

check, run = base.check, base.run
EXACT, TOLERANCE = base.EXACT, base.TOLERANCE
E, F = 450000.0, 4200000.0


def projective(p):
    x, y = p[0], p[1]
    w = 1.0 + 0.002 * x + 0.001 * y
    return (E + (1.2 * x + 0.3 * y) / w, F + (-0.2 * x + 0.9 * y) / w)


def polynomial2(p):
    x, y = p[0], p[1]
    return (E + 1.2 * x + 0.3 * y + 0.001 * x * x + 0.002 * x * y - 0.0015 * y * y,
            F - 0.2 * x + 0.9 * y - 0.001 * x * x + 0.0005 * x * y + 0.001 * y * y)


BENT = {"projective": projective, "polynomial2": polynomial2}
GRID = [(x, y) for x in (-10.0, 30.0, 70.0, 110.0) for y in (-10.0, 30.0, 70.0, 110.0)]


def control_file(path, f):
    base.write_control(path, "bent", f, GRID)


def close(p, q, tol=EXACT):
    return math.hypot(p[0] - q[0], p[1] - q[1]) <= tol


distance_to_polyline = base.distance_to_polyline


def dense(points, n=200):
    """Samples of the polyline through `points`, n per segment."""
    out = [points[0]]
    for a, b in zip(points, points[1:]):
        out += [(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n)
                for k in range(1, n + 1)]
    return out


def follows(reference, polyline, label):
    """The image curve's samples and the polyline's chord midpoints within
    the tolerance of each other."""
    mids = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in zip(polyline, polyline[1:])]
    worst = max(max(distance_to_polyline(q, polyline) for q in reference),
                max(distance_to_polyline(m, reference) for m in mids))
    check(worst <= TOLERANCE * 1.01, f"{label}: within the tolerance ({worst})")


def named_in_order(f, named, polyline, label):
    """Every named vertex's image a vertex of the polyline, in order, the
    first and the last at its ends."""
    k = 0
    for p in polyline:
        if k < len(named) and close(f(named[k]), p):
            k += 1
    check(k == len(named) and close(f(named[0]), polyline[0]) and
          close(f(named[-1]), polyline[-1]), f"{label}: its vertices exact ({k} of {len(named)})")


def groups_of(path, handle):
    """The groups of the entity with `handle`, as read from the file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    pairs = [(int(lines[k]), lines[k + 1].strip()) for k in range(0, len(lines) - 1, 2)]
    for k, (code, value) in enumerate(pairs):
        if code == 5 and value == handle:
            start = max(j for j in range(k) if pairs[j][0] == 0)
            stop = next(j for j in range(k, len(pairs)) if pairs[j][0] == 0)
            return pairs[start:stop]
    return []


def interpolated(fit_points, degree):
    """The curve through fit points: chord-length parameters, averaged knots."""
    points = Vec3.list(fit_points)
    t = list(create_t_vector(points, "chord"))
    control, knots = unconstrained_global_bspline_interpolation(points, degree, t, "average")
    return BSpline(control, order=degree + 1, knots=knots)


def make_drawing(path):
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    made = {}
    made["leader"] = msp.add_leader([(0, 0), (20, 15), (45, 15)])
    made["leader"].dxf.horizontal_direction = (1, 0.25, 0)
    made["leader"].dxf.leader_offset_annotation_placement = (0.5, -0.3, 0)
    # Without a group 211 its hook line runs along x.
    made["leader without a hook"] = msp.add_leader([(10, 30), (25, 38)])
    spline = msp.add_leader([(0, 40), (15, 55), (35, 50), (50, 60)])
    spline.dxf.path_type = 1
    made["spline leader"] = spline
    text = msp.add_multileader_mtext("Standard")
    text.set_content("Σημείο 5\\PΚορυφή", char_height=2.0)
    text.add_leader_line(ConnectionSide.left, [Vec2(40, 80), Vec2(48, 88)])
    text.add_leader_line(ConnectionSide.left, [Vec2(45, 100)])
    text.add_leader_line(ConnectionSide.right, [Vec2(100, 75), Vec2(95, 85)])
    text.build(insert=Vec2(62, 92))
    ml = text.multileader
    ml.dxf.text_top_attachment_type = 9
    ml.dxf.text_bottom_attachment_type = 10
    ml.context.top_attachment = 9
    ml.context.bottom_attachment = 10
    made["multileader"] = ml
    style = doc.mline_styles.new("ΤΟΙΧΟΣ")
    style.elements.append(0.5, 1)
    style.elements.append(0.0, 3)
    style.elements.append(-0.4, 5)
    made["mline"] = msp.add_mline([(0, 20), (40, 25), (60, 5)],
                                  dxfattribs={"style_name": "ΤΟΙΧΟΣ"})
    made["closed mline"] = msp.add_mline([(60, 30), (95, 30), (95, 60), (70, 55)], close=True,
                                         dxfattribs={"style_name": "ΤΟΙΧΟΣ"})
    # Breaks, which name segments by their index or lie along them: a
    # leader line with a break keeps its vertices; so does an MLINE's
    # segment whose element has a gap (a dash of 10, a gap of 2).
    broken = msp.add_multileader_mtext("Standard")
    broken.set_content("Φρεάτιο", char_height=2.0)
    broken.add_leader_line(ConnectionSide.left, [Vec2(0, 100), Vec2(8, 104)])
    broken.build(insert=Vec2(20, 108))
    broken.multileader.context.leaders[0].lines[0].breaks = [0, Vec3(2, 101, 0), Vec3(4, 102, 0)]
    made["broken multileader"] = broken.multileader
    gap = msp.add_mline([(0, 70), (30, 75), (50, 65)], dxfattribs={"style_name": "ΤΟΙΧΟΣ"})
    first = gap.vertices[0]
    first.line_params[0] = (first.line_params[0][0], 0.0, 10.0, 2.0)
    made["mline with a gap"] = gap
    doc.saveas(path)
    return {k: e.dxf.handle for k, e in made.items()}


def check_leader(f, e, o, label, bends):
    named = [(v[0], v[1]) for v in e.vertices]
    pts = [(v[0], v[1]) for v in o.vertices]
    named_in_order(f, named, pts, label)
    check(len(pts) > len(named) or not (bends or e.dxf.path_type == 1), f"{label}: densified")
    # The hook line and the annotation's offset by the map at the last
    # vertex, where the annotation is (central differences: the maps are
    # quadratic at most, the differences exact to rounding, about 1e-5).
    last, h = named[-1], 1e-3
    dx = [(a - b) / (2 * h) for a, b in zip(f((last[0] + h, last[1])), f((last[0] - h, last[1])))]
    dy = [(a - b) / (2 * h) for a, b in zip(f((last[0], last[1] + h)), f((last[0], last[1] - h)))]
    jac = lambda v: (dx[0] * v[0] + dy[0] * v[1], dx[1] * v[0] + dy[1] * v[1])
    d, off = e.dxf.horizontal_direction, e.dxf.leader_offset_annotation_placement
    check(close(Vec3(jac(d)).normalize(), o.dxf.horizontal_direction, 1e-5) and
          close(jac(off), o.dxf.leader_offset_annotation_placement, 1e-5),
          f"{label}: hook line and offset by the map at the last vertex")
    if e.dxf.path_type == 1:
        curve = interpolated(e.vertices, 3).approximate(2000)
        follows([f(p) for p in curve], pts, label)
    else:
        follows([f(p) for p in dense(named)], pts, label)


def check_multileader(f, e, o, label, bends):
    for sl, ol in zip(e.context.leaders, o.context.leaders):
        if any(line.breaks for line in sl.lines):
            for a, b in zip(sl.lines, ol.lines):
                check(len(a.vertices) == len(b.vertices) and
                      all(close(f(p), q) for p, q in zip(a.vertices, b.vertices)) and
                      [x for x in a.breaks if isinstance(x, int)] ==
                      [x for x in b.breaks if isinstance(x, int)] and
                      all(close(f(p), q) for p, q in zip(a.breaks, b.breaks)
                          if not isinstance(p, int)), f"{label}: a line with breaks as it was")
            continue
        check(close(f(sl.last_leader_point), ol.last_leader_point), f"{label}: landing exact")
        check(len(sl.lines) == len(ol.lines), f"{label}: its lines")
        for a, b in zip(sl.lines, ol.lines):
            named = [(v.x, v.y) for v in a.vertices] + [tuple(sl.last_leader_point)[:2]]
            pts = [(v.x, v.y) for v in b.vertices] + [tuple(ol.last_leader_point)[:2]]
            named_in_order(f, named, pts, f"{label} line")
            check(len(pts) > len(named) or not bends, f"{label} line: densified")
            follows([f(p) for p in dense(named)], pts, f"{label} line")


def element_lines(m):
    """The lines of an MLINE's elements as its stored parameters place them:
    along each vertex's miter by the element's first parameter."""
    lines = []
    for k in range(len(m.vertices[0].line_params)):
        pts = [(v.location + v.miter_direction * v.line_params[k][0]) for v in m.vertices]
        pts = [(p.x, p.y) for p in pts]
        if m.is_closed:
            pts.append(pts[0])
        lines.append(pts)
    return lines


def check_mline(f, e, o, path, label, bends):
    named = [(v.location.x, v.location.y) for v in e.vertices]
    pts = [(v.location.x, v.location.y) for v in o.vertices]
    if e.is_closed:
        named.append(named[0])
        pts.append(pts[0])
    named_in_order(f, named, pts, label)
    check(len(o.vertices) > len(e.vertices) or not bends, f"{label}: densified")
    for k, v in enumerate(e.vertices):
        if len(v.line_params[0]) > 2:
            # Its segment not cut, its lengths along it scaled as its image.
            k2 = next(j for j, p in enumerate(pts) if close(f(named[k]), p))
            check(close(f(named[k + 1]), pts[k2 + 1]), f"{label}: a segment with a gap not cut")
            scale = math.dist(pts[k2], pts[k2 + 1]) / math.dist(named[k], named[k + 1])
            check(all(abs(b - scale * a) < 1e-9 for a, b in
                      zip(v.line_params[0][1:], o.vertices[k2].line_params[0][1:])),
                  f"{label}: the gap scaled as the segment")
    groups = groups_of(path, o.dxf.handle)
    stated = [int(v) for c, v in groups if c == 72]
    check(stated == [len(o.vertices)] and sum(1 for c, _ in groups if c == 11) == len(o.vertices),
          f"{label}: its count of vertices ({stated}, {len(o.vertices)})")
    check(close(f(e.dxf.start_location), o.dxf.start_location), f"{label}: start exact")
    gaps = any(len(v.line_params[0]) > 2 for v in e.vertices)
    if not gaps:
        follows([f(p) for p in dense(named)], pts, f"{label} reference line")
        for k, (a, b) in enumerate(zip(element_lines(e), element_lines(o))):
            follows([f(p) for p in dense(a)], b, f"{label} element {k}")
    # Each vertex's direction along its piece of the image.
    for k, v in enumerate(o.vertices[:-1] if not o.is_closed else o.vertices):
        w = o.vertices[(k + 1) % len(o.vertices)].location - v.location
        check(close(w.normalize(), v.line_direction, 1e-9), f"{label}: direction {k}")
    check(all(len(v.line_params) == len(e.vertices[0].line_params) for v in o.vertices),
          f"{label}: parameters for every element")


def check_bent(src, out, out_path, handles, f, what, bends):
    """`bends`: whether the map bends straight lines (a projective keeps
    them straight, and bends curves only)."""
    by_handle = {e.dxf.handle: e for e in out.modelspace()}
    ident = {e.dxf.handle: e for e in src.modelspace()}
    check(set(ident) <= set(by_handle), f"{what}: handles kept")
    for key, h in handles.items():
        e, o = ident[h], by_handle.get(h)
        label = f"{what} {key}"
        check(o is not None and o.dxftype() == e.dxftype(), f"{label}: kept, {e.dxftype()}")
        if o is None or o.dxftype() != e.dxftype():
            continue
        if e.dxftype() == "LEADER":
            check_leader(f, e, o, label, bends)
            groups = groups_of(out_path, h)
            check([int(v) for c, v in groups if c == 76] == [len(o.vertices)],
                  f"{label}: its count of vertices")
        elif e.dxftype() == "MULTILEADER":
            check_multileader(f, e, o, label, bends)
        else:
            check_mline(f, e, o, out_path, label, bends)
    auditor = out.audit()
    ours = set(handles.values())
    fixed = [x for x in auditor.fixes if x.entity is not None and x.entity.dxf.handle in ours]
    check(not auditor.has_errors and not fixed, f"{what}: a sound drawing ({fixed})")


def unit(v):
    n = math.hypot(v[0], v[1])
    return (v[0] / n, v[1] / n)


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def check_linear(src, out, src_path, out_path, handles, model):
    """Under a conformal or affine map (`model` one of base.MAPS) DXF holds
    a LEADER's and an MLINE's image exactly. LEADER: its vertices exact,
    its hook line along the image of its own (along x when it has no group
    211, which is then written), the annotation's offset the image of its.
    MLINE: at every vertex each element's point, as its stored parameters
    place it (along the miter by its first parameter), the image of the
    source's, so that every element line, the straight line between its
    points at two vertices, is the image of the source's and the corners
    meet; the direction the image's and along the piece of every element
    line that follows; the lengths along the elements (a dash and a gap)
    scaled as the map scales the segment. Exact means within 1e-6 m here:
    the fits reproduce the maps to about 1e-9 m near 4.2e6, and the
    parameters are a few metres at most, so rounding stays far below."""
    f = lambda p: base.mapped(model, p)
    A = lambda v: base.linear(model, v)
    a, b, c, d = base.MAPS[model][2:6]
    det = a * d - b * c
    by_handle = {e.dxf.handle: e for e in out.modelspace()}
    for key, h in handles.items():
        e, o = src.entitydb[h], by_handle.get(h)
        label = f"{model} {key}"
        check(o is not None and o.dxftype() == e.dxftype(), f"{label}: kept, {e.dxftype()}")
        if o is None or o.dxftype() != e.dxftype():
            continue
        if e.dxftype() == "LEADER":
            check(len(e.vertices) == len(o.vertices) and
                  all(close(f(p), q) for p, q in zip(e.vertices, o.vertices)),
                  f"{label}: its vertices exact")
            hook = e.dxf.horizontal_direction  # (1, 0, 0) when absent
            check(close(unit(A(hook)), o.dxf.horizontal_direction, 1e-9),
                  f"{label}: the hook line along the image of its own "
                  f"({o.dxf.horizontal_direction})")
            if not any(code == 211 for code, _ in groups_of(src_path, h)):
                check(any(code == 211 for code, _ in groups_of(out_path, h)),
                      f"{label}: the hook line written")
            off = e.dxf.get("leader_offset_annotation_placement", (0, 0, 0))
            check(close(A(off), o.dxf.get("leader_offset_annotation_placement", (0, 0, 0)),
                        1e-9), f"{label}: the annotation's offset mapped")
        elif e.dxftype() == "MLINE":
            check(close(f(e.dxf.start_location), o.dxf.start_location),
                  f"{label}: start exact")
            check(abs(o.dxf.scale_factor - math.sqrt(abs(det)) * e.dxf.scale_factor) < 1e-9,
                  f"{label}: its scale x sqrt|det|")
            check(len(e.vertices) == len(o.vertices) and
                  all(len(v.line_params) == len(w.line_params)
                      for v, w in zip(e.vertices, o.vertices)),
                  f"{label}: its vertices and elements")
            if len(e.vertices) != len(o.vertices):
                continue
            points = lambda v: [v.location + v.miter_direction * p[0] for p in v.line_params]
            n = len(o.vertices)
            for k, (v, w) in enumerate(zip(e.vertices, o.vertices)):
                check(close(f(v.location), w.location), f"{label}: vertex {k} exact")
                check(all(close(f(p), q) for p, q in zip(points(v), points(w))),
                      f"{label}: the elements' points at vertex {k} exact "
                      f"({[f(p) for p in points(v)]}, {points(w)})")
                check(close(unit(A(v.line_direction)), w.line_direction, 1e-9),
                      f"{label}: direction {k} the image's")
                if k + 1 < n or o.is_closed:
                    # Every element line along the direction of its segment.
                    nxt = points(o.vertices[(k + 1) % n])
                    check(all(abs(cross(unit(q2 - q1), w.line_direction)) < 1e-9
                              for q1, q2 in zip(points(w), nxt)),
                          f"{label}: the element lines from vertex {k} along its direction")
                along = v.line_direction
                stretch = math.hypot(*A(along)) / math.hypot(along.x, along.y)
                check(all(abs(y - stretch * x) < 1e-9 for p, q in
                          zip(v.line_params, w.line_params) for x, y in zip(p[1:], q[1:])),
                      f"{label}: the lengths along the elements at vertex {k} scaled as it")
    auditor = out.audit()
    ours = set(handles.values())
    fixed = [x for x in auditor.fixes if x.entity is not None and x.entity.dxf.handle in ours]
    check(not auditor.has_errors and not fixed, f"{model}: a sound drawing ({fixed})")


def make_wipeouts(path):
    """A line, and wipeouts that reach beyond it: one clipped to a polygon
    whose extreme vertices are not its frame's corners, one whose clipping
    is off (it shows its whole frame) with a small boundary inside."""
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 10))
    msp.add_wipeout([(20, 0), (40, -15), (45, 10), (25, 12)])
    off = msp.add_wipeout([(-30, 20), (-10, 20), (-10, 40), (-30, 40)])
    off.set_boundary_path([(-0.5, -0.5), (0.0, 0.0)])
    off.dxf.clipping = 0
    doc.modelspace().dxf.extmin = (0, 0, 0)
    doc.modelspace().dxf.extmax = (100, 100, 0)
    doc.saveas(path)


def check_wipeout_extents(src, out, model):
    """$EXTMIN and $EXTMAX those of the images of the line's ends and of what
    each wipeout shows: its clipping boundary, or its frame."""
    f = lambda p: base.mapped(model, p)
    points = []
    for e in src.modelspace():
        if e.dxftype() == "LINE":
            points += [e.dxf.start, e.dxf.end]
        elif e.dxf.clipping:
            points += e.boundary_path_wcs()
        else:
            o, u, v = Vec3(e.dxf.insert), Vec3(e.dxf.u_pixel), Vec3(e.dxf.v_pixel)
            w, h = e.dxf.image_size.x, e.dxf.image_size.y
            points += [o, o + u * w, o + u * w + v * h, o + v * h]
    images = [f(p) for p in points]
    low, high = out.header["$EXTMIN"], out.header["$EXTMAX"]
    want = ((min(p[0] for p in images), min(p[1] for p in images)),
            (max(p[0] for p in images), max(p[1] for p in images)))
    check(close(low, want[0]) and close(high, want[1]),
          f"{model}: the drawing's box that of the wipeouts' images ({low}, {high}, {want})")


def row(alignment):
    """An MTEXT attachment point's row: -1 at the top, 0 middle, 1 bottom."""
    return (alignment - 1) // 3 - 1


def check_mirror(src, out, handle, what):
    """Under a mirror the text turns by the map and its lines come in the
    other order across its direction: the attachments name the lines that
    now lie where the named ones did."""
    e = src.entitydb[handle]
    o = {x.dxf.handle: x for x in out.modelspace()}[handle]
    flip = {0: 4, 1: 3, 2: 2, 3: 1, 4: 0}
    sc, oc = e.context, o.context
    check(oc.left_attachment == flip[sc.left_attachment] and
          oc.right_attachment == flip[sc.right_attachment] and
          o.dxf.text_left_attachment_type == flip[e.dxf.text_left_attachment_type] and
          o.dxf.text_right_attachment_type == flip[e.dxf.text_right_attachment_type],
          f"{what}: the left and right attachments name the other line")
    check(oc.top_attachment == sc.bottom_attachment and oc.bottom_attachment == sc.top_attachment
          and o.dxf.text_top_attachment_type == e.dxf.text_bottom_attachment_type and
          o.dxf.text_bottom_attachment_type == e.dxf.text_top_attachment_type,
          f"{what}: top and bottom attachments swapped")
    check(row(oc.mtext.alignment) == -row(sc.mtext.alignment) and
          (oc.mtext.alignment - 1) % 3 == (sc.mtext.alignment - 1) % 3,
          f"{what}: the text's attachment point in the other row")
    # The text's box: the image of a point inside the source's box lies on
    # the side of the insertion point that the new attachment point says.
    m = lambda p: base.mapped("mirror", p)
    u = sc.mtext.text_direction.normalize()
    v = Vec3(-u.y, u.x, 0)
    inside = sc.mtext.insert - v * (row(sc.mtext.alignment) * sc.char_height)
    u2 = oc.mtext.text_direction.normalize()
    v2 = Vec3(-u2.y, u2.x, 0)
    image = Vec3(m(inside)) - Vec3(oc.mtext.insert.x, oc.mtext.insert.y, 0)
    check(image.dot(v2) * row(oc.mtext.alignment) < 0,
          f"{what}: the text on the side of its insertion point where the image is")
    # Each landing on the side of the text its image is on.
    for sl, ol in zip(sc.leaders, oc.leaders):
        d = Vec3(m(sl.last_leader_point)) - Vec3(oc.mtext.insert.x, oc.mtext.insert.y, 0)
        s = sl.last_leader_point - sc.mtext.insert
        check((s.dot(u) > 0) == (d.dot(u2) > 0) and
              close(ol.last_leader_point, m(sl.last_leader_point)),
              f"{what}: a landing on its side of the text")


def main():
    with tempfile.TemporaryDirectory() as work:
        for name, f in BENT.items():
            control_file(os.path.join(work, name + ".txt"), f)
        for model in ("similarity", "affine", "mirror"):
            base.control_file(os.path.join(work, model + ".txt"), model)
        src_path = os.path.join(work, "leaders.dxf")
        handles = make_drawing(src_path)
        src = ezdxf.readfile(src_path)
        wipeouts_path = os.path.join(work, "wipeouts.dxf")
        make_wipeouts(wipeouts_path)
        wipeouts = ezdxf.readfile(wipeouts_path)
        linear = {k: h for k, h in handles.items() if "multileader" not in k}
        for model in ("similarity", "affine", "mirror"):
            out_path = os.path.join(work, f"linear-{model}.dxf")
            rc, err = run("--model", base.FIT.get(model, model), "--transform", src_path,
                          os.path.join(work, model + ".txt"), out_path)
            check(rc == 0, f"{model}: exit 0 ({err})")
            if rc == 0:
                check_linear(src, ezdxf.readfile(out_path), src_path, out_path, linear, model)
            out_path = os.path.join(work, f"wipeouts-{model}.dxf")
            rc, err = run("--model", base.FIT.get(model, model), "--transform", wipeouts_path,
                          os.path.join(work, model + ".txt"), out_path)
            check(rc == 0, f"{model} wipeouts: exit 0 ({err})")
            if rc == 0:
                check_wipeout_extents(wipeouts, ezdxf.readfile(out_path), model)
        for name, f in BENT.items():
            what = f"{name}"
            out_path = os.path.join(work, f"leaders-{name}.dxf")
            rc, err = run("--model", name, "--transform", src_path,
                          os.path.join(work, name + ".txt"), out_path)
            check(rc == 0, f"{what}: exit 0 ({err})")
            if rc == 0:
                check_bent(src, ezdxf.readfile(out_path), out_path, handles, f, what,
                           name != "projective")
        out_path = os.path.join(work, "leaders-mirror.dxf")
        rc, err = run("--model", "affine", "--transform", src_path,
                      os.path.join(work, "mirror.txt"), out_path)
        check(rc == 0, f"mirror: exit 0 ({err})")
        if rc == 0:
            check_mirror(src, ezdxf.readfile(out_path), handles["multileader"], "mirror")
        # An affine that keeps orientation leaves the attachments as they were.
        out_path = os.path.join(work, "leaders-affine.dxf")
        rc, err = run("--model", "affine", "--transform", src_path,
                      os.path.join(work, "affine.txt"), out_path)
        check(rc == 0, f"affine: exit 0 ({err})")
        if rc == 0:
            e = src.entitydb[handles["multileader"]]
            o = {x.dxf.handle: x for x in ezdxf.readfile(out_path).modelspace()}[e.dxf.handle]
            check((o.context.left_attachment, o.context.right_attachment, o.context.mtext.alignment,
                   o.dxf.text_top_attachment_type) ==
                  (e.context.left_attachment, e.context.right_attachment, e.context.mtext.alignment,
                   e.dxf.text_top_attachment_type), "affine: the attachments kept")
    for f in base.FAILURES:
        print("FAILED:", f)
    return 1 if base.FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
