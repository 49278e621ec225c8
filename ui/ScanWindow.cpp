/*
 * Joins the scan view, the points' tables and the analysis to one ControlPointsSession. User edits
 * go to the session, whose listener calls Refresh, and that fills the tables, the lines and the
 * markers again, so the widgets hold no points of their own. OpenScan replaces the tiles through
 * Show, after making overviews first or alongside when the scan needs them. Background threads
 * never touch widgets: they leave numbers in atomics or queue a call to the window's thread.
 * StopOverviews must run before the scan changes or the window goes.
 */
#include "ui/ScanWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "adjust/ModelRegistry.h"
#include "commands/ControlPointsSession.h"
#include "input/GcpFile.h"
#include "input/ReadControlFile.h"
#include "output/AnalysisLines.h"
#include "output/ModelTexts.h"
#include "ui/AnalysisPanel.h"
#include "ui/ControlPointsTable.h"
#include "ui/ControlPointsTexts.h"
#include "ui/DigitizingTexts.h"
#include "ui/ProgramMessage.h"
#include "ui/QtWindowing.h"
#include "ui/ScanTiles.h"
#include "ui/ScanView.h"
#include "ui/ScanWarp.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

// The control-points window's colours of the roles and marks.
const QColor kControl(Qt::white);
// ShowMarkers picks among these: excluded and check go by the point's role, while suspect and weak
// replace the control colour only when there is a fit.
const QColor kSuspect(0xd3, 0x2f, 0x2f);
const QColor kWeak(0xef, 0x6c, 0x00);
const QColor kCheck(0x80, 0xcb, 0xc4);
const QColor kExcluded(0x8a, 0x8a, 0x8a);
const QColor kNew(0xc8, 0xc8, 0xc8);

QToolButton* MakeTool(QWidget* parent, const char* name, const QString& text, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(tip);
  b->setAutoRaise(false);
  return b;
}

// The scans' overviews that the program makes, apart from the user's files.
QString OverviewFolder() {
  // Only names the folder and does not make it; the result is empty when the platform gives no
  // cache location.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("scans"));
}

// The measured displacement (dx, dy) whose image under the Jacobian j is
// (dX, dY); none when j is singular.
std::optional<std::pair<double, double>> Preimage(const Jacobian& j, double dX, double dY) {
  const double det = j.dXdx * j.dYdy - j.dXdy * j.dYdx;
  // Written as a negated comparison so that a NaN determinant is refused along with zero.
  if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return std::nullopt;
  // Cramer's rule for the 2 x 2 system. With dXdx = 2, dYdy = 4 and zeros elsewhere, det is 8, and
  // (2, 4) comes from (4 * 2 / 8, 2 * 4 / 8) = (1, 1).
  return std::pair{(j.dYdy * dX - j.dXdy * dY) / det, (j.dXdx * dY - j.dYdx * dX) / det};
}

}  // namespace

ScanWindow::ScanWindow(ControlPointsSession& session, QtWindowing& windowing, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), windowing_(windowing) {
  // Refits then run beside the window, so a Refresh may find no fit yet; it asks Refitting before
  // explaining why.
  session_.SetRefitInWorker(true);
  ask_ = [this](double x, double y, const PointEntry& proposal, bool newPoint) {
    return AskWithDialog(x, y, proposal, newPoint);
  };
  // The widgets must exist before the listeners are added, since Refresh and showHistory write to
  // them.
  Build();
  listener_ = session_.AddListener([this](ControlPointsSession::Change) { Refresh(); });
  const auto showHistory = [this] {
    undo_->setEnabled(session_.History().CanUndo());
    redo_->setEnabled(session_.History().CanRedo());
  };
  historyListener_ = session_.History().AddListener(showHistory);
  // The listener hears only of later changes, so the buttons get their first state here.
  showHistory();
  Refresh();
}

ScanWindow::~ScanWindow() {
  // The overview worker holds a pointer to this window, so it is joined before anything else is
  // taken down.
  StopOverviews();
  // The session outlives the window and would otherwise call into a window that is gone.
  session_.RemoveListener(listener_);
  session_.History().RemoveListener(historyListener_);
  // The tiles' worker stops before the view that draws them goes.
  view_->SetTiles(nullptr);
  tiles_.reset();
}

void ScanWindow::Build() {
  setObjectName(QStringLiteral("ScanWindow"));
  setWindowTitle(digitizing_texts::EmptyTitle());
  setMinimumSize(640, 420);
  QSize size(1400, 860);
  // At most 92 percent of the free screen, though never below the minimum size: a free area of
  // 1024 x 768 gives about 942 x 707.
  if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() * 0.92);
  resize(size.expandedTo(minimumSize()));

  auto* open = MakeTool(this, "OpenScan", digitizing_texts::OpenScanButton(),
                        digitizing_texts::OpenScanTip());
  pan_ = MakeTool(this, "PanMode", digitizing_texts::PanButton(), digitizing_texts::PanTip());
  add_ = MakeTool(this, "AddMode", digitizing_texts::AddPointButton(),
                  digitizing_texts::AddPointTip());
  addNew_ = MakeTool(this, "AddNewMode", digitizing_texts::NewPointButton(),
                     digitizing_texts::NewPointTip());
  // The three mode buttons are not an exclusive group; setMode below keeps exactly one of them
  // checked.
  addNew_->setCheckable(true);
  pan_->setCheckable(true);
  add_->setCheckable(true);
  pan_->setChecked(true);
  auto* fit = MakeTool(this, "FitView", digitizing_texts::FitButton(), digitizing_texts::FitTip());
  auto* one = MakeTool(this, "OneToOne", digitizing_texts::OneToOneButton(),
                       digitizing_texts::OneToOneTip());
  auto* left = MakeTool(this, "TurnLeft", QStringLiteral("-5°"), digitizing_texts::TurnLeftTip());
  auto* right =
      MakeTool(this, "TurnRight", QStringLiteral("+5°"), digitizing_texts::TurnRightTip());
  undo_ = MakeTool(this, "Undo", digitizing_texts::UndoButton(), QString());
  redo_ = MakeTool(this, "Redo", digitizing_texts::RedoButton(), QString());
  auto* remove = MakeTool(this, "DeletePoint", digitizing_texts::DeleteButton(),
                          digitizing_texts::DeleteTip());
  models_ = new QComboBox(this);
  models_->setObjectName(QStringLiteral("ScanModelList"));
  for (const ModelProperties& m : AllModels())
    models_->addItem(ModelTitle(m.model), static_cast<int>(m.model));
  // findData gives -1 for a model not in the list, and the first entry is shown then.
  models_->setCurrentIndex(
      std::max(0, models_->findData(static_cast<int>(session_.CurrentModel()))));
  models_->setMinimumWidth(models_->sizeHint().width());
  auto* modelCaption = new QLabel(digitizing_texts::ModelCaption(), this);
  modelCaption->setBuddy(models_);
  auto* warp = new QToolButton(this);
  warp->setObjectName(QStringLiteral("WarpScan"));
  // path_ is read when the command runs; while no scan is open it is empty, and the command asks
  // for a scan itself.
  warp->setDefaultAction(ScanWarpAction(this, session_, [this] { return path_; }));
  auto* pointsWindow = MakeTool(this, "ShowControlPoints", digitizing_texts::ControlPointsButton(),
                                digitizing_texts::ControlPointsTip());
  auto* knownList =
      MakeTool(this, "KnownPoints", digitizing_texts::KnownButton(), digitizing_texts::KnownTip());
  auto* save =
      MakeTool(this, "SavePoints", digitizing_texts::SaveButton(), digitizing_texts::SaveTip());
  auto* scaleCaption = new QLabel(digitizing_texts::ResidualScaleCaption(), this);
  residualScale_ = new QDoubleSpinBox(this);
  residualScale_->setObjectName(QStringLiteral("ResidualScale"));
  residualScale_->setRange(1.0, 1e6);
  residualScale_->setDecimals(0);
  residualScale_->setValue(100.0);
  residualScale_->setPrefix(QStringLiteral("x"));
  scaleCaption->setBuddy(residualScale_);

  // Two rows, so that every button shows whole at 1024 x 768: the scan and
  // the view, then the points.
  auto* tools = new QHBoxLayout;
  tools->setSpacing(4);
  for (QWidget* w :
       std::initializer_list<QWidget*>{open, pan_, add_, addNew_, fit, one, left, right})
    tools->addWidget(w);
  tools->addStretch(1);
  tools->addWidget(warp);
  tools->addWidget(pointsWindow);
  auto* edits = new QHBoxLayout;
  edits->setSpacing(4);
  for (QWidget* w : std::initializer_list<QWidget*>{undo_, redo_, remove, knownList, save,
                                                    scaleCaption, residualScale_})
    edits->addWidget(w);
  edits->addStretch(1);

  view_ = new ScanView(this);
  view_->setObjectName(QStringLiteral("ScanView"));
  // The connection to the spin box is made further down and carries only later changes, so the
  // first value is handed over here.
  view_->SetResidualScale(residualScale_->value());
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("ScanPointsTable"));
  model_ = new ControlPointsModel(table_);
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  table_->setItemDelegateForColumn(ControlPointsModel::kRole, new RoleDelegate(table_));
  // The model changes nothing itself: it passes each edit to the session by the point's index
  // there, and the session's listener shows the result.
  model_->SetRoleRequest([this](std::size_t index, Role role) { session_.SetRole(index, role); });
  model_->SetSigmaRequest([this](std::size_t index, std::optional<double> sigma) {
    session_.SetPointSigma(index, sigma);
  });
  // The session may refuse an edit. The reason goes to the status line, and false tells the model
  // that the edit was not taken.
  model_->SetPointRequest([this](std::size_t index, const ControlPair& point) {
    auto edited = session_.EditPoint(index, point);
    if (!edited) status_->setText(EditRefusalText(edited.error()));
    return edited.has_value();
  });
  lines_ = new AnalysisLinesView(this);
  lines_->setObjectName(QStringLiteral("ScanLines"));
  auto* linesArea = new QScrollArea(this);
  linesArea->setWidget(lines_);
  // Refresh gives the lines a fixed size from their text, and the area scrolls over it.
  linesArea->setWidgetResizable(false);

  // The seven columns match the cells that ShowNewPoints fills, in the same order.
  newTable_ = new QTableWidget(0, 7, this);
  newTable_->setObjectName(QStringLiteral("ScanNewPointsTable"));
  newTable_->setHorizontalHeaderLabels(digitizing_texts::NewPointColumns());
  newTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
  newTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  newTable_->verticalHeader()->hide();
  // The model above the points' table.
  auto* modelBox = new QWidget(this);
  auto* modelRow = new QHBoxLayout(modelBox);
  modelRow->setContentsMargins(0, 0, 0, 0);
  modelRow->addWidget(modelCaption);
  modelRow->addWidget(models_, 1);
  auto* tableBox = new QWidget(this);
  auto* tableColumn = new QVBoxLayout(tableBox);
  tableColumn->setContentsMargins(0, 0, 0, 0);
  tableColumn->addWidget(modelBox);
  tableColumn->addWidget(table_, 1);
  auto* side = new QSplitter(Qt::Vertical, this);
  side->addWidget(tableBox);
  side->addWidget(newTable_);
  side->addWidget(linesArea);
  side->setStretchFactor(0, 3);
  side->setStretchFactor(1, 1);
  side->setStretchFactor(2, 2);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(view_);
  split->addWidget(side);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("ScanStatus"));
  system_ = new QLabel(this);
  cursor_ = new QLabel(this);
  cursor_->setObjectName(QStringLiteral("ScanCursor"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("OverviewsProgress"));
  // Thousandths, the unit in which the overview worker reports.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(160);
  progress_->setToolTip(digitizing_texts::OverviewsInBackground());
  progress_->hide();
  stopBuilding_ = MakeTool(this, "StopOverviews", ui_texts::Cancel(),
                           digitizing_texts::OverviewsInBackground());
  stopBuilding_->hide();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(progress_);
  bottom->addWidget(stopBuilding_);
  bottom->addWidget(system_);
  bottom->addWidget(cursor_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(tools);
  layout->addLayout(edits);
  layout->addWidget(split, 1);
  layout->addLayout(bottom);

  // The one place where the mode changes, so the view and the buttons agree; a click on a checked
  // button checks it again. The focus returns to the view, which needs it for Enter and the
  // arrows.
  const auto setMode = [this](ScanView::Mode m) {
    view_->SetMode(m);
    pan_->setChecked(m == ScanView::Mode::Pan);
    add_->setChecked(m == ScanView::Mode::AddControl);
    addNew_->setChecked(m == ScanView::Mode::AddNew);
    view_->setFocus();
  };
  connect(open, &QToolButton::clicked, this, [this] { ChooseScan(); });
  // setMode is a local of Build, so these handlers keep a copy of it.
  connect(pan_, &QToolButton::clicked, this, [=] { setMode(ScanView::Mode::Pan); });
  connect(add_, &QToolButton::clicked, this, [=] { setMode(ScanView::Mode::AddControl); });
  connect(addNew_, &QToolButton::clicked, this, [=] { setMode(ScanView::Mode::AddNew); });
  connect(fit, &QToolButton::clicked, view_, &ScanView::FitToWindow);
  connect(one, &QToolButton::clicked, view_, &ScanView::OneToOne);
  connect(left, &QToolButton::clicked, this, [this] { view_->Rotate(-5.0); });
  connect(right, &QToolButton::clicked, this, [this] { view_->Rotate(5.0); });
  connect(undo_, &QToolButton::clicked, this, [this] { session_.History().Undo(); });
  connect(redo_, &QToolButton::clicked, this, [this] { session_.History().Redo(); });
  connect(remove, &QToolButton::clicked, this, [this] { DeleteSelected(); });
  connect(models_, &QComboBox::currentIndexChanged, this, [this](int) {
    const auto chosen = static_cast<Model>(models_->currentData().toInt());
    // Skips a choice that the session already has, which would start a needless refit.
    if (session_.CurrentModel() != chosen) session_.SetModel(chosen);
  });
  connect(pointsWindow, &QToolButton::clicked, this, [this] {
    if (showControlPoints_) showControlPoints_();
  });
  connect(stopBuilding_, &QToolButton::clicked, this, [this] { StopOverviews(); });
  // The overview worker only stores a number; this timer brings it to the bar five times a second
  // while building_ is set.
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, [this] {
    if (building_) progress_->setValue(building_->done.load());
  });
  poll->start(200);
  const auto chooseKnown = [this] {
    const QString path = QFileDialog::getOpenFileName(this, digitizing_texts::KnownTitle(),
                                                      QString(), digitizing_texts::KnownFilter());
    if (!path.isEmpty()) LoadKnownPoints(path);
  };
  connect(knownList, &QToolButton::clicked, this, chooseKnown);
  connect(save, &QToolButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, digitizing_texts::SaveTitle(),
                                                      QString(), digitizing_texts::SaveFilter());
    if (!path.isEmpty()) SavePoints(path);
  });
  connect(residualScale_, &QDoubleSpinBox::valueChanged, view_, &ScanView::SetResidualScale);
  // Once the user has finished with the box, ShowMarkers no longer picks the magnification.
  // setValue from the program does not send this signal, so it does not count as a choice.
  connect(residualScale_, &QDoubleSpinBox::editingFinished, this, [this] { scaleChosen_ = true; });
  const auto shortcut = [this](const QKeySequence& keys, std::function<void()> f) {
    auto* s = new QShortcut(keys, this);
    connect(s, &QShortcut::activated, this, std::move(f));
  };
  shortcut(QKeySequence::Open, [this] { ChooseScan(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_K), chooseKnown);
  shortcut(QKeySequence::Undo, [this] { session_.History().Undo(); });
  shortcut(QKeySequence::Redo, [this] { session_.History().Redo(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { session_.History().Redo(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_A), [=] { setMode(ScanView::Mode::AddControl); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [=] { setMode(ScanView::Mode::AddNew); });
  shortcut(QKeySequence(Qt::Key_Escape), [=] { setMode(ScanView::Mode::Pan); });
  shortcut(QKeySequence::Delete, [this] { DeleteSelected(); });
  shortcut(QKeySequence::Save, [this] {
    const QString path = QFileDialog::getSaveFileName(this, digitizing_texts::SaveTitle(),
                                                      QString(), digitizing_texts::SaveFilter());
    if (!path.isEmpty()) SavePoints(path);
  });

  view_->clicked = [this](exchange::ScanPlace place) {
    if (view_->CurrentMode() == ScanView::Mode::AddNew)
      AddNewPointAt(place);
    else
      AddPointAt(place);
  };
  view_->dragged = [this](ScanView::Marker::Kind kind, std::size_t index,
                          exchange::ScanPlace place) {
    if (kind == ScanView::Marker::Kind::New)
      MoveNewPointTo(index, place);
    else
      MovePointTo(index, place);
  };
  // Selecting a row is enough: the table's selection signal calls ShowMarkers, which draws the
  // chosen marker highlighted.
  view_->markerClicked = [this](ScanView::Marker::Kind kind, std::size_t index) {
    if (kind == ScanView::Marker::Kind::New) {
      if (index < static_cast<std::size_t>(newTable_->rowCount()))
        newTable_->selectRow(static_cast<int>(index));
    } else {
      SelectRow(index);
    }
  };
  connect(newTable_, &QTableWidget::itemSelectionChanged, this, [this] { ShowMarkers(); });
  view_->hovered = [this](exchange::ScanPlace place) {
    if (tiles_ == nullptr) return;
    const exchange::MeasuredPoint m = exchange::MeasuredOf(tiles_->Info(), place.column, place.row);
    // Three decimals for the coordinates of a georeferenced scan, two for plain pixel positions.
    const int decimals = tiles_->Info().geotransform ? 3 : 2;
    const QChar d = windowing_.DecimalSeparator();
    cursor_->setText(
        digitizing_texts::CursorAt(FixedNumber(m.x, decimals, d), FixedNumber(m.y, decimals, d)));
  };
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ShowMarkers(); });
  // Rows of the table and control points share one index. A point may have no place on this scan,
  // and the view then stays where it is.
  connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
    const std::size_t i = static_cast<std::size_t>(index.row());
    if (tiles_ == nullptr || i >= session_.Block().control.size()) return;
    const ControlPair& p = session_.Block().control[i];
    if (const auto place = exchange::PlaceOf(tiles_->Info(), p.x, p.y)) view_->CentreOn(*place);
  });
}

// nullptr while no scan is open.
const exchange::ScanLayout* ScanWindow::Info() const { return tiles_ ? &tiles_->Info() : nullptr; }

// Any overviews being made belong to the scan before, so they are stopped first. If the new scan
// cannot be opened, a message says why and the old one stays shown.
bool ScanWindow::OpenScan(const QString& path) {
  StopOverviews();
  const QString cache = OverviewFolder();
  auto opened = exchange::OpenScan(path, cache);
  if (!opened) {
    windowing_.MessageBox(digitizing_texts::ScanNotRead(path, opened.error().reason));
    return false;
  }
  if (exchange::NeedsOverviews((*opened)->Info()) && !(*opened)->Info().tiled) {
    // A scan that is not read by tiles gets its overviews before it shows:
    // every view of it would read it whole.
    opened->reset();
    // Opened anew because the first reader was let go above and was made before the overviews
    // existed.
    if (MakeOverviewsWaiting(path, cache)) opened = exchange::OpenScan(path, cache);
    if (!opened) {
      windowing_.MessageBox(digitizing_texts::ScanNotRead(path, opened.error().reason));
      return false;
    }
  }
  Show(path, std::move(*opened));
  // A tiled scan shows at once, at one pixel to a pixel, while its
  // overviews are made in the background.
  if (exchange::NeedsOverviews(tiles_->Info())) {
    // At full size only a few tiles of the finest level are needed, which can be read without
    // overviews.
    view_->OneToOne();
    MakeOverviewsInBackground(path, cache);
  }
  return true;
}

// Puts a reader's scan in place of the one shown. The view lets go of the old tiles before they
// are destroyed by the assignment, and gets the new ones only when everything is set. SetTiles
// fits the view anew, so a caller that wants to keep the zoom has to restore it afterwards.
void ScanWindow::Show(const QString& path, std::unique_ptr<exchange::ScanReader> reader) {
  view_->SetTiles(nullptr);
  tiles_ = std::make_unique<ScanTiles>(std::move(reader), [this] { view_->update(); });
  path_ = path;
  setWindowTitle(digitizing_texts::WindowTitle(QFileInfo(path).fileName()));
  system_->setText(tiles_->Info().geotransform ? digitizing_texts::GeoreferencedSystem()
                                               : digitizing_texts::PixelSystem());
  view_->SetTiles(tiles_.get());
  view_->setFocus();
  // The markers' places depend on the layout of the scan, so they are worked out again for the new
  // one.
  ShowMarkers();
}

// Makes the overviews on a worker while a local event loop keeps the window drawn and the dialog
// answering; returns whether they were made. The worker uses the locals by reference, which holds
// because it is joined before the function returns.
bool ScanWindow::MakeOverviewsWaiting(const QString& path, const QString& cache) {
  std::atomic<bool> cancelled{false};
  // -1 until the worker first reports, so that the dialog gets no value before there is one.
  std::atomic<int> done{-1};
  bool made = false;
  QEventLoop loop;
  std::thread worker([&] {
    made = exchange::MakeOverviews(path, cache, [&](double fraction) {
             done = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000));
             return !cancelled.load();
           }).has_value();
    // Queued, so that a worker ending before loop.exec begins is not missed: the event waits and
    // ends the loop once it runs.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  QProgressDialog progress(digitizing_texts::BuildingOverviews(QFileInfo(path).fileName()),
                           ui_texts::Cancel(), 0, 1000, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.reset();
  QTimer poll;
  connect(&poll, &QTimer::timeout, &progress, [&] {
    if (const int d = done.load(); d >= 0) progress.setValue(d);
  });
  // Cancelling only sets the flag. The worker sees it at its next report, and the loop runs on
  // until the worker has ended.
  connect(&progress, &QProgressDialog::canceled, &progress, [&] { cancelled = true; });
  poll.start(100);
  loop.exec();
  // `made` is an ordinary bool written by the worker, so it is read only after the join.
  worker.join();
  poll.stop();
  progress.close();
  return made;
}

// Starts the worker and returns at once. Building is shared by the window, the thread and the
// queued call, so its flags stay valid for whichever of them ends last.
void ScanWindow::MakeOverviewsInBackground(const QString& path, const QString& cache) {
  building_ = std::make_shared<Building>();
  std::shared_ptr<Building> b = building_;
  progress_->setValue(0);
  progress_->show();
  stopBuilding_->show();
  b->worker = std::thread([this, b, path, cache] {
    const bool made = exchange::MakeOverviews(path, cache, [b](double fraction) {
                        // A fraction of 0.4237 is stored as 424; clamping keeps the value within
                        // the bar's range.
                        b->done =
                            static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000));
                        return !b->stop.load();
                      }).has_value();
    // Done once the scan is shown through them (or nothing came of it).
    if (!made || b->stop) {
      b->finished = true;
      return;
    }
    // Widgets may be touched only on the window's thread, so showing the result is queued to it.
    QMetaObject::invokeMethod(
        this,
        [this, b, path, cache] {
          // Between queuing and running, the user may have stopped the work or opened another
          // scan; this result is then no longer wanted.
          if (building_ != b || path_ != path) return;
          // Joins the worker, which has nothing left to do after queuing this call, so the wait is
          // short.
          StopOverviews();
          // The same view of the same scan, now through its overviews.
          auto opened = exchange::OpenScan(path, cache);
          if (!opened) return;
          // Taken before Show, which fits the view to the scan. The rotation needs no saving, as
          // Show leaves it alone.
          const exchange::ScanPlace centre = view_->Centre();
          const double scale = view_->Scale();
          Show(path, std::move(*opened));
          view_->CentreOn(centre);
          // ZoomBy takes a factor: with an old scale of 1.0 and a fitted one of 0.2 it gets 5.
          // Zooming about the middle keeps the centre just restored.
          view_->ZoomBy(scale / view_->Scale(),
                        QPointF(view_->width() / 2.0, view_->height() / 2.0));
        },
        Qt::QueuedConnection);
  });
}

// Does nothing when no work is under way, so it can be called freely, but only from the window's
// thread: the worker cannot join itself. The call blocks until the worker next reports and sees
// the flag.
void ScanWindow::StopOverviews() {
  if (!building_) return;
  building_->stop = true;
  // Joined before building_ is let go, because destroying a std::thread that is still joinable
  // ends the program.
  if (building_->worker.joinable()) building_->worker.join();
  building_.reset();
  progress_->hide();
  stopBuilding_->hide();
}

bool ScanWindow::MakingOverviews() const { return building_ && !building_->finished; }

void ScanWindow::ChooseScan() {
  const QString path = QFileDialog::getOpenFileName(this, digitizing_texts::OpenScanTitle(),
                                                    QString(), digitizing_texts::ScanFilter());
  if (!path.isEmpty()) OpenScan(path);
}

void ScanWindow::SelectRow(std::size_t index) {
  // The index comes from a marker and is checked against the rows that the table has now.
  if (index >= static_cast<std::size_t>(model_->rowCount())) return;
  table_->selectRow(static_cast<int>(index));
  table_->scrollTo(model_->index(static_cast<int>(index), 0));
}

// Brings everything shown in line with the session, after each of its changes and once at the
// start. It only reads the session, so it does not set off another change.
void ScanWindow::Refresh() {
  const QChar d = windowing_.DecimalSeparator();
  if (const int at = models_->findData(static_cast<int>(session_.CurrentModel()));
      at >= 0 && at != models_->currentIndex()) {
    // The list follows the session here, and its signal must not come back as a choice by the
    // user.
    const QSignalBlocker quiet(models_);
    models_->setCurrentIndex(at);
  }
  const int rowsBefore = model_->rowCount();
  model_->Show(session_, d, true);
  // Widths are recomputed only when rows come or go, so widths set by the user last through edits
  // of values.
  if (model_->rowCount() != rowsBefore) table_->resizeColumnsToContents();
  const auto& fit = session_.LastFit();
  std::vector<AnalysisLine> lines;
  // While a refit runs without an earlier fit, or with no points at all, the lines are left empty
  // rather than giving a reason.
  if (fit) {
    lines = AnalysisLines(*fit, d, {.mdb = true});
  } else if (!session_.Refitting() && !session_.Block().control.empty()) {
    // Why there is no fit: too few points yet, as a rule, while digitizing.
    lines.resize(1);
    lines[0].segments.push_back({points_texts::WhyNoFit(session_.LastFailure()), QString()});
  }
  lines_->SetLines(std::move(lines));
  const int spacing = QFontMetrics(lines_->font()).lineSpacing();
  // The scroll area goes by this size: 12 lines at a spacing of 16 make 194 pixels. With no lines
  // there is still room for one.
  lines_->setFixedSize(std::max(40, lines_->TextWidth() + 4),
                       std::max(1, static_cast<int>(lines_->Lines().size())) * spacing + 2);
  // The new points' table comes first, since ShowMarkers reads the selection of its rows.
  ShowNewPoints();
  ShowMarkers();
}

void ScanWindow::ShowNewPoints() {
  const QChar d = windowing_.DecimalSeparator();
  const auto& points = session_.Block().newPoints;
  const auto& fit = session_.LastFit();
  newTable_->setRowCount(static_cast<int>(points.size()));
  const int decimals = tiles_ && tiles_->Info().geotransform ? 3 : 2;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const NewPoint& p = points[i];
    const NewPointAnalysis* a = nullptr;
    // The fit's results are matched by kind and id, not by position. A point without a result
    // keeps its id and measured values and gets empty cells for the rest.
    if (fit)
      for (const NewPointAnalysis& n : fit->newPoints)
        if (n.kind == NewPointAnalysis::Kind::New && n.id == p.id) a = &n;
    const QString cells[] = {
        QString::number(p.id),
        FixedNumber(p.x, decimals, d),
        FixedNumber(p.y, decimals, d),
        a && std::isfinite(a->X) ? FixedNumber(a->X, 3, d) : QString(),
        a && std::isfinite(a->Y) ? FixedNumber(a->Y, 3, d) : QString(),
        a && a->sdX ? FixedNumber(*a->sdX, 3, d) : QString(),
        a && a->sdY ? FixedNumber(*a->sdY, 3, d) : QString(),
    };
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table owns its items, and setting one deletes the item that was in the cell.
      newTable_->setItem(static_cast<int>(i), c, item);
    }
  }
}

void ScanWindow::ShowMarkers() {
  if (tiles_ == nullptr) {
    // Places on the scan need its layout, so without a scan there are no markers.
    view_->SetMarkers({});
    return;
  }
  std::set<int> selected;
  for (const QModelIndex& i : table_->selectionModel()->selectedRows()) selected.insert(i.row());
  const exchange::ScanLayout& info = tiles_->Info();
  const auto& fit = session_.LastFit();
  std::vector<ScanView::Marker> markers;
  const auto& points = session_.Block().control;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ControlPair& p = points[i];
    const auto place = exchange::PlaceOf(info, p.x, p.y);
    // A point with no place on this scan gets no marker. Markers are therefore fewer than points
    // at times, and m.index keeps the session's index for the callbacks.
    if (!place) continue;
    ScanView::Marker m;
    m.index = i;
    m.place = *place;
    m.label = QString::number(p.id);
    m.selected = selected.count(static_cast<int>(i)) > 0;
    m.colour = p.role == Role::Excluded ? kExcluded : p.role == Role::Check ? kCheck : kControl;
    if (fit) {
      const Transformation& t = fit->transformation;
      // Where the known point falls on the scan: the measured point less the
      // residual brought back through the inverse Jacobian there.
      std::optional<std::pair<double, double>> back;
      if (p.role == Role::Control) {
        for (const PointAnalysis& a : fit->points) {
          if (a.id != p.id) continue;
          m.colour = a.suspect ? kSuspect : a.Weak() ? kWeak : kControl;
          // The residual is in the target system and goes back to measured units: with 2 ground
          // units to a pixel and vx = 1, the arrow's end lies 0.5 pixels to the left.
          back = Preimage(ModelOf(t.model).JacobianAt(t, p.x, p.y), -a.vx, -a.vy);
          break;
        }
      } else if (p.role == Role::Check) {
        for (const CheckPointResult& c : fit->checkPoints)
          if (c.id == p.id) back = Preimage(ModelOf(t.model).JacobianAt(t, p.x, p.y), -c.dX, -c.dY);
      }
      // No arrow when the Jacobian is singular or when the end has no place on the scan.
      if (back)
        if (const auto end = exchange::PlaceOf(info, p.x + back->first, p.y + back->second))
          m.residualEnd = *end;
    }
    markers.push_back(m);
  }
  std::set<int> selectedNew;
  for (const QModelIndex& i : newTable_->selectionModel()->selectedRows())
    selectedNew.insert(i.row());
  const auto& news = session_.Block().newPoints;
  for (std::size_t i = 0; i < news.size(); ++i) {
    const auto place = exchange::PlaceOf(info, news[i].x, news[i].y);
    if (!place) continue;
    ScanView::Marker m;
    m.kind = ScanView::Marker::Kind::New;
    m.index = i;
    m.place = *place;
    m.label = QString::number(news[i].id);
    m.colour = kNew;
    m.selected = selectedNew.count(static_cast<int>(i)) > 0;
    markers.push_back(m);
  }
  if (!scaleChosen_) {
    // The longest residual drawn a tenth of the scan's shorter side, the
    // magnification a round 1, 2 or 5 times a power of ten.
    double longest = 0.0;
    for (const ScanView::Marker& m : markers)
      if (m.residualEnd)
        longest = std::max(longest, std::hypot(m.residualEnd->column - m.place.column,
                                               m.residualEnd->row - m.place.row));
    if (longest > 0.0 && std::isfinite(longest)) {
      // For a scan of 6000 x 4000 and a longest residual of 1.5 pixels, wanted is 400 / 1.5 =
      // 266.7 and power is 100; 200 still fits and 500 does not, so the magnification is 200.
      const double wanted = 0.1 * std::min(info.width, info.height) / longest;
      const double power = std::pow(10.0, std::floor(std::log10(wanted)));
      double round = power;
      for (const double f : {2.0, 5.0, 10.0})
        if (f * power <= wanted) round = f * power;
      // The signal is held back because the view gets the value directly below, after the spin box
      // has brought it into its range.
      const QSignalBlocker quiet(residualScale_);
      residualScale_->setValue(
          std::clamp(round, residualScale_->minimum(), residualScale_->maximum()));
      view_->SetResidualScale(residualScale_->value());
    }
  }
  view_->SetMarkers(std::move(markers));
}

// True means that the caller may go on: nothing is unsaved, or the user agreed to lose it. A
// hidden window is not used as the question's parent.
bool ScanWindow::MayLoseEdits() {
  if (!session_.IsModified()) return true;
  return AskProgramQuestion(isVisible() ? this : nullptr, points_texts::LoseEdits());
}

QString ScanWindow::StatusText() const { return status_->text(); }

// True while any of the three kinds of background work runs: reading tiles, refitting or making
// overviews.
bool ScanWindow::Busy() const {
  return (tiles_ != nullptr && tiles_->Reading()) || session_.Refitting() || MakingOverviews();
}

}  // namespace coordconv
