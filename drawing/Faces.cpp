#include "drawing/Faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/Curves.h"
#include "drawing/GroupValues.h"

namespace coordconv::drawing {
namespace {

// The most pieces one face may become, and so the most along one of its
// directions.
constexpr std::size_t kMostPieces = std::size_t{1} << 18;

Point2 Lerp(Point2 p, Point2 q, double t) {
  if (t == 0.0) return p;
  if (t == 1.0) return q;
  return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

double Lerp(double p, double q, double t) {
  if (t == 0.0) return p;
  if (t == 1.0) return q;
  return p + t * (q - p);
}

// The map's images of points of a face: none where a point has no image or
// lies on or beyond the fold.
class Images {
 public:
  explicit Images(const curves::PlaneMap& map) : map_(map) {}
  std::optional<Point2> Of(Point2 p) const {
    const std::optional<Point2> image = map_.Apply(p);
    const std::optional<Jacobian> j = map_.JacobianAt(p);
    if (!image || !j || !std::isfinite(image->x) || !std::isfinite(image->y)) return std::nullopt;
    const double det = j->dXdx * j->dYdy - j->dXdy * j->dYdx;
    const int sign = det > 0.0 ? 1 : (det < 0.0 ? -1 : 0);
    if (sign == 0 || sign != map_.Orientation()) return std::nullopt;
    return image;
  }

 private:
  const curves::PlaneMap& map_;
};

struct Segment {
  Point2 a, b;
};

enum class Chord { Within, Beyond, NoImage };

// Whether the image of the piece [t0, t1] of the segment lies within the
// tolerance of its chord at a quarter, a half and three quarters of it (the
// densification's own test).
Chord CheckChord(const Images& images, const Segment& e, double t0, double t1, double tolerance) {
  const double tm = t0 + 0.5 * (t1 - t0);
  const double at[] = {t0, t1, t0 + 0.5 * (tm - t0), tm, tm + 0.5 * (t1 - tm)};
  std::array<Point2, 5> q;
  for (std::size_t k = 0; k < q.size(); ++k) {
    const std::optional<Point2> image = images.Of(Lerp(e.a, e.b, at[k]));
    if (!image) return Chord::NoImage;
    q[k] = *image;
  }
  for (std::size_t k = 2; k < q.size(); ++k)
    if (!(curves::DistanceToChord(q[k], q[0], q[1]) <= tolerance)) return Chord::Beyond;
  return Chord::Within;
}

// Appends to `at` the ends of the pieces of (t0, t1], halved until the
// images of both segments pass; false when a point has no image or the
// pieces would be too small or too many.
bool Divide(const Images& images, const std::array<Segment, 2>& edges, double t0, double t1,
            double tolerance, std::vector<double>& at) {
  bool within = true;
  for (const Segment& e : edges) {
    const Chord chord = CheckChord(images, e, t0, t1, tolerance);
    if (chord == Chord::NoImage) return false;
    within = within && chord == Chord::Within;
  }
  if (within) {
    if (at.size() > kMostPieces) return false;
    at.push_back(t1);
    return true;
  }
  if (t1 - t0 <= curves::kSmallestStep) return false;
  const double tm = t0 + 0.5 * (t1 - t0);
  return Divide(images, edges, t0, tm, tolerance, at) &&
         Divide(images, edges, tm, t1, tolerance, at);
}

// Group i of `in` with the integer `value`: as it was when it already
// reads so.
void AppendInteger(const Record& in, std::size_t i, long long value, Record& out) {
  if (in.Integer(i) == value)
    out.AppendFrom(in, i);
  else
    out.AppendReplaced(in, i, std::to_string(value));
}

// A corner: x and y in the world, z as written.
struct Corner {
  Point2 p;
  double z = 0.0;
};

// One piece of the grid: its corners in the order the entity writes them
// (x and y in the entity's own plane), and a 3DFACE's invisible edges.
struct Piece {
  std::array<Corner, 4> corners;
  long long flags = 0;
};

// The groups of `in` with the corners of `piece`: the first piece keeps the
// handle and every group, the others get new handles and leave out the
// reactors and extension dictionary, which name the entity alone.
void WritePiece(const Record& in, const Piece& piece, bool first, bool face, EntityContext& c,
                Record& out) {
  const std::size_t body = in.BodyEnd();
  std::size_t lastCorner = 0;
  for (std::size_t i = 0; i < body; ++i)
    if (in.Code(i) >= 10 && in.Code(i) <= 33 && in.Code(i) % 10 <= 3) lastCorner = i;
  const bool flagged = in.Find(70) < body;
  bool braced = false, skipped = false;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    const int code = in.Code(i);
    if (i >= body || i == 0) {
      out.AppendFrom(in, i);
      continue;
    }
    if (code == 102) {
      const std::string_view v = in.Value(i);
      const bool opens = !v.empty() && v.front() == '{';
      if (!first && (v == "{ACAD_REACTORS" || v == "{ACAD_XDICTIONARY")) {
        skipped = true;
        continue;
      }
      if (skipped && !opens) {
        skipped = false;
        continue;
      }
      braced = opens;
      out.AppendFrom(in, i);
      continue;
    }
    if (skipped) continue;
    if (braced) {
      out.AppendFrom(in, i);
    } else if (code == 5 && !first) {
      out.AppendReplaced(in, i, FormatHandle(c.nextHandle + c.handlesMade));
      ++c.handlesMade;
    } else if (code >= 10 && code <= 33 && code % 10 <= 3) {
      const Corner& k = piece.corners[static_cast<std::size_t>(code % 10)];
      out.AppendNumber(in, i, code < 20 ? k.p.x : code < 30 ? k.p.y : k.z);
    } else if (code == 70 && face) {
      AppendInteger(in, i, piece.flags, out);
    } else {
      out.AppendFrom(in, i);
    }
    if (i == lastCorner && face && !flagged && piece.flags != 0)
      out.Append(70, std::to_string(piece.flags), in.LineEnd());
  }
}

std::optional<EntityOutcome> BentQuadrilateral(const Record& in, EntityContext& c, bool extents,
                                               Record& out) {
  const std::size_t body = in.BodyEnd();
  const bool face = in.Type() == "3DFACE";
  // A SOLID or TRACE lies in its OCS: with the extrusion -Z its x is the
  // world's -x.
  const int sense = face ? 1 : ExtrusionSense(in, body);
  if (sense == 0) return std::nullopt;
  const double s = sense < 0 ? -1.0 : 1.0;
  // The corners in the order of the written groups; a missing fourth is
  // the third.
  std::array<Corner, 4> written;
  for (std::size_t k = 0; k < 4; ++k) {
    const int code = 10 + static_cast<int>(k);
    const Corner otherwise = k == 3 ? written[2] : Corner{};
    const bool present = in.Find(code) < body;
    written[k] =
        present ? Corner{{s * NumberAt(in, code, 0.0, body), NumberAt(in, code + 10, 0.0, body)},
                         NumberAt(in, code + 20, 0.0, body)}
                : otherwise;
  }
  // Around the face, A B C D, parametrised by (u, v) in [0, 1]^2 as
  // (1 - v)((1 - u) A + u B) + v((1 - u) D + u C): a SOLID's or TRACE's
  // corners run 1, 2, 4, 3 around, a 3DFACE's 1, 2, 3, 4. Where corner 4
  // repeats corner 3 (a triangle), C = D and the pieces along v = 1 are
  // triangles again.
  const std::array<std::size_t, 4> around =
      face ? std::array<std::size_t, 4>{0, 1, 2, 3} : std::array<std::size_t, 4>{0, 1, 3, 2};
  const Corner& A = written[around[0]];
  const Corner& B = written[around[1]];
  const Corner& C = written[around[2]];
  const Corner& D = written[around[3]];
  const Images images(*c.map);
  std::vector<double> us{0.0}, vs{0.0};
  if (!Divide(images, {Segment{A.p, B.p}, Segment{D.p, C.p}}, 0.0, 1.0, c.tolerance, us) ||
      !Divide(images, {Segment{A.p, D.p}, Segment{B.p, C.p}}, 0.0, 1.0, c.tolerance, vs))
    return EntityOutcome::NoImage;
  const std::size_t nu = us.size() - 1, nv = vs.size() - 1;
  if (nu == 1 && nv == 1) return std::nullopt;
  if (nu * nv > kMostPieces) return EntityOutcome::NoImage;
  // The images of the grid's nodes, row by row.
  std::vector<Corner> nodes;
  nodes.reserve((nu + 1) * (nv + 1));
  for (const double v : vs)
    for (const double u : us) {
      const Point2 p = Lerp(Lerp(A.p, B.p, u), Lerp(D.p, C.p, u), v);
      const std::optional<Point2> image = images.Of(p);
      if (!image) return EntityOutcome::NoImage;
      nodes.push_back({*image, Lerp(Lerp(A.z, B.z, u), Lerp(D.z, C.z, u), v)});
      if (extents) c.extents.Add(image->x, image->y);
    }
  // A 3DFACE's edges 1 to 4 (A B, B C, C D, D A) invisible by bits 1, 2,
  // 4, 8; inside the grid every edge is.
  const long long flags = face ? FlagsAt(in, 70, body) : 0;
  for (std::size_t j = 0; j < nv; ++j)
    for (std::size_t i = 0; i < nu; ++i) {
      const std::array<const Corner*, 4> cell = {
          &nodes[j * (nu + 1) + i], &nodes[j * (nu + 1) + i + 1],
          &nodes[(j + 1) * (nu + 1) + i + 1], &nodes[(j + 1) * (nu + 1) + i]};
      Piece piece;
      for (std::size_t k = 0; k < 4; ++k) {
        piece.corners[around[k]] = *cell[k];
        piece.corners[around[k]].p.x *= s;
      }
      if (face) {
        piece.flags = flags & ~15LL;
        piece.flags |= j == 0 ? flags & 1 : 1;
        piece.flags |= i + 1 == nu ? flags & 2 : 2;
        piece.flags |= j + 1 == nv ? flags & 4 : 4;
        piece.flags |= i == 0 ? flags & 8 : 8;
      }
      WritePiece(in, piece, i == 0 && j == 0, face, c, out);
    }
  return EntityOutcome::Done;
}

// A WIPEOUT's frame: the insertion point (its lower left corner), the
// vectors of one pixel along its bottom and up its left side, and its size
// in pixels. A boundary vertex (x, y) in pixels, from the centre of the
// top left pixel with y downwards, lies at
// insertion + (x + 1/2) u + (height - 1/2 - y) v.
struct Frame {
  Point2 insertion, u, v;
  double width = 1.0, height = 1.0;
  Point2 World(Point2 p) const {
    const double a = p.x + 0.5, b = height - 0.5 - p.y;
    return {insertion.x + u.x * a + v.x * b, insertion.y + u.y * a + v.y * b};
  }
};

// A WIPEOUT's frame and the boundary it shows, in pixels, its first vertex
// not repeated at its end; false for one in a plane of its own or without
// a frame.
bool ReadWipeout(const Record& in, std::size_t body, Frame& f, std::vector<Point2>& pixels) {
  if (NumberAt(in, 31, 0.0, body) != 0.0 || NumberAt(in, 32, 0.0, body) != 0.0) return false;
  f = {{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)},
       {NumberAt(in, 11, 1.0, body), NumberAt(in, 21, 0.0, body)},
       {NumberAt(in, 12, 0.0, body), NumberAt(in, 22, 1.0, body)},
       NumberAt(in, 13, 1.0, body),
       NumberAt(in, 23, 1.0, body)};
  if (!(f.width > 0.0) || !(f.height > 0.0)) return false;
  pixels.clear();
  for (std::size_t i = 0; i < body; ++i) {
    if (in.Code(i) == 14) pixels.push_back({in.Number(i).value_or(0.0), 0.0});
    if (in.Code(i) == 24 && !pixels.empty()) pixels.back().y = in.Number(i).value_or(0.0);
  }
  // Two vertices are the corners of a rectangle; none, or clipping off,
  // the whole frame.
  if (NumberAt(in, 280, 1.0, body) == 0.0) pixels.clear();
  if (pixels.size() < 2) pixels = {{-0.5, -0.5}, {f.width - 0.5, f.height - 0.5}};
  if (pixels.size() == 2) {
    const Point2 p = pixels[0], q = pixels[1];
    pixels = {p, {q.x, p.y}, q, {p.x, q.y}};
  }
  while (pixels.size() > 3 && pixels.back().x == pixels.front().x &&
         pixels.back().y == pixels.front().y)
    pixels.pop_back();
  return true;
}

std::optional<EntityOutcome> BentWipeout(const Record& in, EntityContext& c, bool extents,
                                         Record& out) {
  const std::size_t body = in.BodyEnd();
  // One in a plane of its own moves as before.
  Frame f;
  std::vector<Point2> pixels;
  if (!ReadWipeout(in, body, f, pixels)) return std::nullopt;
  // The boundary's image, closed.
  std::vector<Point2> ring;
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    const Point2 a = f.World(pixels[k]), b = f.World(pixels[(k + 1) % pixels.size()]);
    Expected<std::vector<Point2>, curves::CurveFailure> edge =
        curves::ImageOfSegment(*c.map, a, b, c.tolerance);
    if (!edge) return EntityOutcome::NoImage;
    ring.insert(ring.end(), edge->begin() + (ring.empty() ? 0 : 1), edge->end());
  }
  // The new frame: along the images of the pixel vectors at the frame's
  // centre, around the ring.
  const Point2 centre{f.insertion.x + (f.u.x * (f.width / 2.0) + f.v.x * (f.height / 2.0)),
                      f.insertion.y + (f.u.y * (f.width / 2.0) + f.v.y * (f.height / 2.0))};
  const std::optional<Point2> middle = c.map->Apply(centre);
  const std::optional<Jacobian> j = c.map->JacobianAt(centre);
  if (!middle || !j) return EntityOutcome::NoImage;
  const Point2 e1{j->dXdx * f.u.x + j->dXdy * f.u.y, j->dYdx * f.u.x + j->dYdy * f.u.y};
  const Point2 e2{j->dXdx * f.v.x + j->dXdy * f.v.y, j->dYdx * f.v.x + j->dYdy * f.v.y};
  const double det = e1.x * e2.y - e1.y * e2.x;
  if (!std::isfinite(det) || det == 0.0) return EntityOutcome::NoImage;
  std::vector<Point2> ab;  // the ring in e1, e2 from the centre's image
  for (const Point2& w : ring) {
    const double dx = w.x - middle->x, dy = w.y - middle->y;
    ab.push_back({(dx * e2.y - dy * e2.x) / det, (e1.x * dy - e1.y * dx) / det});
  }
  double a0 = ab[0].x, a1 = ab[0].x, b0 = ab[0].y, b1 = ab[0].y;
  for (const Point2& p : ab) {
    a0 = std::min(a0, p.x);
    a1 = std::max(a1, p.x);
    b0 = std::min(b0, p.y);
    b1 = std::max(b1, p.y);
  }
  const double sa = a1 > a0 ? (a1 - a0) / f.width : 1.0;
  const double sb = b1 > b0 ? (b1 - b0) / f.height : 1.0;
  const Frame g{{middle->x + (e1.x * a0 + e2.x * b0), middle->y + (e1.y * a0 + e2.y * b0)},
                {e1.x * sa, e1.y * sa},
                {e2.x * sb, e2.y * sb},
                f.width,
                f.height};
  std::vector<Point2> boundary;
  for (const Point2& p : ab)
    boundary.push_back({(p.x - a0) / sa - 0.5, g.height - 0.5 - (p.y - b0) / sb});
  if (extents)
    for (const Point2& w : ring) c.extents.Add(w.x, w.y);

  const std::string_view end = in.LineEnd();
  auto writeBoundary = [&] {
    for (const Point2& p : boundary) {
      out.Append(14, FormatNumber(p.x), end);
      out.Append(24, FormatNumber(p.y), end);
    }
  };
  // The frame's groups, and the boundary's (shown only with clipping on).
  const std::pair<int, double> frame[] = {{10, g.insertion.x}, {20, g.insertion.y}, {11, g.u.x},
                                          {21, g.u.y},         {12, g.v.x},         {22, g.v.y}};
  const std::pair<int, long long> settings[] = {{71, 2},
                                                {91, static_cast<long long>(boundary.size())},
                                                {70, FlagsAt(in, 70, body) | 4},
                                                {280, 1}};
  const bool listed = in.Find(14) < body;
  bool written = false;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    const int code = in.Code(i);
    if (i >= body || i == 0) {
      out.AppendFrom(in, i);
      continue;
    }
    const auto f = std::find_if(std::begin(frame), std::end(frame),
                                [code](const auto& e) { return e.first == code; });
    const auto s = std::find_if(std::begin(settings), std::end(settings),
                                [code](const auto& e) { return e.first == code; });
    if (code == 14 || code == 24) {
      if (!written) writeBoundary();
      written = true;
    } else if (f != std::end(frame)) {
      out.AppendNumber(in, i, f->second);
    } else if (s != std::end(settings)) {
      AppendInteger(in, i, s->second, out);
    } else {
      out.AppendFrom(in, i);
    }
    if (code == 91 && !listed) {
      writeBoundary();
      written = true;
    }
  }
  return EntityOutcome::Done;
}

}  // namespace

std::optional<EntityOutcome> BentFace(const Record& in, EntityContext& c, bool extents,
                                      Record& out) {
  if (c.map->Class() != MapClass::General) return std::nullopt;
  const std::string_view type = in.Type();
  if (type == "SOLID" || type == "TRACE" || type == "3DFACE")
    return BentQuadrilateral(in, c, extents, out);
  if (type == "WIPEOUT") return BentWipeout(in, c, extents, out);
  return std::nullopt;
}

bool AddWipeoutExtents(const Record& in, const EntityMap& m, Extents& box) {
  Frame f;
  std::vector<Point2> pixels;
  if (!ReadWipeout(in, in.BodyEnd(), f, pixels)) return false;
  // Under these maps the image of the boundary is the polygon of its
  // vertices' images.
  std::vector<Point2> images;
  for (const Point2& p : pixels) {
    const std::optional<Point2> q = m.Apply(f.World(p));
    if (!q) return false;
    images.push_back(*q);
  }
  for (const Point2& q : images) box.Add(q.x, q.y);
  return true;
}

}  // namespace coordconv::drawing
