#include "plot/AnalysisPicture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include "output/AnalysisLines.h"
#include "plot/LabelPlacement.h"
#include "plot/PictureTexts.h"

namespace coordconv {
namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kFrame(0xb0, 0xb0, 0xb0);
const QColor kResidual(0x15, 0x65, 0xc0);
const QColor kSuspect(0xd3, 0x2f, 0x2f);
const QColor kWeak(0xef, 0x6c, 0x00);
const QColor kNew(0x60, 0x60, 0x60);
const QColor kOutside(0x8e, 0x24, 0xaa);
const QColor kArea(0xea, 0xf1, 0xfa);
const QColor kAreaEdge(0xa8, 0xbc, 0xd8);
const QColor kCheck(0x00, 0x79, 0x6b);
const QColor kCheckFill(0x80, 0xcb, 0xc4);
const QColor kExcluded(0x8a, 0x8a, 0x8a);
const QColor kEllipse(0x55, 0x8b, 0x2f);

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// The largest of 1, 2 and 5 times a power of ten that is not above `limit`
// (limit > 0 and finite), so that a scale bar reads as a round number.
double RoundLength(double limit) {
  if (!(limit > 0.0) || !std::isfinite(limit)) return 1.0;
  const double base = std::pow(10.0, std::floor(std::log10(limit)));
  for (const double m : {5.0, 2.0, 1.0})
    if (m * base <= limit * (1.0 + 1e-9)) return m * base;
  return base;
}

// A round length written with as many decimals as it needs.
QString LengthText(double length, QChar decimal) {
  const double places =
      length >= 1.0 || !(length > 0.0) ? 0.0 : std::ceil(-std::log10(length) - 1e-9);
  return FixedNumber(length, static_cast<int>(std::clamp(places, 0.0, 12.0)), decimal);
}

// The control area: the corners the analysis found, at measured positions;
// fewer than three when the points have no area.
QPolygonF ControlArea(const Solution& a) {
  QPolygonF hull;
  for (const std::size_t k : a.controlHull) {
    if (k >= a.points.size() || !Finite(a.points[k].x, a.points[k].y)) return {};
    hull << QPointF(a.points[k].x, a.points[k].y);
  }
  return hull;
}

// The symbols, each centred on a point, `size` the half width of a marker.
void ControlSymbol(QPainter& p, const QPointF& c, double size, const QColor& fill) {
  const QPolygonF triangle{QPointF(c.x(), c.y() - size), QPointF(c.x() + size, c.y() + 0.8 * size),
                           QPointF(c.x() - size, c.y() + 0.8 * size)};
  p.setPen(QPen(kInk, 0.8));
  p.setBrush(fill);
  p.drawPolygon(triangle);
}

void WeakRing(QPainter& p, const QPointF& c, double size) {
  p.setPen(QPen(kWeak, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 1.9 * size, 1.9 * size);
}

void NewSymbol(QPainter& p, const QPointF& c, double size, bool outside) {
  const double h = 0.7 * size;
  p.setPen(QPen(outside ? kOutside : kNew, outside ? 1.4 : 1.0));
  p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
  p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
  if (outside) {
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(c.x() - 1.5 * h, c.y() - 1.5 * h, 3 * h, 3 * h));
  }
}

// A check point: a diamond. A point left out: the control point's triangle,
// hollow and struck through.
void CheckSymbol(QPainter& p, const QPointF& c, double size) {
  const double h = 1.1 * size;
  const QPolygonF diamond{QPointF(c.x(), c.y() - h), QPointF(c.x() + h, c.y()),
                          QPointF(c.x(), c.y() + h), QPointF(c.x() - h, c.y())};
  p.setPen(QPen(kCheck, 1.0));
  p.setBrush(kCheckFill);
  p.drawPolygon(diamond);
}

void ExcludedSymbol(QPainter& p, const QPointF& c, double size) {
  const QPolygonF triangle{QPointF(c.x(), c.y() - size), QPointF(c.x() + size, c.y() + 0.8 * size),
                           QPointF(c.x() - size, c.y() + 0.8 * size)};
  p.setPen(QPen(kExcluded, 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(triangle);
  p.drawLine(QPointF(c.x() - 1.2 * size, c.y() + 1.1 * size),
             QPointF(c.x() + 1.2 * size, c.y() - 1.1 * size));
}

void Arrow(QPainter& p, const QPointF& from, const QPointF& to, double head, const QColor& colour) {
  p.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const double dx = to.x() - from.x(), dy = to.y() - from.y();
  const double length = std::hypot(dx, dy);
  if (!(length > 3.0)) return;
  const double h = std::min(head, 0.45 * length);
  const double ux = dx / length, uy = dy / length;
  constexpr double kCos = 0.906, kSin = 0.423;  // 25 degrees
  p.drawLine(to,
             QPointF(to.x() - h * (ux * kCos - uy * kSin), to.y() - h * (uy * kCos + ux * kSin)));
  p.drawLine(to,
             QPointF(to.x() - h * (ux * kCos + uy * kSin), to.y() - h * (uy * kCos - ux * kSin)));
}

void ScaleBar(QPainter& p, const QPointF& left, double length, double tick) {
  p.setPen(QPen(kInk, 1.2));
  p.drawLine(left, QPointF(left.x() + length, left.y()));
  p.drawLine(QPointF(left.x(), left.y() - tick), QPointF(left.x(), left.y() + tick));
  p.drawLine(QPointF(left.x() + length, left.y() - tick),
             QPointF(left.x() + length, left.y() + tick));
}

// What the picture draws with: the painter, its font's metrics, the height of
// a text line and the half width of a point's symbol.
struct Canvas {
  QPainter& painter;
  QFontMetricsF fm;
  double lh;
  double marker;
};

// What the analysis has to show, for the legend.
struct Shown {
  bool vectors = false;  // residuals large enough to draw
  bool suspect = false, weak = false, area = false, inside = false, outside = false;
  bool check = false, excluded = false;  // control points out of the fit
  bool ellipses = false;                 // error ellipses, when asked for
};

// The scale bars: their longest before the mapping is known, then their
// round lengths in pixels and as text; and the residuals' magnification.
struct Scales {
  double longest = 0.0;
  double pointBar = 0.0, residualBar = 0.0;
  QString pointLength, residualLength;
  double pixelsPerResidual = 0.0;
  // The error ellipses' magnification, and its text.
  double ellipseFactor = 0.0;
  QString ellipseText;
};

using Mapping = PictureMapping;

// The mapping that puts every finite point of `a` into `room`, with `inner`
// left free at each side for the labels.
Mapping FitInto(const Solution& a, const QRectF& room, double inner) {
  bool any = false;
  double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
  const auto take = [&](double x, double y) {
    if (!Finite(x, y)) return;
    if (!any) {
      minX = maxX = x;
      minY = maxY = y;
      any = true;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  for (const PointAnalysis& pt : a.points) take(pt.x, pt.y);
  for (const NewPointAnalysis& np : a.newPoints) take(np.x, np.y);
  double extentX = maxX - minX, extentY = maxY - minY;
  if (!(extentX > 0.0) && !(extentY > 0.0)) extentX = extentY = 1.0;  // every point on one spot
  if (!(extentX > 0.0)) extentX = extentY;
  if (!(extentY > 0.0)) extentY = extentX;
  Mapping m;
  const double width = std::max(room.width() - 2.0 * inner, 1.0);
  const double height = std::max(room.height() - 2.0 * inner, 1.0);
  m.scale = std::min(width / extentX, height / extentY);
  if (!(m.scale > 0.0) || !std::isfinite(m.scale)) m.scale = 1.0;
  m.midX = minX + 0.5 * (maxX - minX);
  m.midY = minY + 0.5 * (maxY - minY);
  m.centre = room.center();
  return m;
}

// A piece of the band beneath the drawing: a scale bar or a legend entry.
struct BandItem {
  std::function<double()> width;
  bool newRow = false;  // starts a row of its own
  std::function<void(QPainter&, const QPointF& topLeft)> draw;
};

// The band's pieces: the scale bars, then the legend of what is shown. The
// bars read `scales` when they are measured and drawn.
std::vector<BandItem> BandItems(const Canvas& c, const Shown& shown, bool exact,
                                const Scales& scales) {
  const QFontMetricsF& fm = c.fm;
  const double lh = c.lh, marker = c.marker, tick = 0.3 * lh;
  std::vector<BandItem> items;
  const auto text = [&](const QString& caption) {
    const double width = fm.horizontalAdvance(caption);
    items.push_back({[width] { return width; }, false,
                     [caption, &fm](QPainter& p, QPointF at) {
                       p.setPen(kInk);
                       p.drawText(QPointF(at.x(), at.y() + fm.ascent()), caption);
                     }});
  };
  const auto bar = [&](const QString& caption, const double* length, const QString* label) {
    const double captionWidth = fm.horizontalAdvance(caption + QStringLiteral(" "));
    const double longest = scales.longest;
    // The bar's width: its longest before the scales are known, then its own.
    const auto width = [=, &fm] {
      return captionWidth + (label->isEmpty() ? longest : *length) + 0.3 * fm.height() +
             fm.horizontalAdvance(label->isEmpty() ? QStringLiteral("0000000") : *label);
    };
    items.push_back({width, false, [=, &fm](QPainter& p, QPointF at) {
                       p.setPen(kInk);
                       p.drawText(QPointF(at.x(), at.y() + fm.ascent()), caption);
                       const QPointF left(at.x() + captionWidth, at.y() + 0.55 * fm.height());
                       ScaleBar(p, left, *length, tick);
                       p.setPen(kInk);
                       p.drawText(
                           QPointF(left.x() + *length + 0.3 * fm.height(), at.y() + fm.ascent()),
                           *label);
                     }});
  };
  bool first = true;
  const auto legend = [&](const QString& caption,
                          std::function<void(QPainter&, const QPointF&)> symbol) {
    const double symbolWidth = 1.6 * lh;
    const double width = symbolWidth + fm.horizontalAdvance(caption);
    items.push_back({[width] { return width; }, first,
                     [=, &fm](QPainter& p, QPointF at) {
                       symbol(p, QPointF(at.x() + 0.6 * fm.height(), at.y() + 0.55 * fm.height()));
                       p.setPen(kInk);
                       p.drawText(QPointF(at.x() + symbolWidth, at.y() + fm.ascent()), caption);
                     }});
    first = false;
  };

  text(picture_texts::ScaleCaption());
  bar(picture_texts::PointsBar(), &scales.pointBar, &scales.pointLength);
  if (shown.vectors)
    bar(picture_texts::ResidualsBar(), &scales.residualBar, &scales.residualLength);
  else
    text(exact ? picture_texts::ExactFitNoResiduals() : picture_texts::NoResiduals());
  legend(picture_texts::ControlPoint(),
         [=](QPainter& p, const QPointF& at) { ControlSymbol(p, at, marker, Qt::white); });
  if (shown.vectors)
    legend(picture_texts::MagnifiedResidual(), [=](QPainter& p, const QPointF& at) {
      Arrow(p, QPointF(at.x() - 0.5 * lh, at.y()), QPointF(at.x() + 0.7 * lh, at.y()), 1.5 * marker,
            kResidual);
    });
  if (shown.suspect)
    legend(picture_texts::SuspectPoint(),
           [=](QPainter& p, const QPointF& at) { ControlSymbol(p, at, marker, kSuspect); });
  if (shown.weak)
    legend(picture_texts::WeakPoint(), [=](QPainter& p, const QPointF& at) {
      ControlSymbol(p, at, marker, Qt::white);
      WeakRing(p, at, marker);
    });
  if (shown.area)
    legend(picture_texts::ControlArea(), [=](QPainter& p, const QPointF& at) {
      p.setPen(QPen(kAreaEdge, 1.0, Qt::DashLine));
      p.setBrush(kArea);
      p.drawRect(QRectF(at.x() - 0.5 * lh, at.y() - 0.35 * lh, lh, 0.7 * lh));
    });
  if (shown.inside)
    legend(picture_texts::NewPoint(),
           [=](QPainter& p, const QPointF& at) { NewSymbol(p, at, marker, false); });
  if (shown.outside)
    legend(picture_texts::NewPointOutside(),
           [=](QPainter& p, const QPointF& at) { NewSymbol(p, at, marker, true); });
  if (shown.check)
    legend(picture_texts::CheckPoint(),
           [=](QPainter& p, const QPointF& at) { CheckSymbol(p, at, marker); });
  if (shown.excluded)
    legend(picture_texts::ExcludedPoint(),
           [=](QPainter& p, const QPointF& at) { ExcludedSymbol(p, at, marker); });
  if (shown.ellipses) {
    // The caption reads the factor once the scales are known.
    const double symbolWidth = 1.6 * lh;
    const QString* factor = &scales.ellipseText;
    const auto caption = [factor] {
      return picture_texts::ErrorEllipse(factor->isEmpty() ? QStringLiteral("00000") : *factor);
    };
    items.push_back({[=, &fm] { return symbolWidth + fm.horizontalAdvance(caption()); }, first,
                     [=, &fm](QPainter& p, QPointF at) {
                       const QPointF centre(at.x() + 0.6 * fm.height(),
                                            at.y() + 0.55 * fm.height());
                       p.setPen(QPen(kEllipse, 1.2));
                       p.setBrush(Qt::NoBrush);
                       p.drawEllipse(centre, 0.6 * lh, 0.3 * lh);
                       p.setPen(kInk);
                       p.drawText(QPointF(at.x() + symbolWidth, at.y() + fm.ascent()), caption());
                     }});
    first = false;
  }
  return items;
}

struct Placed {
  const BandItem* item;
  QPointF at;  // from the band's top left
};

// Lays the items out in rows from the left, wrapping where an item would not
// fit; returns the number of rows.
int Flow(const std::vector<BandItem>& items, double width, double rowHeight, double gap,
         std::vector<Placed>& placed) {
  placed.clear();
  double x = 0.0;
  int rows = 0;
  for (const BandItem& item : items) {
    const double w = item.width();
    if (rows == 0 || item.newRow || (x > 0.0 && x + w > width)) {
      ++rows;
      x = 0.0;
    }
    placed.push_back({&item, QPointF(x, (rows - 1) * rowHeight)});
    x += w + gap;
  }
  return rows;
}

// A point's label as the picture writes it.
struct Label {
  QString text;
  QPointF centre;
  QColor colour;
  bool always = false;
};

// The control points' symbols, the suspect ones red and the weakly
// controlled ringed; their labels are asked for in `labels`.
void DrawControlPoints(const Canvas& c, const Solution& a, const Mapping& at,
                       std::vector<QRectF>& symbols, std::vector<Label>& labels) {
  QPainter& p = c.painter;
  for (const PointAnalysis& pt : a.points) {
    if (!Finite(pt.x, pt.y)) continue;
    const QPointF centre = at(pt.x, pt.y);
    if (pt.Weak()) WeakRing(p, centre, c.marker);
    ControlSymbol(p, centre, c.marker, pt.suspect ? kSuspect : Qt::white);
    symbols.emplace_back(centre.x() - c.marker, centre.y() - c.marker, 2.0 * c.marker,
                         2.0 * c.marker);
    labels.push_back(
        {QString::number(pt.id), centre, pt.suspect ? kSuspect : kInk, pt.suspect || pt.Weak()});
  }
}

// The labels beside their points, none over another: those that must stand
// (suspect, weak, check points) first, then the points left out and the
// new points outside the control area, then the rest, as long as there is
// room in `frame`. The lines and the table name every point anyway.
void DrawLabels(const Canvas& c, const std::vector<Label>& labels,
                const std::vector<QRectF>& symbols, const QRectF& frame) {
  std::vector<std::size_t> order(labels.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_partition(order.begin(), order.end(),
                        [&](std::size_t k) { return labels[k].colour != kInk; });
  std::vector<LabelRequest> requests;
  requests.reserve(labels.size());
  const double h = c.fm.height();
  for (const std::size_t k : order)
    requests.push_back(
        {labels[k].centre, QSizeF(c.fm.horizontalAdvance(labels[k].text), h), labels[k].always});
  const std::vector<std::optional<QRectF>> places =
      PlaceLabels(requests, frame, c.marker + 1.0, symbols);
  QPainter& p = c.painter;
  for (std::size_t j = 0; j < order.size(); ++j) {
    if (!places[j]) continue;
    const Label& label = labels[order[j]];
    // A label that must stand may lie over symbols: on a ground of its own.
    if (label.always)
      p.fillRect(places[j]->adjusted(-1.0, 0.0, 1.0, 0.0), QColor(255, 255, 255, 210));
    p.setPen(label.colour);
    p.drawText(QPointF(places[j]->left(), places[j]->top() + c.fm.ascent()), label.text);
  }
}

// The chosen point, ringed.
void DrawHighlight(const Canvas& c, const Solution& a, const Mapping& at, std::int32_t id) {
  const auto ring = [&](double x, double y) {
    if (!Finite(x, y)) return;
    QPainter& p = c.painter;
    p.setPen(QPen(kInk, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at(x, y), 2.6 * c.marker, 2.6 * c.marker);
  };
  for (const PointAnalysis& pt : a.points)
    if (pt.id == id) ring(pt.x, pt.y);
  for (const NewPointAnalysis& np : a.newPoints)
    if (np.id == id) ring(np.x, np.y);
}

// The control area, the new points and the residuals, beneath the control
// points.
void DrawBackground(const Canvas& c, const Solution& a, const Mapping& at, const QPolygonF& hull,
                    double pixelsPerResidual, std::vector<Label>& labels) {
  QPainter& p = c.painter;
  if (hull.size() >= 3) {
    QPolygonF shape;
    for (const QPointF& q : hull) shape << at(q.x(), q.y());
    p.setPen(QPen(kAreaEdge, 1.0, Qt::DashLine));
    p.setBrush(kArea);
    p.drawPolygon(shape);
  }
  for (const NewPointAnalysis& np : a.newPoints) {
    if (np.kind != NewPointAnalysis::Kind::New || !Finite(np.x, np.y)) continue;
    const QPointF centre = at(np.x, np.y);
    NewSymbol(p, centre, c.marker, !np.inside);
    if (!np.inside) labels.push_back({QString::number(np.id), centre, kOutside, false});
  }
  if (pixelsPerResidual > 0.0)
    for (const PointAnalysis& pt : a.points) {
      if (!Finite(pt.x, pt.y) || !Finite(pt.vx, pt.vy)) continue;
      const QPointF from = at(pt.x, pt.y);
      const QPointF to(from.x() + pt.vx * pixelsPerResidual, from.y() - pt.vy * pixelsPerResidual);
      Arrow(p, from, to, 1.8 * c.marker, pt.suspect ? kSuspect : kResidual);
    }
}

// The error ellipses of the transformed points, at their measured
// positions, magnified `factor` times; the major axis's direction is
// counted from +x towards +y.
void DrawEllipses(const Canvas& c, const Solution& a, const Mapping& at, double factor) {
  if (!(factor > 0.0)) return;
  QPainter& p = c.painter;
  p.setPen(QPen(kEllipse, 1.2));
  p.setBrush(Qt::NoBrush);
  for (const NewPointAnalysis& np : a.newPoints) {
    if (!np.ellipse || !Finite(np.x, np.y)) continue;
    const NewPointAnalysis::Ellipse& e = *np.ellipse;
    const double ra = e.a * factor * at.scale, rb = e.b * factor * at.scale;
    if (!Finite(ra, rb) || !std::isfinite(e.thetaGon) || !(ra > 0.0)) continue;
    p.save();
    p.translate(at(np.x, np.y));
    // y runs upwards in the picture and downwards on the device.
    p.rotate(-0.9 * e.thetaGon);
    p.drawEllipse(QPointF(0.0, 0.0), ra, std::max(rb, 0.0));
    p.restore();
  }
}

// The control points out of the fit, each with its identifier: the check
// points with their discrepancies, drawn as the residuals are, and the
// points left out.
void DrawOutOfTheFit(const Canvas& c, const Solution& a, const Mapping& at,
                     double pixelsPerResidual, std::vector<QRectF>& symbols,
                     std::vector<Label>& labels) {
  QPainter& p = c.painter;
  if (pixelsPerResidual > 0.0)
    for (const CheckPointResult& cp : a.checkPoints) {
      if (!Finite(cp.x, cp.y) || !Finite(cp.dX, cp.dY)) continue;
      const QPointF from = at(cp.x, cp.y);
      const QPointF to(from.x() + cp.dX * pixelsPerResidual, from.y() - cp.dY * pixelsPerResidual);
      Arrow(p, from, to, 1.8 * c.marker, kCheck);
    }
  for (const NewPointAnalysis& np : a.newPoints) {
    if (np.kind == NewPointAnalysis::Kind::New || !Finite(np.x, np.y)) continue;
    const QPointF centre = at(np.x, np.y);
    const bool check = np.kind == NewPointAnalysis::Kind::Check;
    if (check)
      CheckSymbol(p, centre, c.marker);
    else
      ExcludedSymbol(p, centre, c.marker);
    symbols.emplace_back(centre.x() - c.marker, centre.y() - c.marker, 2.0 * c.marker,
                         2.0 * c.marker);
    labels.push_back({QString::number(np.id), centre, check ? kCheck : kExcluded, check});
  }
}

}  // namespace

PictureMapping PaintAnalysis(QPainter& painter, const QRectF& area, const Solution& a,
                             QChar decimalSeparator, const PictureOptions& options,
                             const PictureView& view) {
  if (!(area.width() > 0.0 && area.height() > 0.0)) return {};
  // What is seen of the picture: all of it, or the part of a zoomed one in
  // its view.
  const QRectF seen = view.visible ? view.visible->intersected(area) : area;
  if (!(seen.width() > 0.0 && seen.height() > 0.0)) return {};
  painter.save();
  painter.setClipRect(seen);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(area, Qt::white);
  painter.setPen(QPen(kFrame, 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));

  const QFontMetricsF fm(painter.font(), painter.device());
  const Canvas canvas{painter, fm, fm.height(), std::max(2.5, 0.33 * fm.height())};
  const double lh = canvas.lh;
  const double pad = 0.5 * lh;

  double vmax = 0.0;
  for (const PointAnalysis& pt : a.points)
    if (Finite(pt.x, pt.y) && Finite(pt.vx, pt.vy)) vmax = std::max(vmax, std::hypot(pt.vx, pt.vy));
  // The check points' discrepancies at the residuals' magnification.
  for (const CheckPointResult& cp : a.checkPoints)
    if (Finite(cp.x, cp.y) && Finite(cp.dX, cp.dY)) vmax = std::max(vmax, std::hypot(cp.dX, cp.dY));
  const QPolygonF hull = ControlArea(a);
  Shown shown;
  // Residuals are drawn when there are some, at a magnification that stays
  // finite.
  shown.vectors = !a.exact && vmax > 0.0 && std::isfinite(vmax) && std::isfinite(1e6 / vmax);
  shown.suspect = a.suspect.has_value();
  shown.weak = std::any_of(a.points.begin(), a.points.end(),
                           [](const PointAnalysis& pt) { return pt.Weak(); });
  shown.area = hull.size() >= 3;
  const auto any = [&a](NewPointAnalysis::Kind kind, auto&& also) {
    return std::any_of(a.newPoints.begin(), a.newPoints.end(),
                       [&](const NewPointAnalysis& np) { return np.kind == kind && also(np); });
  };
  shown.inside =
      any(NewPointAnalysis::Kind::New, [](const NewPointAnalysis& np) { return np.inside; });
  shown.outside =
      any(NewPointAnalysis::Kind::New, [](const NewPointAnalysis& np) { return !np.inside; });
  const auto always = [](const NewPointAnalysis&) { return true; };
  shown.check = any(NewPointAnalysis::Kind::Check, always);
  shown.excluded = any(NewPointAnalysis::Kind::Excluded, always);
  double amax = 0.0;
  if (options.ellipses)
    for (const NewPointAnalysis& np : a.newPoints)
      if (np.ellipse && Finite(np.x, np.y) && std::isfinite(np.ellipse->a))
        amax = std::max(amax, np.ellipse->a);
  shown.ellipses = amax > 0.0 && std::isfinite(1e6 / amax);

  // The band of scale bars and legend entries: laid out first with the
  // longest bars, so that the drawing gets the rest of the height.
  Scales scales;
  scales.longest = std::clamp(0.22 * seen.width(), 2.0 * lh, 8.0 * lh);
  const std::vector<BandItem> items = BandItems(canvas, shown, a.exact, scales);
  std::vector<Placed> placed;
  const double bandWidth = seen.width() - 2.0 * pad, rowHeight = 1.2 * lh, gap = lh;
  const double bandHeight = Flow(items, bandWidth, rowHeight, gap, placed) * rowHeight;
  // The band at the foot of what is seen, the drawing above it in the
  // whole area.
  const double bandTop = seen.bottom() - pad - bandHeight;
  const double drawingBottom = area.bottom() - pad - bandHeight - pad;
  const QRectF drawing(area.left() + pad, area.top() + pad, area.width() - 2.0 * pad,
                       drawingBottom - area.top() - pad);
  // Room around the points for their labels and for the largest ellipse.
  const double ellipseRoom = std::max(0.05 * std::min(drawing.width(), drawing.height()), 0.8 * lh);
  const Mapping at = FitInto(a, drawing, std::max(1.5 * lh, shown.ellipses ? ellipseRoom : 0.0));
  // What of the drawing is seen, above the band.
  const QRectF frame =
      drawing.intersected(QRectF(seen.left() + pad, seen.top() + pad, seen.width() - 2.0 * pad,
                                 std::max(bandTop - pad - seen.top() - pad, 0.0)));

  // The bars at their round lengths.
  const double pointUnits = RoundLength(scales.longest / at.scale);
  scales.pointBar = pointUnits * at.scale;
  scales.pointLength = LengthText(pointUnits, decimalSeparator);
  if (shown.vectors) {
    const double target = std::max(0.1 * std::min(drawing.width(), drawing.height()), 1.2 * lh);
    scales.pixelsPerResidual = target / vmax;
    const double residualUnits =
        RoundLength(std::min(vmax, scales.longest / scales.pixelsPerResidual));
    scales.residualBar = residualUnits * scales.pixelsPerResidual;
    scales.residualLength = LengthText(residualUnits, decimalSeparator);
  }
  if (shown.ellipses) {
    // The largest ellipse about half as long as the largest residual drawn.
    const double target = ellipseRoom;
    scales.ellipseFactor = RoundLength(target / (amax * at.scale));
    scales.ellipseText = LengthText(scales.ellipseFactor, decimalSeparator);
  }
  // Again with the bars as they are, never in more rows than before; the
  // band stays at the bottom.
  const double bandShift = bandHeight - Flow(items, bandWidth, rowHeight, gap, placed) * rowHeight;

  painter.save();
  painter.setClipRect(frame);
  std::vector<QRectF> symbols;
  std::vector<Label> labels;
  DrawBackground(canvas, a, at, hull, scales.pixelsPerResidual, labels);
  DrawOutOfTheFit(canvas, a, at, scales.pixelsPerResidual, symbols, labels);
  DrawEllipses(canvas, a, at, scales.ellipseFactor);
  DrawControlPoints(canvas, a, at, symbols, labels);
  if (view.highlight) DrawHighlight(canvas, a, at, *view.highlight);
  DrawLabels(canvas, labels, symbols, frame);
  painter.restore();

  if (view.visible) {
    // Over a zoomed drawing the band keeps a ground of its own.
    painter.fillRect(QRectF(seen.left(), bandTop + bandShift - 0.5 * pad, seen.width(),
                            seen.bottom() - bandTop - bandShift + 0.5 * pad),
                     Qt::white);
    painter.setPen(QPen(kFrame, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(seen.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  for (const Placed& p : placed)
    p.item->draw(painter, QPointF(seen.left() + pad + p.at.x(), bandTop + bandShift + p.at.y()));
  painter.restore();
  return at;
}

}  // namespace coordconv
