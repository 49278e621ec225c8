"""Filled faces and wipeouts through coordconv2d-batch --transform under the
maps that bend straight lines (projective, polynomial2), read back by ezdxf.

A SOLID, TRACE or 3DFACE becomes pieces of its type that keep its
properties and extended data, the first its handle, the others new ones;
the pieces meet corner to corner (every edge inside is shared by two
pieces), every corner lands on its image, every outer edge follows the
image of its edge within the tolerance, and together they cover the image
(their areas add up to its area). A 3DFACE's edges inside are invisible,
its outer ones as they were. A WIPEOUT's boundary (by ezdxf's own reading
of its frame and pixels) runs through the images of its corners and
follows the image of its edges. Under the affine fit each stays one entity
with its corners on their images. A face that would need too many pieces is
refused by its handle.

The maps are exact: the control points are the images of the measured ones,
so that the fit is the map up to rounding, about 1e-9 m at 4.2e6. Corners
are checked to 1e-6 m (a thousand times that), z to 1e-9, the edges to the
tolerance of 1 mm with 1 % for the sampling of the reference.

Usage: drawing_faces_ezdxf.py BATCH_COMMAND
"""

import math
import os
import sys
import tempfile

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawing_ezdxf as base  # noqa: E402  (run, check, handles, properties)

check = base.check
EXACT, TOLERANCE = base.EXACT, base.TOLERANCE
E0, N0 = 450000.0, 4200000.0


def projective(p):
    """A strong perspective: w runs from about 0.9 to 1.15 over the sheet."""
    x, y = p[0], p[1]
    w = 1.0 + 1.5e-3 * x - 1.0e-3 * y
    return (E0 + (1.2 * x + 0.3 * y) / w, N0 + (-0.2 * x + 0.9 * y) / w)


def polynomial2(p):
    x, y = p[0], p[1]
    return (E0 + 1.2 * x + 0.3 * y + 2e-4 * x * x - 1e-4 * x * y + 1.5e-4 * y * y,
            N0 - 0.2 * x + 0.9 * y - 1e-4 * x * x + 2e-4 * x * y + 1e-4 * y * y)


def bilinear(p):
    x, y = p[0], p[1]
    return (E0 + 1.2 * x + 0.3 * y + 2e-3 * x * y, N0 - 0.2 * x + 0.9 * y - 1e-3 * x * y)


def affine(p):
    return (E0 + 1.2 * p[0] + 0.3 * p[1], N0 - 0.2 * p[0] + 0.9 * p[1])


MAPS = {"projective": projective, "polynomial2": polynomial2, "bilinear": bilinear,
        "affine": affine}
# The maps that keep straight lines straight: a face stays one face.
STRAIGHT = ("projective", "affine")
MEASURED = [(x, y) for x in (0.0, 35.0, 70.0, 100.0) for y in (0.0, 30.0, 65.0, 100.0)]
COMMON = {"layer": "ΟΙΚΟΠΕΔΑ", "color": 5, "linetype": "DASHED", "lineweight": 35}


def control_file(path, model):
    base.write_control(path, model, MAPS[model], MEASURED)


def make_drawing(path, version):
    """The faces (and, where the version has them, the wipeouts), each
    named by its extended data, which its pieces carry too."""
    doc = ezdxf.new(version, setup=True)
    doc.encoding = "cp1253"
    doc.appids.new("COORDTEST")
    doc.layers.add("ΟΙΚΟΠΕΔΑ", color=3, linetype="DASHED")
    msp = doc.modelspace()
    made = {}
    made["solid"] = msp.add_solid([(10, 10), (60, 12), (8, 55), (65, 58)], dxfattribs=COMMON)
    # A triangle in the OCS of the extrusion -Z (x the world's -x), raised.
    made["solid-z"] = msp.add_solid([(-70, 20, 2), (-98, 25, 2), (-80, 62, 2)],
                                    dxfattribs={**COMMON, "extrusion": (0, 0, -1),
                                                "thickness": 1.5})
    made["trace"] = msp.add_trace([(20, 70), (50, 66), (22, 96), (55, 92)], dxfattribs=COMMON)
    # A plane face, its second edge invisible; a triangle.
    plane = lambda x, y: 1.0 + 0.02 * x + 0.01 * y
    made["face"] = msp.add_3dface([(x, y, plane(x, y)) for x, y in
                                   ((60, 60), (95, 62), (97, 97), (62, 93))],
                                  dxfattribs={**COMMON, "invisible": 2})
    made["face-3"] = msp.add_3dface([(5, 70, 0), (18, 62, 2), (12, 98, 5)], dxfattribs=COMMON)
    if version != "R12":
        made["wipeout-polygon"] = msp.add_wipeout([(40, 5), (95, 10), (88, 45), (62, 28),
                                                   (45, 40)], dxfattribs=COMMON)
        made["wipeout-rect"] = msp.add_wipeout([(30, 30), (70, 30), (70, 50), (30, 50)],
                                               dxfattribs=COMMON)
        made["wipeout-rect"].set_boundary_path([(-0.5, -0.5), (0.5, 0.5)])
        # With clipping off the whole frame shows, whatever the boundary.
        made["wipeout-off"] = msp.add_wipeout([(75, 75), (99, 75), (99, 99), (75, 99)],
                                              dxfattribs=COMMON)
        made["wipeout-off"].set_boundary_path([(-0.5, -0.5), (0.0, 0.0)])
        made["wipeout-off"].dxf.clipping = 0
        made["wipeout-off"].dxf.flags = 3
        # A frame of 200 x 100 pixels, turned, clipped to a rectangle inside.
        framed = msp.add_wipeout([(0, 0), (1, 0), (1, 1)], dxfattribs=COMMON)
        framed.dxf.insert = (30, 55, 0)
        framed.dxf.u_pixel = (0.2, 0.05, 0)
        framed.dxf.v_pixel = (-0.05, 0.2, 0)
        framed.dxf.image_size = (200, 100)
        framed.set_boundary_path([(10.5, 20.5), (150.5, 80.5)])
        made["wipeout-frame"] = framed
    for key, e in made.items():
        e.set_xdata("COORDTEST", [(1000, key), (1040, 2.5)])
    if version != "R12":
        # An extension dictionary and a group's reactor name one entity: the
        # first piece keeps them, the copies leave them out.
        made["solid"].new_extension_dict()
        made["trace"].append_reactor_handle(doc.groups.new("ΟΜΑΔΑ").dxf.handle)
    # A box of its own (not ezdxf's placeholder), which the image's replaces.
    doc.modelspace().dxf.extmin = (0, 0, 0)
    doc.modelspace().dxf.extmax = (100, 100, 0)
    doc.saveas(path)
    return {k: e.dxf.handle for k, e in made.items()}


def key_of(e):
    data = e.get_xdata("COORDTEST") if e.has_xdata("COORDTEST") else []
    return data[0][1] if data else None


def distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    L = dx * dx + dy * dy
    u = 0.0 if L == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / L))
    return math.hypot(p[0] - a[0] - u * dx, p[1] - a[1] - u * dy)


def distance_to_edges(p, edges):
    return min(distance_to_segment(p, a, b) for a, b in edges)


def image_of_edge(f, a, b, n=1000):
    return [f((a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n)) for k in range(n + 1)]


def area(ring):
    return 0.5 * sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:] + ring[:1]))


def follows(reference, edges, label):
    """The image of the source's edges and the chords within the tolerance
    of each other, both ways."""
    worst = max(distance_to_edges(q, edges) for q in reference)
    ref = list(zip(reference, reference[1:]))
    mids = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in edges]
    worst = max(worst, max(distance_to_edges(m, ref) for m in mids))
    check(worst <= TOLERANCE * 1.01, f"{label}: within the tolerance ({worst})")


def around(e):
    """A piece's corners around it, in the world (a triangle's three)."""
    return [(v.x, v.y, v.z) for v in e.wcs_vertices()]


def edge_key(a, b):
    return tuple(sorted([a[:2], b[:2]]))


def check_face(e, pieces, f, model, label):
    """The pieces of one face against the source's exact image."""
    corners = around(e)
    images = [f(p) for p in corners]
    ring = [around(p) for p in pieces]
    check(all(any(math.dist(q, v[:2]) <= EXACT for r in ring for v in r) for q in images),
          f"{label}: corners exact")
    if model in STRAIGHT:
        check(len(pieces) == 1 and all(math.dist(q, v[:2]) <= EXACT
                                       for q, v in zip(images, ring[0])),
              f"{label}: one face, its corners the images")
        return
    check(len(pieces) > 1, f"{label}: cut into pieces ({len(pieces)})")
    # Every edge inside shared by two pieces, corner to corner: those used
    # once are the outline, on the image of the source's edges.
    uses = {}
    for r in ring:
        for a, b in zip(r, r[1:] + r[:1]):
            if a[:2] != b[:2]:
                uses.setdefault(edge_key(a, b), []).append((a, b))
    check(all(len(u) <= 2 for u in uses.values()), f"{label}: an edge in at most two pieces")
    outline = [u[0] for u in uses.values() if len(u) == 1]
    sides = list(zip(corners, corners[1:] + corners[:1]))
    reference = []
    for a, b in sides:
        reference += image_of_edge(f, a, b)
    follows(reference, [(a[:2], b[:2]) for a, b in outline], label)
    # Covered once: the pieces' areas add up to the image's.
    exact = abs(area(reference))
    perimeter = sum(math.dist(a, b) for a, b in zip(reference, reference[1:]))
    total = sum(abs(area([v[:2] for v in r])) for r in ring)
    check(abs(total - exact) <= perimeter * TOLERANCE, f"{label}: the pieces cover the image "
                                                        f"({total} against {exact})")
    # A triangle's pieces: four corners, or three with the fourth repeating
    # the third.
    for p in pieces:
        v = [tuple(p.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        distinct = len(set(v))
        check(distinct == 4 or (distinct == 3 and v[2] == v[3]),
              f"{label}: a piece of four corners or a triangle ({v})")
    if e.dxftype() in ("SOLID", "TRACE"):
        check(all(p.dxf.extrusion.isclose(e.dxf.extrusion) and
                  p.dxf.thickness == e.dxf.thickness and
                  all(v[2] == corners[0][2] for v in around(p)) for p in pieces),
              f"{label}: extrusion, thickness and elevation kept")
        return
    # 3DFACE: z along an outer edge as along the source's edge, inside
    # between the corners'; edges inside invisible, outer ones as they were.
    zs = [c[2] for c in corners]
    check(all(min(zs) - 1e-9 <= v[2] <= max(zs) + 1e-9 for r in ring for v in r),
          f"{label}: z between the corners'")
    for a, b in outline:
        for v in (a, b):
            k = min(range(len(sides)), key=lambda s: distance_to_edges(
                v[:2], [(f(sides[s][0]), f(sides[s][1]))]))
            t = parameter_on(f, sides[k][0], sides[k][1], v)
            z = sides[k][0][2] + t * (sides[k][1][2] - sides[k][0][2])
            check(abs(z - v[2]) <= 1e-6, f"{label}: z on an outer edge ({v[2]} against {z})")
    invisible = {k for k in range(4) if e.is_invisible_edge(k)}
    for p in pieces:
        r = [tuple(p.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        for k in range(4):
            a, b = r[k], r[(k + 1) % 4]
            if a[:2] == b[:2]:
                continue
            inside = len(uses[edge_key(a, b)]) == 2
            mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            near = min(range(len(sides)), key=lambda s: distance_to_edges(
                mid, list(zip(image_of_edge(f, *sides[s], 50), image_of_edge(f, *sides[s], 50)[1:]))))
            want = True if inside else near in invisible
            check(p.is_invisible_edge(k) == want, f"{label}: edge {k + 1} of a piece "
                                                  f"{'invisible' if want else 'visible'}")


def parameter_on(f, a, b, v):
    """The parameter along the source edge a b whose image is nearest v."""
    lo, hi = 0.0, 1.0
    d = lambda t: math.dist(f((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)), v[:2])
    n = 400
    k = min(range(n + 1), key=lambda k: d(k / n))
    lo, hi = max(0.0, (k - 1) / n), min(1.0, (k + 1) / n)
    for _ in range(80):
        m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        if d(m1) < d(m2):
            hi = m2
        else:
            lo = m1
    return (lo + hi) / 2


def check_wipeout(e, pieces, f, model, label):
    check(len(pieces) == 1, f"{label}: one WIPEOUT")
    o = pieces[0]
    check(o.dxf.handle == e.dxf.handle, f"{label}: its handle kept")
    check(bool(o.dxf.clipping) == (bool(e.dxf.clipping) or model != "affine") and
          o.dxf.flags == (e.dxf.flags if model == "affine" else e.dxf.flags | 4),
          f"{label}: clipping on")
    # With clipping off the whole frame (the affine moves the boundary as
    # it was, ezdxf reading it all the same).
    if e.dxf.clipping or model == "affine":
        corners = [(v.x, v.y) for v in e.boundary_path_wcs()][:-1]
    else:
        u, v, p = e.dxf.u_pixel, e.dxf.v_pixel, e.dxf.insert
        w, h = e.dxf.image_size.x, e.dxf.image_size.y
        corners = [tuple((p + u * a + v * b).vec2) for a, b in ((0, 0), (w, 0), (w, h), (0, h))]
    images = [f(p) for p in corners]
    path = [(v.x, v.y) for v in o.boundary_path_wcs()]
    if model == "affine":
        check(all(math.dist(q, v) <= EXACT for q, v in zip(images, path)),
              f"{label}: its boundary the image")
        return
    # Under the projective the edges stay straight: the polygon of the
    # corners' images; under the polynomial every edge bends (the bilinear
    # keeps those along the axes straight).
    n, least = len(o.boundary_path), len(corners) + 1
    check(o.dxf.clipping_boundary_type == 2 and o.boundary_path[0].isclose(o.boundary_path[-1])
          and {"projective": n == least, "polynomial2": n > least}.get(model, n >= least),
          f"{label}: a closed polygon ({n} vertices)")
    check(all(any(math.dist(q, v) <= EXACT for v in path) for q in images),
          f"{label}: corners exact")
    reference = []
    for a, b in zip(corners, corners[1:] + corners[:1]):
        reference += image_of_edge(f, a, b)
    follows(reference, list(zip(path, path[1:])), label)
    w, h = o.dxf.image_size.x, o.dxf.image_size.y
    check(o.dxf.image_size.isclose(e.dxf.image_size) and
          all(-0.5 - 1e-9 <= p.x <= w - 0.5 + 1e-9 and -0.5 - 1e-9 <= p.y <= h - 0.5 + 1e-9
              for p in o.boundary_path), f"{label}: the boundary inside the frame")


def shown_by(w):
    """What a wipeout shows: its boundary, or with clipping off its frame."""
    if w.dxf.clipping:
        return w.boundary_path_wcs()
    o, u, v = w.dxf.insert, w.dxf.u_pixel, w.dxf.v_pixel
    width, height = w.dxf.image_size.x, w.dxf.image_size.y
    return [o, o + u * width, o + u * width + v * height, o + v * height]


def main():
    failures_before = len(base.FAILURES)
    with tempfile.TemporaryDirectory() as work:
        for model in MAPS:
            control_file(os.path.join(work, model + ".txt"), model)
        for version in ("R2018", "R12"):
            src_path = os.path.join(work, f"faces-{version}.dxf")
            handles = make_drawing(src_path, version)
            src = ezdxf.readfile(src_path)
            by_key = {key_of(e): e for e in src.modelspace()}
            for model, f in MAPS.items():
                what = f"{version} {model}"
                out_path = os.path.join(work, f"faces-{version}-{model}.dxf")
                rc, err = base.run("--model", model, "--transform", src_path,
                                   os.path.join(work, model + ".txt"), out_path)
                check(rc == 0, f"{what}: exit 0 ({err})")
                if rc != 0:
                    continue
                out = ezdxf.readfile(out_path)
                written = [h for h in base.file_handles(out_path)
                           if h and all(ch in "0123456789ABCDEF" for ch in h)]
                check(len(set(written)) == len(written), f"{what}: handles unique")
                seed = int(out.header["$HANDSEED"], 16)
                check(all(int(h, 16) < seed for h in written), f"{what}: $HANDSEED past them")
                check(not out.audit().has_errors, f"{what}: a sound drawing")
                # The drawing's box: that of every corner of every piece and
                # of what the wipeouts show: their boundaries, or with
                # clipping off (kept so under the affine) their frames.
                points = [v for o in out.modelspace() for v in
                          (shown_by(o) if o.dxftype() == "WIPEOUT" else o.wcs_vertices())]
                low, high = out.header["$EXTMIN"], out.header["$EXTMAX"]
                check(all(abs(a - b) <= EXACT for a, b in
                          ((low[0], min(p.x for p in points)), (low[1], min(p.y for p in points)),
                           (high[0], max(p.x for p in points)),
                           (high[1], max(p.y for p in points)))),
                      f"{what}: the drawing's box ({low}, {high})")
                pieces = {}
                for o in out.modelspace():
                    pieces.setdefault(key_of(o), []).append(o)
                for key, h in handles.items():
                    e, mine = by_key[key], pieces.get(key, [])
                    label = f"{what} {key}"
                    check(mine and mine[0].dxf.handle == h and
                          all(o.dxftype() == e.dxftype() for o in mine),
                          f"{label}: its handle on the first piece, all of its type")
                    if not mine:
                        continue
                    check(all(o.dxf.handle not in handles.values() for o in mine[1:]),
                          f"{label}: new handles on the others")
                    for o in mine:
                        base.same_properties(e, o, label)
                    check(all((o.has_extension_dict, o.has_reactors()) ==
                              ((e.has_extension_dict, e.has_reactors()) if k == 0 else
                               (False, False)) for k, o in enumerate(mine)),
                          f"{label}: extension dictionary and reactors on the first alone")
                    if e.dxftype() == "WIPEOUT":
                        check_wipeout(e, mine, f, model, label)
                    else:
                        check_face(e, mine, f, model, label)
        # A tolerance that would cut a face into more pieces than a face
        # may become: refused by its handle, nothing written.
        src_path = os.path.join(work, "faces-R2018.dxf")
        handles = make_drawing(src_path, "R2018")
        out_path = os.path.join(work, "faces-tight.dxf")
        rc, err = base.run("--model", "polynomial2", "--tolerance", "1e-7", "--transform",
                           src_path, os.path.join(work, "polynomial2.txt"), out_path)
        check(rc == 3 and f"SOLID {handles['solid']}" in err and not os.path.exists(out_path),
              f"too many pieces refused by handle ({rc} {err})")
    for failure in base.FAILURES[failures_before:]:
        print("FAILED:", failure)
    return 1 if base.FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
