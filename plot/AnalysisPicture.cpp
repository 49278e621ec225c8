#include "plot/AnalysisPicture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "output/AnalysisLines.h"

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
QPolygonF ControlArea(const FitAnalysis& a) {
  QPolygonF hull;
  for (const std::size_t k : a.controlHull) {
    if (k >= a.points.size() || !Finite(a.points[k].x, a.points[k].y)) return {};
    hull << QPointF(a.points[k].x, a.points[k].y);
  }
  return hull;
}

// A piece of the band beneath the drawing: a scale bar or a legend entry.
struct BandItem {
  std::function<double()> width;
  bool newRow = false;  // starts a row of its own
  std::function<void(QPainter&, const QPointF& topLeft)> draw;
};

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

}  // namespace

void PaintAnalysis(QPainter& painter, const QRectF& area, const FitAnalysis& a,
                   QChar decimalSeparator) {
  if (!(area.width() > 0.0 && area.height() > 0.0)) return;
  painter.save();
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(area, Qt::white);
  painter.setPen(QPen(kFrame, 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));

  const QFontMetricsF fm(painter.font(), painter.device());
  const double lh = fm.height();
  const double pad = 0.5 * lh;
  const double marker = std::max(2.5, 0.33 * lh);
  const double gap = lh;  // between band items

  // The points in measured coordinates, finite ones only.
  std::vector<QPointF> all;
  for (const PointAnalysis& pt : a.points)
    if (Finite(pt.x, pt.y)) all.emplace_back(pt.x, pt.y);
  for (const NewPointAnalysis& np : a.newPoints)
    if (Finite(np.x, np.y)) all.emplace_back(np.x, np.y);

  double vmax = 0.0;
  for (const PointAnalysis& pt : a.points)
    if (Finite(pt.x, pt.y) && Finite(pt.vx, pt.vy)) vmax = std::max(vmax, std::hypot(pt.vx, pt.vy));
  // Residuals are drawn when there are some, at a magnification that stays
  // finite.
  const bool vectors = !a.exact && vmax > 0.0 && std::isfinite(vmax) && std::isfinite(1e6 / vmax);
  const bool anySuspect = a.suspect.has_value();
  const bool anyWeak = std::any_of(a.points.begin(), a.points.end(),
                                   [](const PointAnalysis& pt) { return pt.Weak(); });
  const bool anyInside = std::any_of(a.newPoints.begin(), a.newPoints.end(),
                                     [](const NewPointAnalysis& np) { return np.inside; });
  const bool anyOutside = std::any_of(a.newPoints.begin(), a.newPoints.end(),
                                      [](const NewPointAnalysis& np) { return !np.inside; });
  const QPolygonF hull = ControlArea(a);
  const bool hasArea = hull.size() >= 3;

  // The band of scale bars and legend entries: laid out first with the
  // longest bars, so that the drawing gets the rest of the height.
  const double barMax = std::clamp(0.22 * area.width(), 2.0 * lh, 8.0 * lh);
  const double tick = 0.3 * lh;
  double pointBar = barMax, residualBar = barMax;
  QString pointLength, residualLength;
  std::vector<BandItem> items;
  const auto textItem = [&](const QString& text, bool newRow) {
    const double width = fm.horizontalAdvance(text);
    items.push_back({[width] { return width; }, newRow,
                     [text, &fm](QPainter& p, QPointF at) {
                       p.setPen(kInk);
                       p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
                     }});
  };
  const auto barItem = [&](const QString& caption, double* bar, QString* length) {
    const double captionWidth = fm.horizontalAdvance(caption + QStringLiteral(" "));
    // The bar's width: its longest before the scales are known, then its own.
    const auto width = [=, &fm] {
      return captionWidth + *bar + 0.3 * fm.height() +
             fm.horizontalAdvance(length->isEmpty() ? QStringLiteral("0000000") : *length);
    };
    items.push_back(
        {width, false, [=, &fm](QPainter& p, QPointF at) {
           p.setPen(kInk);
           p.drawText(QPointF(at.x(), at.y() + fm.ascent()), caption);
           const QPointF left(at.x() + captionWidth, at.y() + 0.55 * fm.height());
           ScaleBar(p, left, *bar, tick);
           p.setPen(kInk);
           p.drawText(QPointF(left.x() + *bar + 0.3 * fm.height(), at.y() + fm.ascent()), *length);
         }});
  };
  const auto legendItem = [&](const QString& text,
                              std::function<void(QPainter&, const QPointF&)> symbol) {
    const double symbolWidth = 1.6 * lh;
    const double width = symbolWidth + fm.horizontalAdvance(text);
    items.push_back({[width] { return width; }, false,
                     [=, &fm](QPainter& p, QPointF at) {
                       symbol(p, QPointF(at.x() + 0.6 * fm.height(), at.y() + 0.55 * fm.height()));
                       p.setPen(kInk);
                       p.drawText(QPointF(at.x() + symbolWidth, at.y() + fm.ascent()), text);
                     }});
  };

  textItem(QStringLiteral("Γραφική κλίμακα:"), false);
  barItem(QStringLiteral("σημεία"), &pointBar, &pointLength);
  if (vectors)
    barItem(QStringLiteral("υπόλοιπα"), &residualBar, &residualLength);
  else
    textItem(a.exact ? QStringLiteral("ακριβής προσαρμογή (μηδενικά υπόλοιπα)")
                     : QStringLiteral("μηδενικά υπόλοιπα"),
             false);
  bool first = true;
  const auto legend = [&](const QString& text, std::function<void(QPainter&, const QPointF&)> s) {
    legendItem(text, std::move(s));
    items.back().newRow = first;
    first = false;
  };
  legend(QStringLiteral("σημείο ελέγχου"),
         [=](QPainter& p, const QPointF& c) { ControlSymbol(p, c, marker, Qt::white); });
  if (vectors)
    legend(QStringLiteral("υπόλοιπο, μεγεθυμένο"), [=](QPainter& p, const QPointF& c) {
      Arrow(p, QPointF(c.x() - 0.5 * lh, c.y()), QPointF(c.x() + 0.7 * lh, c.y()), 1.5 * marker,
            kResidual);
    });
  if (anySuspect)
    legend(QStringLiteral("ύποπτο σημείο"),
           [=](QPainter& p, const QPointF& c) { ControlSymbol(p, c, marker, kSuspect); });
  if (anyWeak)
    legend(QStringLiteral("σημείο με ασθενή έλεγχο"), [=](QPainter& p, const QPointF& c) {
      ControlSymbol(p, c, marker, Qt::white);
      WeakRing(p, c, marker);
    });
  if (hasArea)
    legend(QStringLiteral("περιοχή των σημείων ελέγχου"), [=](QPainter& p, const QPointF& c) {
      p.setPen(QPen(kAreaEdge, 1.0, Qt::DashLine));
      p.setBrush(kArea);
      p.drawRect(QRectF(c.x() - 0.5 * lh, c.y() - 0.35 * lh, lh, 0.7 * lh));
    });
  if (anyInside)
    legend(QStringLiteral("νέο σημείο"),
           [=](QPainter& p, const QPointF& c) { NewSymbol(p, c, marker, false); });
  if (anyOutside)
    legend(QStringLiteral("νέο σημείο εκτός της περιοχής των σημείων ελέγχου"),
           [=](QPainter& p, const QPointF& c) { NewSymbol(p, c, marker, true); });

  // Rows of the band, from the left, wrapping where an item would not fit.
  struct Placed {
    const BandItem* item;
    QPointF at;
  };
  std::vector<Placed> placed;
  const double bandWidth = area.width() - 2.0 * pad;
  const double rowHeight = 1.2 * lh;
  const auto flow = [&] {
    placed.clear();
    double x = 0.0;
    int rows = 0;
    for (const BandItem& item : items) {
      const double width = item.width();
      if (rows == 0 || item.newRow || (x > 0.0 && x + width > bandWidth)) {
        ++rows;
        x = 0.0;
      }
      placed.push_back({&item, QPointF(x, (rows - 1) * rowHeight)});
      x += width + gap;
    }
    return rows;
  };
  const double bandHeight = flow() * rowHeight;
  const double bandTop = area.bottom() - pad - bandHeight;

  // The drawing: room around the points for their labels.
  const QRectF drawing(area.left() + pad, area.top() + pad, area.width() - 2.0 * pad,
                       bandTop - pad - area.top() - pad);
  const double inner = 1.5 * lh;
  double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
  if (!all.empty()) {
    minX = maxX = all.front().x();
    minY = maxY = all.front().y();
    for (const QPointF& q : all) {
      minX = std::min(minX, q.x());
      maxX = std::max(maxX, q.x());
      minY = std::min(minY, q.y());
      maxY = std::max(maxY, q.y());
    }
  }
  double extentX = maxX - minX, extentY = maxY - minY;
  if (!(extentX > 0.0) && !(extentY > 0.0)) extentX = extentY = 1.0;  // every point on one spot
  if (!(extentX > 0.0)) extentX = extentY;
  if (!(extentY > 0.0)) extentY = extentX;
  const double room = std::max(drawing.width() - 2.0 * inner, 1.0);
  const double roomY = std::max(drawing.height() - 2.0 * inner, 1.0);
  double s = std::min(room / extentX, roomY / extentY);
  if (!(s > 0.0) || !std::isfinite(s)) s = 1.0;
  // The centre is taken half-way in double before any product, so that
  // national-grid coordinates keep their digits.
  const double midX = minX + 0.5 * (maxX - minX), midY = minY + 0.5 * (maxY - minY);
  const QPointF centre = drawing.center();
  const auto at = [&](double px, double py) {
    return QPointF(centre.x() + (px - midX) * s, centre.y() - (py - midY) * s);
  };

  // The bars at their round lengths.
  const double pointUnits = RoundLength(barMax / s);
  pointBar = pointUnits * s;
  pointLength = LengthText(pointUnits, decimalSeparator);
  double k = 0.0;  // pixels per unit of residual
  if (vectors) {
    const double target = std::max(0.1 * std::min(drawing.width(), drawing.height()), 1.2 * lh);
    k = target / vmax;
    const double residualUnits = RoundLength(std::min(vmax, barMax / k));
    residualBar = residualUnits * k;
    residualLength = LengthText(residualUnits, decimalSeparator);
  }

  // Again with the bars as they are, never in more rows than before; the
  // band stays at the bottom.
  const double bandShift = bandHeight - flow() * rowHeight;

  painter.save();
  painter.setClipRect(drawing.intersected(area));
  if (hasArea) {
    QPolygonF shape;
    for (const QPointF& q : hull) shape << at(q.x(), q.y());
    painter.setPen(QPen(kAreaEdge, 1.0, Qt::DashLine));
    painter.setBrush(kArea);
    painter.drawPolygon(shape);
  }
  for (const NewPointAnalysis& np : a.newPoints) {
    if (!Finite(np.x, np.y)) continue;
    const QPointF c = at(np.x, np.y);
    NewSymbol(painter, c, marker, !np.inside);
    if (!np.inside) {
      painter.setPen(kOutside);
      painter.drawText(QPointF(c.x() + marker + 2.0, c.y() + fm.ascent() + 1.0),
                       QString::number(np.id));
    }
  }
  if (vectors)
    for (std::size_t i = 0; i < a.points.size(); ++i) {
      const PointAnalysis& pt = a.points[i];
      if (!Finite(pt.x, pt.y) || !Finite(pt.vx, pt.vy)) continue;
      const QPointF c = at(pt.x, pt.y);
      Arrow(painter, c, QPointF(c.x() + pt.vx * k, c.y() - pt.vy * k), 1.8 * marker,
            pt.suspect ? kSuspect : kResidual);
    }
  // The symbols first, then each label at the corner of its point where it
  // covers least of the labels placed before it and of the symbols. Where
  // points crowd so that a label would lie mostly on others, it is left out,
  // unless its point is suspect or weakly controlled: the picture stays
  // readable, and the lines name those points anyway.
  std::vector<QRectF> symbols, labels;
  for (const PointAnalysis& pt : a.points) {
    if (!Finite(pt.x, pt.y)) continue;
    const QPointF c = at(pt.x, pt.y);
    if (pt.Weak()) WeakRing(painter, c, marker);
    ControlSymbol(painter, c, marker, pt.suspect ? kSuspect : Qt::white);
    symbols.emplace_back(c.x() - marker, c.y() - marker, 2.0 * marker, 2.0 * marker);
  }
  const auto overlap = [](const std::vector<QRectF>& rects, const QRectF& r) {
    double area = 0.0;
    for (const QRectF& t : rects) {
      const QRectF both = r.intersected(t);
      area += both.width() * both.height();
    }
    return area;
  };
  // The marked points first, so that theirs are the labels that stand.
  std::vector<const PointAnalysis*> order;
  for (const PointAnalysis& pt : a.points)
    if (pt.suspect || pt.Weak()) order.push_back(&pt);
  for (const PointAnalysis& pt : a.points)
    if (!pt.suspect && !pt.Weak()) order.push_back(&pt);
  for (const PointAnalysis* pt : order) {
    if (!Finite(pt->x, pt->y)) continue;
    const QPointF c = at(pt->x, pt->y);
    const QString label = QString::number(pt->id);
    const double w = fm.horizontalAdvance(label), h = fm.height(), d = marker + 1.0;
    const QRectF corners[] = {
        QRectF(c.x() + d, c.y() - d - h, w, h), QRectF(c.x() - d - w, c.y() - d - h, w, h),
        QRectF(c.x() + d, c.y() + d, w, h), QRectF(c.x() - d - w, c.y() + d, w, h)};
    const QRectF* best = nullptr;
    double least = 0.0;
    for (const QRectF& r : corners) {
      // A corner that leaves the drawing is the last choice: it is clipped.
      const double outside = drawing.contains(r) ? 0.0 : 16.0 * w * h;
      const double cost = 4.0 * overlap(labels, r) + overlap(symbols, r) + outside;
      if (best == nullptr || cost < least) {
        least = cost;
        best = &r;
      }
    }
    const bool marked = pt->suspect || pt->Weak();
    if (!marked && overlap(labels, *best) > 0.25 * w * h) continue;
    labels.push_back(*best);
    painter.setPen(pt->suspect ? kSuspect : kInk);
    painter.drawText(QPointF(best->left(), best->top() + fm.ascent()), label);
  }
  painter.restore();

  for (const Placed& p : placed)
    p.item->draw(painter, QPointF(area.left() + pad + p.at.x(), bandTop + bandShift + p.at.y()));
  painter.restore();
}

}  // namespace coordconv
