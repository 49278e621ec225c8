/*
 * Draws a scan from cached tiles and turns mouse, wheel and key input into changes of the view or
 * calls to the owner. ViewTransform, built from the centre, scale and rotation, is the one mapping
 * between scan and view pixels; painting, picking and zooming go through it or its inverse.
 * paintEvent draws the scan, then the markers, then the magnifier, and only its main pass asks for
 * missing tiles. A press, the moves after it and its release share press_, moved_, panning_ and
 * dragging_. The std::function members may be empty and are tested before they are called.
 */
#include "ui/ScanView.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "ui/ScanTiles.h"

namespace coordconv {
namespace {

// Radii are in view pixels, so markers and the lens keep their size at any zoom. The pick radius
// exceeds the drawn one, which makes a marker easier to hit.
constexpr double kMarkerRadius = 6.0;
constexpr double kPickRadius = 9.0;
constexpr double kLensRadius = 80.0;
constexpr double kLensZoom = 4.0;
// The lower limit stays above zero, which keeps ViewTransform invertible.
constexpr double kSmallestScale = 1e-4, kLargestScale = 64.0;
const QColor kBackground(0x9e, 0x9e, 0x9e);

}  // namespace

ScanView::ScanView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held, and neither hovered nor the
  // magnifier would follow the cursor.
  setMouseTracking(true);
  // Qt then paints no background of its own, so paintEvent has to fill the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(240, 200);
}

void ScanView::SetTiles(ScanTiles* tiles) {
  tiles_ = tiles;
  // The old centre and scale mean nothing on another scan. If there is no width yet, the first
  // paintEvent does the fitting.
  fitted_ = false;
  if (tiles_ != nullptr && width() > 0) FitToWindow();
  update();
}

void ScanView::SetMarkers(std::vector<Marker> markers) {
  markers_ = std::move(markers);
  update();
}

void ScanView::SetResidualScale(double scale) {
  residualScale_ = scale;
  update();
}

void ScanView::SetMode(Mode mode) {
  mode_ = mode;
  setCursor(mode == Mode::Pan ? Qt::OpenHandCursor : Qt::CrossCursor);
  update();
}

void ScanView::FitToWindow() {
  if (tiles_ == nullptr) return;
  const exchange::ScanLayout& info = tiles_->Info();
  const double r = rotation_ * M_PI / 180.0;
  const double c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
  // The size of the box around the turned scan: 4000 x 3000 at 90 degrees gives w = 3000 and h =
  // 4000. In a view of 808 x 608 the scale is then min(800 / 3000, 600 / 4000) = 0.15, with 4
  // pixels left free on each side.
  const double w = info.width * c + info.height * s, h = info.width * s + info.height * c;
  scale_ = std::clamp(std::min((width() - 8) / std::max(1.0, w), (height() - 8) / std::max(1.0, h)),
                      kSmallestScale, kLargestScale);
  centre_ = {info.width / 2.0, info.height / 2.0};
  fitted_ = true;
  update();
}

void ScanView::OneToOne() {
  scale_ = 1.0;
  update();
}

void ScanView::ZoomBy(double factor, QPointF at) {
  // Taken before the scale changes, since PlaceAt uses the current transform.
  const exchange::ScanPlace before = PlaceAt(at);
  scale_ = std::clamp(scale_ * factor, kSmallestScale, kLargestScale);
  // The same place under `at` again.
  const QPointF drift = ViewOf(before) - at;
  // The drift is brought into scan pixels through the inverse, so it holds for a turned view too.
  // Going from scale 1 to 2 with `at` 100 pixels right of the middle, the place lands at 200, the
  // drift is 100, and the centre moves 50 columns right. At a scale limit nothing changes and the
  // drift is zero.
  const QTransform back = ViewTransform().inverted();
  const QPointF c0 = back.map(QPointF(width() / 2.0, height() / 2.0));
  const QPointF c1 = back.map(QPointF(width() / 2.0, height() / 2.0) + drift);
  centre_ = {centre_.column + (c1.x() - c0.x()), centre_.row + (c1.y() - c0.y())};
  update();
}

void ScanView::Rotate(double degrees) {
  // Keeps the angle within -180 to 180: 175 + 10 becomes -175.
  rotation_ = std::remainder(rotation_ + degrees, 360.0);
  update();
}

void ScanView::CentreOn(exchange::ScanPlace place) {
  centre_ = place;
  update();
}

QTransform ScanView::ViewTransform() const {
  QTransform t;
  // Qt applies the last call first: a place is taken relative to the centre, scaled, turned, then
  // moved to the middle of the widget. Another order would turn or scale about the wrong point.
  t.translate(width() / 2.0, height() / 2.0);
  t.rotate(rotation_);
  t.scale(scale_, scale_);
  t.translate(-centre_.column, -centre_.row);
  return t;
}

QPointF ScanView::ViewOf(exchange::ScanPlace place) const {
  return ViewTransform().map(QPointF(place.column, place.row));
}

exchange::ScanPlace ScanView::PlaceAt(QPointF view) const {
  const QPointF p = ViewTransform().inverted().map(view);
  return {p.x(), p.y()};
}

void ScanView::PaintScan(QPainter& painter, const QTransform& t, bool ask) {
  const exchange::ScanLayout& info = tiles_->Info();
  // The length of the first row of the matrix is the scale whatever the rotation, and includes the
  // lens's zoom when the magnifier calls.
  const double scale = std::hypot(t.m11(), t.m12());
  // The coarsest level that still has at least the detail the view shows: at scale 0.3, log2(3.33)
  // = 1.74 gives level 1, whose pixels are drawn 0.6 view pixels wide. Above scale 1 the result is
  // negative and clamps to 0.
  const int level =
      std::clamp(static_cast<int>(std::floor(std::log2(1.0 / std::max(scale, 1e-12)))), 0,
                 tiles_->Levels() - 1);
  // Read before setTransform, while the clip is still in view pixels. The magnifier's clip limits
  // the work to the lens; with no clip the whole widget counts.
  QRectF seen = t.inverted().mapRect(
      QRectF(painter.clipBoundingRect().isEmpty() ? QRectF(rect()) : painter.clipBoundingRect()));
  seen = seen.intersected(QRectF(0, 0, info.width, info.height));
  painter.save();
  painter.setTransform(t);
  // From scale 2 up the scan's pixels are shown as plain squares.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 2.0);
  std::vector<ScanTiles::Key> wanted;
  if (!seen.isEmpty()) {
    const double span = double(ScanTiles::kTile) * double(1ll << level);
    const int c0 = std::max(0, static_cast<int>(std::floor(seen.left() / span)));
    const int c1 = std::min(tiles_->Columns(level) - 1, static_cast<int>(seen.right() / span));
    const int r0 = std::max(0, static_cast<int>(std::floor(seen.top() / span)));
    const int r1 = std::min(tiles_->Rows(level) - 1, static_cast<int>(seen.bottom() / span));
    const double cc = (centre_.column / span), cr = (centre_.row / span);
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        const ScanTiles::Key key{level, c, r};
        // The last column and row cover only what is left of the scan: at level 2 a tile spans
        // 1024 pixels, so column 2 of a scan 3000 wide covers 952.
        const QRectF area(c * span, r * span, std::min(span, info.width - c * span),
                          std::min(span, info.height - r * span));
        if (const QImage* image = tiles_->Find(key)) {
          painter.drawImage(area, *image);
          continue;
        }
        wanted.push_back(key);
        // A coarser tile stands in until this one comes.
        for (int up = level + 1; up < tiles_->Levels(); ++up) {
          const int shift = up - level;
          // Column 5 of level 1 lies in column 5 >> 2 = 1 of level 3. Its area starts at 2560,
          // that tile at 2048, so the source starts at (2560 - 2048) / 8 = 64 and is 512 / 8 = 64
          // pixels wide.
          const ScanTiles::Key coarse{up, c >> shift, r >> shift};
          if (const QImage* image = tiles_->Find(coarse)) {
            const double upSpan = double(ScanTiles::kTile) * double(1ll << up);
            const QRectF whole(coarse.column * upSpan, coarse.row * upSpan,
                               image->width() * double(1ll << up),
                               image->height() * double(1ll << up));
            const QRectF source =
                QRectF((area.left() - whole.left()) / double(1ll << up),
                       (area.top() - whole.top()) / double(1ll << up),
                       area.width() / double(1ll << up), area.height() / double(1ll << up));
            painter.drawImage(area, *image, source);
            break;
          }
        }
      }
    }
    // Nearest to the view's centre first, since Want takes its keys in order of importance.
    std::sort(wanted.begin(), wanted.end(), [&](const ScanTiles::Key& a, const ScanTiles::Key& b) {
      return std::hypot(a.column + 0.5 - cc, a.row + 0.5 - cr) <
             std::hypot(b.column + 0.5 - cc, b.row + 0.5 - cr);
    });
  }
  painter.restore();
  if (ask) {
    // The coarsest level first, so that something of the scan shows at once.
    const int top = tiles_->Levels() - 1;
    if (tiles_->Find({top, 0, 0}) == nullptr) wanted.insert(wanted.begin(), {top, 0, 0});
    // Called even with an empty list, because each Want replaces the tiles still waiting from an
    // earlier view.
    tiles_->Want(wanted);
  }
}

void ScanView::PaintMarkers(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Marker& m : markers_) {
    const QPointF at = ViewOf(m.place);
    if (m.residualEnd) {
      // The magnification is applied in scan pixels, so arrows zoom and turn with the scan: 0.2
      // pixels at 100 times is 20 scan pixels, or 10 view pixels at scale 0.5.
      const exchange::ScanPlace end{
          m.place.column + (m.residualEnd->column - m.place.column) * residualScale_,
          m.place.row + (m.residualEnd->row - m.place.row) * residualScale_};
      const QPointF to = ViewOf(end);
      painter.setPen(QPen(QColor(0x15, 0x65, 0xc0), 2.0));
      painter.drawLine(at, to);
      const QPointF d = to - at;
      const double len = std::hypot(d.x(), d.y());
      // An arrow shorter than its head gets none; this also keeps the division by len away from
      // zero.
      if (len > 6.0) {
        const QPointF u = d / len, n(-u.y(), u.x());
        QPolygonF head;
        head << to << to - 8.0 * u + 4.0 * n << to - 8.0 * u - 4.0 * n;
        painter.setBrush(QColor(0x15, 0x65, 0xc0));
        painter.drawPolygon(head);
      }
    }
    painter.setPen(
        QPen(m.selected ? QColor(Qt::yellow) : QColor(Qt::black), m.selected ? 3.0 : 1.5));
    painter.setBrush(m.colour);
    if (m.kind == Marker::Kind::New)
      painter.drawRect(QRectF(at - QPointF(kMarkerRadius - 1, kMarkerRadius - 1),
                              QSizeF(2 * kMarkerRadius - 2, 2 * kMarkerRadius - 2)));
    else
      painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawLine(at - QPointF(kMarkerRadius + 4, 0), at - QPointF(kMarkerRadius - 2, 0));
    painter.drawLine(at + QPointF(kMarkerRadius - 2, 0), at + QPointF(kMarkerRadius + 4, 0));
    if (!m.label.isEmpty()) {
      const QPointF textAt = at + QPointF(kMarkerRadius + 3, -kMarkerRadius - 2);
      QPainterPath path;
      path.addText(textAt, font(), m.label);
      // A white outline goes under the black text, so that the label can be read on dark parts of
      // the scan.
      painter.setPen(QPen(Qt::white, 3.0));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
      painter.setPen(Qt::black);
      painter.drawText(textAt, m.label);
    }
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void ScanView::PaintMagnifier(QPainter& painter) {
  if (!cursor_ || mode_ == Mode::Pan || tiles_ == nullptr) return;
  // Above and to the right of the cursor, inside the view.
  QPointF centre = *cursor_ + QPointF(kLensRadius + 24, -kLensRadius - 24);
  // std::clamp needs its lower bound not above the upper one. The minimum widget size of 240 x 200
  // gives 82 to 158 across and 82 to 118 down; a larger lens needs a larger minimum.
  centre.setX(std::clamp(centre.x(), kLensRadius + 2, width() - kLensRadius - 2));
  centre.setY(std::clamp(centre.y(), kLensRadius + 2, height() - kLensRadius - 2));
  QTransform lens;
  lens.translate(centre.x(), centre.y());
  lens.scale(kLensZoom, kLensZoom);
  // The point under the cursor lands in the middle of the lens, and one 10 pixels from it lands 40
  // away.
  lens.translate(-cursor_->x(), -cursor_->y());
  painter.save();
  QPainterPath circle;
  circle.addEllipse(centre, kLensRadius, kLensRadius);
  painter.setClipPath(circle);
  painter.fillPath(circle, kBackground);
  // The view's transform acts first, then the lens. Nothing is asked for here, as that would
  // replace the tiles wanted by the main view; a coarser tile stands in for a finer one not there.
  PaintScan(painter, ViewTransform() * lens, false);
  painter.setClipping(false);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Qt::black, 2.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, kLensRadius, kLensRadius);
  painter.setPen(QPen(Qt::red, 1.0));
  painter.drawLine(centre - QPointF(12, 0), centre + QPointF(12, 0));
  painter.drawLine(centre - QPointF(0, 12), centre + QPointF(0, 12));
  painter.restore();
}

void ScanView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  if (tiles_ == nullptr) return;
  if (!fitted_) FitToWindow();
  PaintScan(painter, ViewTransform(), true);
  PaintMarkers(painter);
  if (mode_ != Mode::Pan && hasFocus()) {
    // The cross that Enter takes a point under.
    const QPointF c(width() / 2.0, height() / 2.0);
    painter.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 1.0, Qt::DashLine));
    painter.drawLine(c - QPointF(14, 0), c + QPointF(14, 0));
    painter.drawLine(c - QPointF(0, 14), c + QPointF(0, 14));
  }
  PaintMagnifier(painter);
}

void ScanView::resizeEvent(QResizeEvent*) {
  if (!fitted_ && tiles_ != nullptr) FitToWindow();
}

void ScanView::wheelEvent(QWheelEvent* event) {
  // One notch of a wheel is 120 units, so two notches zoom by 1.25 squared, 1.5625; finer devices
  // give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0.0) ZoomBy(std::pow(1.25, steps), event->position());
  event->accept();
}

std::optional<std::size_t> ScanView::MarkerAt(QPointF view) const {
  std::optional<std::size_t> best;
  double nearest = kPickRadius;
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    const QPointF d = ViewOf(markers_[i].place) - view;
    const double distance = std::hypot(d.x(), d.y());
    // On equal distances the later marker wins, which is the one drawn on top.
    if (distance <= nearest) {
      nearest = distance;
      best = i;
    }
  }
  return best;
}

void ScanView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  press_ = event->position();
  moved_ = false;
  panning_ = event->button() == Qt::RightButton || event->button() == Qt::MiddleButton;
  dragging_.reset();
  if (event->button() == Qt::LeftButton) {
    // A movable marker comes before the mode, so it can be dragged even while panning. In an add
    // mode a left press elsewhere sets neither flag and may become a click on release.
    if (const auto m = MarkerAt(event->position()); m && markers_[*m].movable) {
      dragging_ = m;
    } else if (mode_ == Mode::Pan) {
      panning_ = true;
    }
  }
  if (panning_) setCursor(Qt::ClosedHandCursor);
}

void ScanView::mouseMoveEvent(QMouseEvent* event) {
  cursor_ = event->position();
  if (hovered) hovered(PlaceAt(event->position()));
  if (press_) {
    const QPointF d = event->position() - *press_;
    // Moves of up to 3 pixels still count as a click; once passed, the flag stays set until the
    // next press.
    if (std::hypot(d.x(), d.y()) > 3.0) moved_ = true;
    if (panning_ && moved_) {
      const exchange::ScanPlace from = PlaceAt(*press_), to = PlaceAt(event->position());
      centre_ = {centre_.column - (to.column - from.column), centre_.row - (to.row - from.row)};
      // Each move pans by the step since the last one, so the start has to follow the cursor.
      press_ = event->position();
    } else if (dragging_ && moved_) {
      markers_[*dragging_].place = PlaceAt(event->position());
      // The arrow belongs to the old place. The owner hears of the move only on release, through
      // dragged.
      markers_[*dragging_].residualEnd.reset();
    }
  }
  update();
}

void ScanView::mouseReleaseEvent(QMouseEvent* event) {
  // The press is copied and cleared before any callback runs, so that a callback leading back into
  // the view finds no press under way.
  const bool wasPanning = panning_;
  const auto wasDragging = dragging_;
  const bool wasMoved = moved_;
  press_.reset();
  panning_ = false;
  dragging_.reset();
  setCursor(mode_ == Mode::Pan ? Qt::OpenHandCursor : Qt::CrossCursor);
  if (event->button() != Qt::LeftButton || wasPanning) return;
  if (wasDragging) {
    if (wasMoved) {
      if (dragged)
        dragged(markers_[*wasDragging].kind, markers_[*wasDragging].index,
                PlaceAt(event->position()));
    } else if (markerClicked) {
      markerClicked(markers_[*wasDragging].kind, markers_[*wasDragging].index);
    }
    return;
  }
  if (!wasMoved && mode_ != Mode::Pan && clicked) clicked(PlaceAt(event->position()));
}

void ScanView::leaveEvent(QEvent*) {
  cursor_.reset();
  update();
}

void ScanView::keyPressEvent(QKeyEvent* event) {
  const QPointF middle(width() / 2.0, height() / 2.0);
  const double step = std::min(width(), height()) / 8.0;
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomBy(1.25, middle);
      break;
    case Qt::Key_Minus:
      ZoomBy(1 / 1.25, middle);
      break;
    case Qt::Key_F:
      FitToWindow();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
      // From the keyboard: the arrows bring the place under the cross in the
      // middle, and Enter takes it.
      if (mode_ != Mode::Pan && clicked) clicked(PlaceAt(middle));
      break;
    case Qt::Key_1:
      OneToOne();
      break;
    case Qt::Key_BracketLeft:
      Rotate(-5.0);
      break;
    case Qt::Key_BracketRight:
      Rotate(5.0);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const QPointF d = event->key() == Qt::Key_Left    ? QPointF(-step, 0)
                        : event->key() == Qt::Key_Right ? QPointF(step, 0)
                        : event->key() == Qt::Key_Up    ? QPointF(0, -step)
                                                        : QPointF(0, step);
      // The step is taken in view pixels and mapped back, so an arrow moves along the screen even
      // when the scan is turned.
      CentreOn(PlaceAt(middle + d));
      break;
    }
    default:
      // Unhandled keys go to the base class, which lets the parent have them.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace coordconv
