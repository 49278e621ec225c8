// The labels of the picture's points, placed so that none covers another:
// each beside its point, at the first of eight places around it that covers
// neither another label nor a symbol; a label that finds no such place
// within the frame is dropped, except the
// labels that must stand (the suspect, weakly controlled and check points),
// which take the place where they cover least, moved into the frame.
//
// Method: the frame is cut into cells about as large as a label; each label
// placed and each symbol is kept in the cells it touches, so that a place is
// tried against its few neighbours only, and n labels are placed in time
// linear in n.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace coordconv {

struct LabelRequest {
  QPointF centre;       // of the point's symbol, in the device's coordinates
  QSizeF size;          // of the label's text
  bool always = false;  // stands even where it covers others
};

// The place of each label (in the order asked), none for a label dropped.
// `clearance` is the distance kept from the point's centre (the symbol's
// half width and a little more); `symbols` are the rectangles of the
// points' symbols, which only the labels that must stand may cover. Requests are taken in their
// order, those that must stand first, so that earlier labels keep their places. A point outside the
// frame gets no label.
std::vector<std::optional<QRectF>> PlaceLabels(std::span<const LabelRequest> requests,
                                               const QRectF& frame, double clearance,
                                               std::span<const QRectF> symbols);

}  // namespace coordconv
