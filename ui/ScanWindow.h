// The digitizing window, "Ψηφιοποίηση σάρωσης": a scanned map with the
// program's control points on it and their analysis beside it, live. A
// click in the mode "Προσθήκη σημείου" makes a control point whose measured
// coordinates are those of the click in the scan's measured system
// (exchange/ScanReader.h); its known coordinates are typed, proposed by the
// current fit's prediction. Markers are dragged to move their points, and
// the table, the analysis lines, the markers (coloured by role and
// suspicion, as the control-points window marks them) and the residual
// vectors (brought onto the scan through the inverse Jacobian at each
// point) follow every change, the fit computed in the session's worker.
// The points are the program's one ControlPointsSession, which the
// control-points window shows too; every change is a step of its history.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QString>
#include <QWidget>

#include "adjust/ControlBlock.h"
#include "adjust/Transformation.h"
#include "exchange/ScanReader.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QTableView;
class QTableWidget;
class QToolButton;

namespace coordconv {

class AnalysisLinesView;
class ControlPointsModel;
class ControlPointsSession;
class QtWindowing;
class ScanTiles;
class ScanView;

class ScanWindow : public QWidget {
 public:
  // What the user gives for a new control point.
  struct PointEntry {
    std::int32_t id = 0;
    std::optional<double> X, Y;
    std::optional<double> sigma;
  };
  // Asks for the known coordinates of a point measured at (x, y), starting
  // from `proposal`; none: cancelled. The window's own dialog by default;
  // the tests answer for the user.
  // For a new point only the identifier is asked for.
  using AskPoint = std::function<std::optional<PointEntry>(
      double x, double y, const PointEntry& proposal, bool newPoint)>;

  ScanWindow(ControlPointsSession& session, QtWindowing& windowing, QWidget* parent = nullptr);
  ~ScanWindow() override;

  // Reads the scan at `path` (off this thread, with progress while its
  // overviews are made); on a refusal a message names the reason and the
  // window keeps what it showed. Returns whether it was read.
  bool OpenScan(const QString& path);
  // "Άνοιγμα σάρωσης…": asks for a scan.
  void ChooseScan();
  const QString& ScanPath() const { return path_; }
  const exchange::ScanLayout* Info() const;

  // A control point at `place` on the scan, its known coordinates asked for.
  void AddPointAt(exchange::ScanPlace place);
  // The control point `index` (file order) moved to `place` on the scan.
  void MovePointTo(std::size_t index, exchange::ScanPlace place);
  // A new point at `place`, its identifier asked for, and one moved.
  void AddNewPointAt(exchange::ScanPlace place);
  void MoveNewPointTo(std::size_t index, exchange::ScanPlace place);
  void DeleteSelected();
  // The known points that a click asks which one it is; the unused one
  // nearest to the click's prediction is proposed once the points in give a
  // fit. Returns whether the list was read.
  bool LoadKnownPoints(const QString& path);
  const std::vector<ControlPair>& KnownPoints() const { return known_; }
  // Saves the points: a .points file (the current fit's, with its residuals),
  // a CSV with roles, or the program's input file, by the name's ending.
  bool SavePoints(const QString& path);
  void SetAskPoint(AskPoint ask) { ask_ = std::move(ask); }
  // What "Σημεία ελέγχου…" does: shows the control-points window on the
  // session (set by the main window).
  void SetShowControlPoints(std::function<void()> show) { showControlPoints_ = std::move(show); }
  QComboBox& ModelList() { return *models_; }
  // Whether the edits of the points may be lost: there are none, or the
  // user answers "Ναι" to the control-points window's question.
  bool MayLoseEdits();

  ScanView& View() { return *view_; }
  QTableView& Table() { return *table_; }
  QTableWidget& NewPointsTable() { return *newTable_; }
  AnalysisLinesView& LinesView() { return *lines_; }
  ScanTiles* Tiles() { return tiles_.get(); }
  QString StatusText() const;
  // Whether tiles are still being read, a fit computed or overviews made.
  bool Busy() const;
  // Whether the overviews of the scan are being made in the background.
  bool MakingOverviews() const;

 private:
  // Overviews made in a worker while the scan shows.
  struct Building {
    std::atomic<bool> stop{false}, finished{false};
    std::atomic<int> done{0};
    std::thread worker;
  };
  void Build();
  void Show(const QString& path, std::unique_ptr<exchange::ScanReader> reader);
  bool MakeOverviewsWaiting(const QString& path, const QString& cache);
  void MakeOverviewsInBackground(const QString& path, const QString& cache);
  void StopOverviews();
  void Refresh();
  void ShowMarkers();
  void SelectRow(std::size_t index);
  std::optional<PointEntry> AskWithDialog(double x, double y, const PointEntry& proposal,
                                          bool newPoint);
  void ShowNewPoints();
  std::optional<TransformedPoint> Predicted(double x, double y) const;
  // The next free identifier and the fit's prediction at m.
  PointEntry ProposalAt(const exchange::MeasuredPoint& m);
  std::int32_t NextIdentifier() const;

  ControlPointsSession& session_;
  QtWindowing& windowing_;
  QString path_;
  std::unique_ptr<ScanTiles> tiles_;
  ScanView* view_ = nullptr;
  QTableView* table_ = nullptr;
  QTableWidget* newTable_ = nullptr;
  ControlPointsModel* model_ = nullptr;
  AnalysisLinesView* lines_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QToolButton* stopBuilding_ = nullptr;
  std::shared_ptr<Building> building_;
  QLabel* cursor_ = nullptr;
  QLabel* system_ = nullptr;
  QToolButton* pan_ = nullptr;
  QToolButton* add_ = nullptr;
  QToolButton* addNew_ = nullptr;
  QToolButton* undo_ = nullptr;
  QToolButton* redo_ = nullptr;
  QDoubleSpinBox* residualScale_ = nullptr;
  // Whether the user set the residuals' magnification; until then it
  // follows the fit.
  bool scaleChosen_ = false;
  AskPoint ask_;
  std::function<void()> showControlPoints_;
  QComboBox* models_ = nullptr;
  std::vector<ControlPair> known_;
  int listener_ = 0;
  int historyListener_ = 0;
};

}  // namespace coordconv
