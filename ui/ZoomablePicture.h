// The picture of a fit as a view to explore: the wheel zooms about the
// cursor, a drag pans, a double click fits the whole picture to the view.
// From the keyboard: + and − zoom about the centre, the arrows pan, 0 fits.
// A click on a point chooses it (PointClicked); a point chosen elsewhere is
// ringed and brought to the middle of the view (ShowPoint).
//
// Method: the picture is painted by PaintAnalysis into an area `zoom` times
// the view's size, placed at an offset kept as a fraction of the view's
// size, so that a resized view shows the same part. The symbols and texts
// keep their size; only the distances between the points grow.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QChar>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "plot/AnalysisPicture.h"

class QThreadPool;

namespace coordconv {

struct Solution;

class ZoomablePicture : public QWidget {
 public:
  explicit ZoomablePicture(QWidget* parent);
  ~ZoomablePicture() override;

  // Contract: the analysis outlives its showing, or is replaced first; null
  // shows an empty picture. The zoom and the offset stay. The worker paints
  // a copy of it.
  void SetAnalysis(const Solution* analysis, QChar decimalSeparator);
  // What the picture shows beyond a plain fit's; none of it at first.
  void SetOptions(const PictureOptions& options);
  const PictureOptions& Options() const { return options_; }

  double Zoom() const { return zoom_; }
  // The area the picture is painted into, in the view's coordinates.
  QRectF PictureArea() const;

  // Whether the image of what the picture shows now is still being painted.
  bool Painting() const { return arrived_ != request_; }

  // Rings the point with identifier `id` (none: no point) and, when the
  // picture is zoomed, moves it so that the point stands in the middle of
  // the view.
  void ShowPoint(std::optional<std::int32_t> id);
  std::optional<std::int32_t> ShownPoint() const { return highlight_; }
  // Where a point of the analysis is in the view now; none when the
  // picture has not been painted or has no such point.
  std::optional<QPointF> WhereIs(std::int32_t id) const;
  // The point nearest to `at` (view coordinates) within a few pixels.
  std::optional<std::int32_t> PointAt(const QPointF& at) const;
  // What a click on a point asks for.
  void SetPointClicked(std::function<void(std::int32_t)> clicked) { clicked_ = std::move(clicked); }

  // Zooms by `factor` about `at` (view coordinates), within 1 to 500.
  void ZoomAbout(const QPointF& at, double factor);
  // Moves the picture by `by` pixels.
  void Pan(const QPointF& by);
  // The whole picture in the view.
  void FitToView();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Asks the worker for the image of the analysis in the area now.
  void Render();
  // The measured coordinates of point `id`, if the analysis has it.
  std::optional<QPointF> Measured(std::int32_t id) const;

  const Solution* analysis_ = nullptr;
  std::shared_ptr<const Solution> copy_;  // what the worker paints
  // The last image come, and the area it shows the picture in.
  QImage image_;
  QRectF imageArea_;
  PictureMapping mapping_;  // of the last image, in its area
  std::uint64_t request_ = 0;
  std::uint64_t arrived_ = 0;
  std::atomic<std::uint64_t> wanted_ = 0;
  std::unique_ptr<QThreadPool> pool_;
  QChar decimal_ = u'.';
  PictureOptions options_;
  std::optional<std::int32_t> highlight_;
  double zoom_ = 1.0;
  QPointF offset_;  // the area's top left, as fractions of the view's width and height
  bool dragging_ = false;
  QPoint dragFrom_;
  QPoint pressedAt_;
  bool moved_ = false;  // since the press: a drag, not a click
  std::function<void(std::int32_t)> clicked_;
};

}  // namespace coordconv
