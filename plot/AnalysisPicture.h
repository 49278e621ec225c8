// The picture of a fit: the control points at their measured positions with
// their residuals magnified, the weakly controlled and the suspect points,
// the control area and the new points, with scale bars and a legend.
#pragma once

#include <cstdint>
#include <optional>

#include <QChar>
#include <QPointF>
#include <QRectF>

#include "adjust/Solution.h"

class QPainter;

namespace coordconv {

// What the picture shows beyond a plain fit's.
struct PictureOptions {
  // The new points' error ellipses, where the analysis has them, magnified
  // by a round factor that the legend states.
  bool ellipses = false;
};

// How a view shows the picture.
struct PictureView {
  // The part of the device that is seen, when the picture is painted larger
  // than its view (zoomed): the legend and the scale bars stand at its
  // foot, and the labels within it.
  std::optional<QRectF> visible;
  // The point (control, check, left out or new) drawn with a ring around
  // it, as the one chosen.
  std::optional<std::int32_t> highlight;
};

// Where the picture put the measured coordinates: x to the right, y up, one
// scale; `scale` is 0 when nothing was drawn.
struct PictureMapping {
  double scale = 0.0;  // device units per unit of the coordinates
  double midX = 0.0, midY = 0.0;
  QPointF centre;  // where (midX, midY) lies
  // The centre is taken half-way in double before any product, so that
  // national-grid coordinates keep their digits.
  QPointF operator()(double x, double y) const {
    return QPointF(centre.x() + (x - midX) * scale, centre.y() - (y - midY) * scale);
  }
};

// Paints the picture of `a` into `area` of the painter's device, with the
// painter's font for every text and numbers written with the given decimal
// separator. x runs to the right and y upwards, both at one scale. Leaves
// the painter's state as it found it. Returns where the points went.
PictureMapping PaintAnalysis(QPainter& painter, const QRectF& area, const Solution& a,
                             QChar decimalSeparator, const PictureOptions& options = {},
                             const PictureView& view = {});

}  // namespace coordconv
