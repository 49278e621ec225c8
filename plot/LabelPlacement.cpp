#include "plot/LabelPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace coordconv {
namespace {

double OverlapArea(const QRectF& a, const QRectF& b) {
  const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
  const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
  return w > 0.0 && h > 0.0 ? w * h : 0.0;
}

// Rectangles kept in the cells of the frame they touch.
class Grid {
 public:
  Grid(const QRectF& frame, double cellWidth, double cellHeight)
      : frame_(frame), cw_(std::max(cellWidth, 1.0)), ch_(std::max(cellHeight, 1.0)) {
    columns_ = static_cast<int>(std::clamp(std::ceil(frame.width() / cw_), 1.0, 4096.0));
    rows_ = static_cast<int>(std::clamp(std::ceil(frame.height() / ch_), 1.0, 4096.0));
    cw_ = std::max(cw_, frame.width() / columns_);
    ch_ = std::max(ch_, frame.height() / rows_);
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
  }

  void Add(const QRectF& r) {
    const auto index = rects_.size();
    rects_.push_back(r);
    Visit(r, [&](std::size_t cell) { cells_[cell].push_back(index); });
  }

  // The area of `r` that the rectangles cover (each counted once per cell
  // it shares with r, which can only overstate it).
  double Covered(const QRectF& r) const {
    double area = 0.0;
    Visit(r, [&](std::size_t cell) {
      for (const std::size_t k : cells_[cell]) area += OverlapArea(rects_[k], r);
    });
    return area;
  }

  // Whether any rectangle overlaps `r`.
  bool Overlaps(const QRectF& r) const {
    bool any = false;
    Visit(r, [&](std::size_t cell) {
      for (const std::size_t k : cells_[cell])
        if (!any && OverlapArea(rects_[k], r) > 0.0) any = true;
    });
    return any;
  }

 private:
  template <typename F>
  void Visit(const QRectF& r, F&& f) const {
    const auto column = [&](double x) {
      return std::clamp(static_cast<int>(std::floor((x - frame_.left()) / cw_)), 0, columns_ - 1);
    };
    const auto row = [&](double y) {
      return std::clamp(static_cast<int>(std::floor((y - frame_.top()) / ch_)), 0, rows_ - 1);
    };
    const int c0 = column(r.left()), c1 = column(r.right());
    const int r0 = row(r.top()), r1 = row(r.bottom());
    for (int j = r0; j <= r1; ++j)
      for (int i = c0; i <= c1; ++i)
        f(static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_) +
          static_cast<std::size_t>(i));
  }

  QRectF frame_;
  double cw_, ch_;
  int columns_ = 1, rows_ = 1;
  std::vector<std::vector<std::size_t>> cells_;
  std::vector<QRectF> rects_;
};

// `r` moved the least so that it lies in `frame` (as far as it fits).
QRectF IntoFrame(QRectF r, const QRectF& frame) {
  if (r.right() > frame.right()) r.moveRight(frame.right());
  if (r.left() < frame.left()) r.moveLeft(frame.left());
  if (r.bottom() > frame.bottom()) r.moveBottom(frame.bottom());
  if (r.top() < frame.top()) r.moveTop(frame.top());
  return r;
}

bool Inside(const QRectF& r, const QRectF& frame) {
  return r.left() >= frame.left() && r.right() <= frame.right() && r.top() >= frame.top() &&
         r.bottom() <= frame.bottom();
}

}  // namespace

std::vector<std::optional<QRectF>> PlaceLabels(std::span<const LabelRequest> requests,
                                               const QRectF& frame, double clearance,
                                               std::span<const QRectF> symbols) {
  std::vector<std::optional<QRectF>> placed(requests.size());
  if (requests.empty() || !(frame.width() > 0.0 && frame.height() > 0.0)) return placed;
  double cellWidth = 1.0, cellHeight = 1.0;
  for (const LabelRequest& q : requests) {
    cellWidth = std::max(cellWidth, q.size.width());
    cellHeight = std::max(cellHeight, q.size.height());
  }
  Grid labels(frame, cellWidth, cellHeight);
  Grid marks(frame, cellWidth, cellHeight);
  for (const QRectF& s : symbols)
    if (OverlapArea(s, frame) > 0.0) marks.Add(s);

  const auto place = [&](std::size_t k) {
    const LabelRequest& q = requests[k];
    const QPointF c = q.centre;
    if (!frame.contains(c)) return;
    const double w = q.size.width(), h = q.size.height(), d = clearance;
    // Above right first, as a draughtsman writes a point's number, then the
    // other corners, then the sides.
    const QRectF places[] = {
        QRectF(c.x() + d, c.y() - d - h, w, h),       QRectF(c.x() + d, c.y() + d, w, h),
        QRectF(c.x() - d - w, c.y() - d - h, w, h),   QRectF(c.x() - d - w, c.y() + d, w, h),
        QRectF(c.x() + d, c.y() - 0.5 * h, w, h),     QRectF(c.x() - d - w, c.y() - 0.5 * h, w, h),
        QRectF(c.x() - 0.5 * w, c.y() - d - h, w, h), QRectF(c.x() - 0.5 * w, c.y() + d, w, h)};
    std::optional<QRectF> best;
    double least = 0.0;
    for (const QRectF& candidate : places) {
      QRectF r = candidate;
      if (!Inside(r, frame)) {
        if (!q.always) continue;
        r = IntoFrame(r, frame);
      }
      if (!q.always && (labels.Overlaps(r) || marks.Overlaps(r))) continue;
      const double cost = 4.0 * labels.Covered(r) + marks.Covered(r);
      if (!best || cost < least) {
        best = r;
        least = cost;
        if (cost == 0.0) break;
      }
    }
    if (!best) return;
    labels.Add(*best);
    placed[k] = best;
  };
  for (std::size_t k = 0; k < requests.size(); ++k)
    if (requests[k].always) place(k);
  for (std::size_t k = 0; k < requests.size(); ++k)
    if (!requests[k].always) place(k);
  return placed;
}

}  // namespace coordconv
