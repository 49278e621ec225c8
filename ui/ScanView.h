// The scan as the digitizing window shows it: drawn from its tiles
// (ScanTiles.h) at the level of detail that suits the zoom, turned by the
// view's rotation, with the control points' markers and their residuals,
// and a magnifier at the cursor while a point is being placed. The wheel
// zooms at the cursor, a drag pans (the right button in every mode, the left
// one in the pan mode), a marker is dragged to move its point; the keys
// + and - zoom, the arrows pan, F fits the scan to the view, 1 shows it at
// one pixel to a pixel, [ and ] turn the view.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include "exchange/ScanReader.h"

namespace coordconv {

class ScanTiles;

class ScanView : public QWidget {
 public:
  enum class Mode { Pan, AddControl, AddNew };

  // A point drawn on the scan: where it is, its colour and label, and where
  // its residual arrow ends (before the magnification), if it has one.
  struct Marker {
    enum class Kind { Control, New };
    Kind kind = Kind::Control;
    std::size_t index = 0;  // the caller's, among the points of its kind
    exchange::ScanPlace place;
    QColor colour;
    QString label;
    std::optional<exchange::ScanPlace> residualEnd;
    bool selected = false;
    bool movable = true;
  };

  explicit ScanView(QWidget* parent);

  // The scan's tiles (not owned; nullptr: none).
  void SetTiles(ScanTiles* tiles);
  void SetMarkers(std::vector<Marker> markers);
  const std::vector<Marker>& Markers() const { return markers_; }
  void SetResidualScale(double scale);
  double ResidualScale() const { return residualScale_; }
  void SetMode(Mode mode);
  Mode CurrentMode() const { return mode_; }

  void FitToWindow();
  void OneToOne();
  // Zooms by `factor` keeping the scan's point under `at` (view pixels).
  void ZoomBy(double factor, QPointF at);
  void Rotate(double degrees);
  void CentreOn(exchange::ScanPlace place);
  // View pixels per scan pixel, and the rotation in degrees.
  double Scale() const { return scale_; }
  double Rotation() const { return rotation_; }
  exchange::ScanPlace Centre() const { return centre_; }

  QTransform ViewTransform() const;
  QPointF ViewOf(exchange::ScanPlace place) const;
  exchange::ScanPlace PlaceAt(QPointF view) const;

  // A click in an add mode, at the place clicked.
  std::function<void(exchange::ScanPlace)> clicked;
  // A marker dragged to `place`.
  std::function<void(Marker::Kind kind, std::size_t index, exchange::ScanPlace place)> dragged;
  // A marker clicked (selected).
  std::function<void(Marker::Kind kind, std::size_t index)> markerClicked;
  // The cursor over the scan at `place`.
  std::function<void(exchange::ScanPlace place)> hovered;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PaintScan(QPainter& painter, const QTransform& t, bool ask);
  void PaintMarkers(QPainter& painter);
  void PaintMagnifier(QPainter& painter);
  std::optional<std::size_t> MarkerAt(QPointF view) const;

  ScanTiles* tiles_ = nullptr;
  std::vector<Marker> markers_;
  double residualScale_ = 1.0;
  Mode mode_ = Mode::Pan;
  double scale_ = 1.0, rotation_ = 0.0;
  exchange::ScanPlace centre_;
  bool fitted_ = false;  // the view has been fitted to the scan once
  // A press of the mouse and what it does.
  std::optional<QPointF> press_;
  bool panning_ = false, moved_ = false;
  std::optional<std::size_t> dragging_;
  std::optional<QPointF> cursor_;
};

}  // namespace coordconv
