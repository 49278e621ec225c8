#include "ui/ZoomablePicture.h"

#include <algorithm>
#include <cmath>

#include <limits>

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>
#include <QWheelEvent>

#include "adjust/Solution.h"
#include "plot/AnalysisPicture.h"
#include "ui/ControlPointsTexts.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

constexpr double kLeastZoom = 1.0;
constexpr double kMostZoom = 500.0;
constexpr double kKeyZoom = 1.25;  // one press of + or −
constexpr double kKeyPan = 0.1;    // one press of an arrow, of the view's size

}  // namespace

ZoomablePicture::ZoomablePicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ControlPointsPicture"));
  setAccessibleName(ui_texts::PictureName());
  setAccessibleDescription(points_texts::PictureDescription());
  setToolTip(points_texts::PictureTip());
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::OpenHandCursor);
  setMinimumSize(200, 160);
  pool_ = std::make_unique<QThreadPool>();
  pool_->setMaxThreadCount(1);
}

ZoomablePicture::~ZoomablePicture() {
  // An image under way is finished before the view goes; posted, it goes
  // with the view.
  wanted_ = std::numeric_limits<std::uint64_t>::max();
  pool_->waitForDone();
}

void ZoomablePicture::SetOptions(const PictureOptions& options) {
  options_ = options;
  Render();
}

void ZoomablePicture::SetAnalysis(const Solution* analysis, QChar decimalSeparator) {
  analysis_ = analysis;
  decimal_ = decimalSeparator;
  copy_ = analysis != nullptr ? std::make_shared<const Solution>(*analysis) : nullptr;
  if (copy_ == nullptr) image_ = QImage();
  Render();
}

void ZoomablePicture::Render() {
  const std::uint64_t request = ++request_;
  update();
  const QSize size = this->size();
  if (copy_ == nullptr || size.isEmpty()) {
    arrived_ = request;
    return;
  }
  wanted_ = request;
  const PictureView view{.visible = QRectF(rect()), .highlight = highlight_};
  pool_->start([this, request, analysis = copy_, area = PictureArea(), size,
                ratio = devicePixelRatioF(), dpiX = logicalDpiX(), dpiY = logicalDpiY(),
                font = font(), decimal = decimal_, options = options_, view] {
    if (wanted_.load() != request) return;
    // An image of the view's size and resolution, whose texts measure as
    // the view's would.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
    image.fill(Qt::white);
    PictureMapping mapping;
    {
      QPainter painter(&image);
      painter.setFont(font);
      mapping = PaintAnalysis(painter, area, *analysis, decimal, options, view);
    }
    QMetaObject::invokeMethod(
        this,
        [this, request, area, mapping, image = std::move(image)] {
          if (request < arrived_) return;
          image_ = image;
          imageArea_ = area;
          mapping_ = mapping;
          arrived_ = request;
          update();
        },
        Qt::QueuedConnection);
  });
}

QRectF ZoomablePicture::PictureArea() const {
  const double w = width(), h = height();
  return {offset_.x() * w, offset_.y() * h, zoom_ * w, zoom_ * h};
}

void ZoomablePicture::ZoomAbout(const QPointF& at, double factor) {
  if (!(factor > 0.0) || !std::isfinite(factor) || width() <= 0 || height() <= 0) return;
  const double zoom = std::clamp(zoom_ * factor, kLeastZoom, kMostZoom);
  if (zoom == kLeastZoom) {
    FitToView();
    return;
  }
  // The point under `at` stays where it is: the area's corner moves away
  // from it by the ratio of the zooms.
  const QRectF area = PictureArea();
  const double ratio = zoom / zoom_;
  const QPointF corner = at - (at - area.topLeft()) * ratio;
  zoom_ = zoom;
  offset_ = QPointF(corner.x() / width(), corner.y() / height());
  Render();
}

std::optional<QPointF> ZoomablePicture::Measured(std::int32_t id) const {
  if (copy_ == nullptr) return std::nullopt;
  for (const PointAnalysis& p : copy_->points)
    if (p.id == id) return QPointF(p.x, p.y);
  for (const NewPointAnalysis& p : copy_->newPoints)
    if (p.id == id) return QPointF(p.x, p.y);
  return std::nullopt;
}

std::optional<QPointF> ZoomablePicture::WhereIs(std::int32_t id) const {
  const std::optional<QPointF> m = Measured(id);
  const QRectF& then = imageArea_;
  if (!m || !(mapping_.scale > 0.0) || !(then.width() > 0.0 && then.height() > 0.0))
    return std::nullopt;
  // Painted in the last image's area, moved and scaled to the area now.
  const QPointF in = mapping_(m->x(), m->y());
  const QRectF now = PictureArea();
  return QPointF(now.left() + (in.x() - then.left()) * now.width() / then.width(),
                 now.top() + (in.y() - then.top()) * now.height() / then.height());
}

std::optional<std::int32_t> ZoomablePicture::PointAt(const QPointF& at) const {
  if (copy_ == nullptr) return std::nullopt;
  constexpr double kReach = 8.0;  // pixels
  std::optional<std::int32_t> nearest;
  double least = kReach * kReach;
  const auto consider = [&](std::int32_t id) {
    const std::optional<QPointF> p = WhereIs(id);
    if (!p) return;
    const double dx = p->x() - at.x(), dy = p->y() - at.y();
    if (dx * dx + dy * dy <= least) {
      least = dx * dx + dy * dy;
      nearest = id;
    }
  };
  for (const PointAnalysis& p : copy_->points) consider(p.id);
  for (const NewPointAnalysis& p : copy_->newPoints) consider(p.id);
  return nearest;
}

void ZoomablePicture::ShowPoint(std::optional<std::int32_t> id) {
  if (highlight_ == id) return;
  highlight_ = id;
  // Unzoomed, every point is in view already.
  if (id && zoom_ > kLeastZoom)
    if (const std::optional<QPointF> p = WhereIs(*id)) {
      Pan(QRectF(rect()).center() - *p);
      return;
    }
  Render();
}

void ZoomablePicture::Pan(const QPointF& by) {
  if (width() <= 0 || height() <= 0) return;
  offset_ += QPointF(by.x() / width(), by.y() / height());
  Render();
}

void ZoomablePicture::FitToView() {
  zoom_ = 1.0;
  offset_ = QPointF();
  Render();
}

void ZoomablePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (analysis_ == nullptr) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, points_texts::NoPicture());
    return;
  }
  if (image_.isNull()) return;
  // The last image, moved and scaled from the area it was painted in to
  // the area now: each point of the picture where it is now.
  const QRectF now = PictureArea();
  const QRectF& then = imageArea_;
  if (now == then) {
    painter.drawImage(QPointF(0.0, 0.0), image_);
    return;
  }
  if (!(then.width() > 0.0 && then.height() > 0.0)) return;
  const double sx = now.width() / then.width(), sy = now.height() / then.height();
  const QSizeF shown = QSizeF(image_.size()) / image_.devicePixelRatio();
  const QRectF target(now.left() - then.left() * sx, now.top() - then.top() * sy,
                      shown.width() * sx, shown.height() * sy);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, image_);
}

void ZoomablePicture::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Render();
}

void ZoomablePicture::wheelEvent(QWheelEvent* event) {
  // One notch of the wheel (120) zooms by a fifth.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0.0) {
    event->ignore();
    return;
  }
  ZoomAbout(event->position(), std::pow(1.2, notches));
  event->accept();
}

void ZoomablePicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  moved_ = false;
  dragFrom_ = pressedAt_ = event->position().toPoint();
  setCursor(Qt::ClosedHandCursor);
}

void ZoomablePicture::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  // A hand's tremor is no drag.
  if (!moved_ && (at - pressedAt_).manhattanLength() < 4) return;
  moved_ = true;
  Pan(at - dragFrom_);
  dragFrom_ = at;
}

void ZoomablePicture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
  if (moved_) return;
  if (const std::optional<std::int32_t> id = PointAt(event->position()); id && clicked_) {
    // Ringed where it is: the point clicked is in view already.
    if (highlight_ != id) {
      highlight_ = id;
      Render();
    }
    clicked_(*id);
  }
}

void ZoomablePicture::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FitToView();
}

void ZoomablePicture::keyPressEvent(QKeyEvent* event) {
  const QPointF centre = QRectF(rect()).center();
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomAbout(centre, kKeyZoom);
      break;
    case Qt::Key_Minus:
      ZoomAbout(centre, 1.0 / kKeyZoom);
      break;
    case Qt::Key_0:
    case Qt::Key_Home:
      FitToView();
      break;
    case Qt::Key_Left:
      Pan(QPointF(kKeyPan * width(), 0.0));
      break;
    case Qt::Key_Right:
      Pan(QPointF(-kKeyPan * width(), 0.0));
      break;
    case Qt::Key_Up:
      Pan(QPointF(0.0, kKeyPan * height()));
      break;
    case Qt::Key_Down:
      Pan(QPointF(0.0, -kKeyPan * height()));
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace coordconv
