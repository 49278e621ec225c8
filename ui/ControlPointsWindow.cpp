#include "ui/ControlPointsWindow.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "files/SameFile.h"
#include "output/AnalysisLines.h"
#include "output/ModelTexts.h"
#include "ui/AnalysisPanel.h"
#include "ui/ControlPointsMessages.h"
#include "ui/ControlPointsTable.h"
#include "ui/ControlPointsTexts.h"
#include "ui/DrawingCommand.h"
#include "ui/MainWindowFiles.h"
#include "ui/OpenDialog.h"
#include "ui/PathLabel.h"
#include "ui/ProgramMessage.h"
#include "ui/QtWindowing.h"
#include "ui/ScanWarp.h"
#include "ui/UiTexts.h"
#include "ui/ZoomablePicture.h"

namespace coordconv {
namespace {

// The lines in place of the analysis when the points in the fit cannot be
// fitted.
std::vector<AnalysisLine> FailureLines(const ControlPointsSession& s) {
  const auto inTheFit = std::count_if(s.Block().control.begin(), s.Block().control.end(),
                                      [](const ControlPair& p) { return p.role == Role::Control; });
  const ModelProperties& model = PropertiesOf(s.CurrentModel());
  const QString why = points_texts::WhyNoFit(s.LastFailure());
  std::vector<AnalysisLine> lines(2);
  lines[0].segments.push_back({why, QString()});
  lines[1].segments.push_back(
      {points_texts::InTheFit()
           .arg(inTheFit)
           .arg(inTheFit == 1 ? points_texts::OnePoint() : points_texts::ManyPoints())
           .arg(ModelTitle(model.model).toLower())
           .arg(model.leastPoints),
       points_texts::MorePoints()});
  return lines;
}

// The pair of lists as the file label shows it: the measured list's name
// after the reference list's path, when both are in one folder.
QString PairText(const QString& reference, const QString& measured) {
  const QFileInfo r(reference), m(measured);
  if (r.absolutePath() == m.absolutePath()) return reference + QStringLiteral(" + ") + m.fileName();
  return reference + QStringLiteral(" + ") + measured;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& tip) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(tip);
  // Enter presses a focused button, as Space does.
  b->setAutoDefault(true);
  // Its caption whole: the window is as wide as its buttons need.
  b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  return b;
}

}  // namespace

ControlPointsWindow::ControlPointsWindow(ControlPointsSession& session, ProgramState& state,
                                         QtWindowing& windowing, MainWindowFiles& main)
    : QWidget(nullptr),
      session_(session),
      state_(state),
      windowing_(windowing),
      main_(main),
      messages_(std::make_unique<ControlPointsMessages>(*this, windowing)) {
  // The fit follows the points in a worker, so that the window answers
  // while it is computed.
  session_.SetRefitInWorker(true);
  Build();
  listener_ = session_.AddListener([this](ControlPointsSession::Change c) { SessionChanged(c); });
  const auto showHistory = [this] {
    undoButton_->setEnabled(session_.History().CanUndo());
    redoButton_->setEnabled(session_.History().CanRedo());
  };
  historyListener_ = session_.History().AddListener(showHistory);
  showHistory();
  if (session_.IsOpen()) Refresh(true);
}

ControlPointsWindow::~ControlPointsWindow() {
  session_.RemoveListener(listener_);
  session_.History().RemoveListener(historyListener_);
}

void ControlPointsWindow::Build() {
  setObjectName(QStringLiteral("ControlPointsWindow"));
  setWindowTitle(points_texts::WindowTitle());
  setMinimumSize(720, 440);
  // Most of the screen, so that the table and the picture both have room.
  QSize size(1500, 860);
  if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() * 0.92);
  resize(size.expandedTo(minimumSize()));
  // Whole on the screen, in its middle.
  if (const QScreen* s = screen()) {
    const QRect room = s->availableGeometry();
    move(room.center() - QPoint(width() / 2, height() / 2));
  }

  // The file, and the choice of another one.
  auto* fileCaption = new QLabel(points_texts::InputFileCaption(), this);
  file_ = new PathLabel(QString(), this);
  file_->setObjectName(QStringLiteral("FileLabel"));
  file_->setTextFormat(Qt::PlainText);
  file_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  other_ =
      MakeButton(this, "OtherFile", points_texts::OtherFileButton(), points_texts::OtherFileTip());
  lists_ = MakeButton(this, "OtherLists", points_texts::ListsButton(), points_texts::ListsTip());
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("TitleLabel"));
  title_->setTextFormat(Qt::PlainText);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // The model and the commands.
  models_ = new QComboBox(this);
  models_->setObjectName(QStringLiteral("ModelList"));
  models_->setAccessibleName(points_texts::ModelName());
  models_->setToolTip(points_texts::ModelTip());
  for (const ModelProperties& m : AllModels())
    models_->addItem(ModelTitle(m.model), static_cast<int>(m.model));
  // First the model of the main window's first processing button.
  if (const auto first = ModelOfKind(1))
    models_->setCurrentIndex(std::max(0, models_->findData(static_cast<int>(*first))));
  // The longest model's name whole.
  models_->setMinimumWidth(models_->sizeHint().width());
  auto* modelCaption = new QLabel(points_texts::ModelCaption(), this);
  modelCaption->setBuddy(models_);
  snoop_ = MakeButton(this, "Snoop", points_texts::SnoopButton(), points_texts::SnoopTip());
  report_ =
      MakeButton(this, "WriteReport", points_texts::ReportButton(), points_texts::ReportTip());
  pdf_ = MakeButton(this, "PdfReport", points_texts::PdfButton(), points_texts::PdfTip());
  export_ = MakeButton(this, "Export", points_texts::ExportButton(), points_texts::ExportTip());
  save_ = MakeButton(this, "SaveAsInput", points_texts::SaveButton(), points_texts::SaveTip());
  undoButton_ = MakeButton(this, "Undo", points_texts::UndoButton(), points_texts::UndoTip());
  redoButton_ = MakeButton(this, "Redo", points_texts::RedoButton(), points_texts::RedoTip());
  undoButton_->setEnabled(false);
  redoButton_->setEnabled(false);
  sigma_ = new QLineEdit(this);
  sigma_->setObjectName(QStringLiteral("UniformSigma"));
  sigma_->setAccessibleName(points_texts::SigmaName());
  sigma_->setToolTip(points_texts::SigmaTip());
  sigma_->setPlaceholderText(points_texts::SigmaPlaceholder());
  sigma_->setMaximumWidth(sigma_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) +
                          12);
  // Beside the field, why what was typed there was not taken.
  sigmaFault_ = new QLabel(this);
  sigmaFault_->setObjectName(QStringLiteral("SigmaFault"));
  sigmaFault_->setTextFormat(Qt::PlainText);
  sigmaFault_->setStyleSheet(QStringLiteral("color: #b00020;"));
  sigmaFault_->setVisible(false);
  auto* sigmaCaption = new QLabel(points_texts::SigmaCaption(), this);
  sigmaCaption->setToolTip(sigma_->toolTip());
  sigmaCaption->setBuddy(sigma_);
  correlations_ = MakeButton(this, "Correlations", points_texts::CorrelationsButton(),
                             points_texts::CorrelationsTip());
  correlations_->setEnabled(false);
  correlationWindow_ = new QDialog(this);
  correlationWindow_->setObjectName(QStringLiteral("CorrelationsWindow"));
  correlationWindow_->setWindowTitle(points_texts::CorrelationsTitle());
  correlationTable_ = new QTableWidget(correlationWindow_);
  correlationTable_->setObjectName(QStringLiteral("CorrelationTable"));
  correlationTable_->setAccessibleName(points_texts::CorrelationsTitle());
  correlationTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  correlationTable_->setToolTip(points_texts::CorrelationTableTip());
  auto* correlationLayout = new QVBoxLayout(correlationWindow_);
  correlationLayout->addWidget(correlationTable_);
  correlationWindow_->resize(560, 360);

  // The table of the points.
  model_ = new ControlPointsModel(this);
  model_->SetRoleRequest([this](std::size_t index, Role role) { SetRole(index, role); });
  model_->SetPointRequest(
      [this](std::size_t index, const ControlPair& point) { return EditPoint(index, point); });
  model_->SetSigmaRequest(
      [this](std::size_t index, std::optional<double> sigma) { SetPointSigma(index, sigma); });
  model_->SetSigmaRefusal([this](EntryFault fault) {
    SetStatus(fault == EntryFault::NotPositive ? points_texts::SigmaNotPositive()
                                               : points_texts::SigmaNotNumber());
  });
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(ControlPointsModel::kSortRole);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("PointsTable"));
  table_->setAccessibleName(points_texts::TableName());
  table_->setModel(sorted_);
  table_->setItemDelegateForColumn(ControlPointsModel::kRole, new RoleDelegate(table_));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setSortIndicatorClearable(true);
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  table_->setTabKeyNavigation(false);
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  const std::pair<Role, QKeySequence> roleKeys[] = {
      {Role::Control, QKeySequence(Qt::CTRL | Qt::Key_1)},
      {Role::Check, QKeySequence(Qt::CTRL | Qt::Key_2)},
      {Role::Excluded, QKeySequence(Qt::CTRL | Qt::Key_3)}};
  for (const auto& [role, keys] : roleKeys) {
    auto* a =
        new QAction(points_texts::RoleAction().arg(points_texts::WindowRoleName(role)), table_);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, r = role] { SetSelectedRoles(r); });
    table_->addAction(a);
  }

  // The picture, the lines and the steps of the data snooping.
  picture_ = new ZoomablePicture(this);
  picture_->SetOptions({.ellipses = true});
  // The point of the current row ringed in the picture, and a point
  // clicked there made the current row.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            const int row = sorted_->mapToSource(current).row();
            const auto& control = session_.Block().control;
            picture_->ShowPoint(
                row >= 0 && static_cast<std::size_t>(row) < control.size()
                    ? std::optional<std::int32_t>(control[static_cast<std::size_t>(row)].id)
                    : std::nullopt);
          });
  picture_->SetPointClicked([this](std::int32_t id) { SelectPoint(id); });
  lines_ = new AnalysisLinesView(this);
  // The lines a little in from the edge, so that the first letter's
  // accent shows whole.
  auto* linesPage = new QWidget(this);
  auto* linesLayout = new QVBoxLayout(linesPage);
  linesLayout->setContentsMargins(4, 2, 4, 2);
  linesLayout->addWidget(lines_);
  linesLayout->addStretch(1);
  linesLayout->setSizeConstraint(QLayout::SetFixedSize);
  auto* linesArea = new QScrollArea(this);
  linesArea->setObjectName(QStringLiteral("LinesArea"));
  linesArea->setWidget(linesPage);
  linesArea->setWidgetResizable(false);
  linesArea->setFrameShape(QFrame::NoFrame);
  linesArea->setBackgroundRole(QPalette::Base);
  auto* stepsCaption = new QLabel(points_texts::StepsCaption(), this);
  steps_ = new QListWidget(this);
  steps_->setObjectName(QStringLiteral("SnoopingSteps"));
  steps_->setAccessibleName(points_texts::StepsName());
  steps_->setSelectionMode(QAbstractItemView::NoSelection);
  stepsCaption->setBuddy(steps_);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusLine"));
  status_->setTextFormat(Qt::PlainText);
  // A long line is cut, not a reason for a wider window; its tip holds it.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Beside it, while the fit is being recomputed, a mark that says so.
  refit_ = new QLabel(points_texts::RefitMark(), this);
  refit_->setObjectName(QStringLiteral("RefitMark"));
  refit_->setTextFormat(Qt::PlainText);
  refit_->setVisible(false);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileCaption);
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(other_);
  fileRow->addWidget(lists_);
  // The outputs of the fit beside the title; the model and the choices of
  // the fit beneath. New commands of the window join outputsRow_.
  outputsRow_ = new QHBoxLayout;
  outputsRow_->addWidget(title_, 1);
  outputsRow_->addWidget(report_);
  outputsRow_->addWidget(pdf_);
  outputsRow_->addWidget(export_);
  outputsRow_->addWidget(save_);
  // The further commands, in the menu of one button.
  AddCommand(DrawingCommandAction(
      this, {[this]() -> const std::optional<Solution>& { return session_.Current(); },
             [this] { return QFileInfo(session_.InputFile()).absolutePath(); },
             [this](const QString& text) { messages_->MessageBox(text); },
             [this] { return session_.Crs(); }}));
  AddCommand(ScanWarpAction(this, session_));
  auto* commandRow = new QHBoxLayout;
  commandRow->addWidget(modelCaption);
  commandRow->addWidget(models_);
  commandRow->addSpacing(12);
  commandRow->addWidget(snoop_);
  commandRow->addSpacing(12);
  commandRow->addWidget(sigmaCaption);
  commandRow->addWidget(sigma_);
  commandRow->addWidget(sigmaFault_);
  commandRow->addWidget(correlations_);
  commandRow->addStretch(1);
  commandRow->addWidget(undoButton_);
  commandRow->addWidget(redoButton_);

  auto* below = new QWidget(this);
  auto* belowLayout = new QHBoxLayout(below);
  belowLayout->setContentsMargins(0, 0, 0, 0);
  belowLayout->addWidget(linesArea, 2);
  auto* stepsColumn = new QVBoxLayout;
  stepsColumn->addWidget(stepsCaption);
  stepsColumn->addWidget(steps_, 1);
  belowLayout->addLayout(stepsColumn, 1);

  auto* left = new QSplitter(Qt::Vertical, this);
  left->addWidget(table_);
  left->addWidget(below);
  left->setStretchFactor(0, 3);
  left->setStretchFactor(1, 2);
  split_ = new QSplitter(Qt::Horizontal, this);
  QSplitter* split = split_;
  split->setObjectName(QStringLiteral("Splitter"));
  split->addWidget(left);
  split->addWidget(picture_);
  split->setStretchFactor(0, 5);
  split->setStretchFactor(1, 4);
  connect(split, &QSplitter::splitterMoved, this, [this] { splitterMoved_ = true; });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addLayout(outputsRow_);
  layout->addLayout(commandRow);
  layout->addWidget(split, 1);
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(status_, 1);
  statusRow->addWidget(refit_);
  layout->addLayout(statusRow);

  connect(other_, &QPushButton::clicked, this, &ControlPointsWindow::ChooseOtherFile);
  connect(lists_, &QPushButton::clicked, this, &ControlPointsWindow::ChooseLists);
  connect(models_, &QComboBox::currentIndexChanged, this, &ControlPointsWindow::ChooseModel);
  connect(snoop_, &QPushButton::clicked, this, &ControlPointsWindow::RunSnooping);
  connect(report_, &QPushButton::clicked, this, &ControlPointsWindow::WriteReportFile);
  connect(pdf_, &QPushButton::clicked, this, &ControlPointsWindow::WritePdfFile);
  connect(export_, &QPushButton::clicked, this, &ControlPointsWindow::ExportFit);
  connect(save_, &QPushButton::clicked, this, &ControlPointsWindow::SaveAsInputFile);
  connect(sigma_, &QLineEdit::editingFinished, this, &ControlPointsWindow::TakeSigmaField);
  connect(sigma_, &QLineEdit::textEdited, sigmaFault_, &QLabel::hide);
  connect(correlations_, &QPushButton::clicked, this, &ControlPointsWindow::ShowCorrelations);
  connect(undoButton_, &QPushButton::clicked, this, [this] { session_.History().Undo(); });
  connect(redoButton_, &QPushButton::clicked, this, [this] { session_.History().Redo(); });

  // The keys of the commands, wherever the focus is in the window.
  const auto shortcut = [this](QList<QKeySequence> keys, auto action) {
    auto* a = new QAction(this);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, action);
    addAction(a);
  };
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { session_.History().Undo(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
           [this] { session_.History().Redo(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { ChooseOtherFile(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}, [this] { ChooseLists(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_E)}, [this] { RunSnooping(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { WriteReportFile(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { WritePdfFile(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}, [this] { ExportFit(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { SaveAsInputFile(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_M)}, [this] { models_->setFocus(); });

  QWidget* order[] = {other_,  lists_,   models_,   snoop_,        report_,     pdf_,
                      export_, save_,    sigma_,    correlations_, undoButton_, redoButton_,
                      table_,  picture_, linesArea, steps_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  table_->setFocus();
}

bool ControlPointsWindow::ShowOnMainInput() {
  // A file of the window's own stays while the main window keeps the input
  // it had beside it; so do points edited and not saved, unless the user
  // lets them go.
  if (session_.IsOpen() && ownSince_ && *ownSince_ == MainInput()) {
    // Nothing to read.
  } else if (!state_.FileChosen[1]) {
    const QString path = main_.AskInputFile();
    if (path.isEmpty() || !OpenFile(path)) return false;
  } else if (!session_.IsOpen() || !SameFile(session_.InputFile(), state_.InputFileName)) {
    if (MayLoseEdits()) {
      const QString path = state_.InputFileName;
      const ReadOutcome read = session_.Open(path, *messages_);
      // A file that cannot be opened is a choice to make again, as for the
      // processing commands.
      if (read.kind == ReadOutcome::CannotOpen) main_.ReopenChoice(1);
      if (!read) return false;
      Adopt();
    }
  }
  show();
  raise();
  activateWindow();
  return true;
}

bool ControlPointsWindow::ShowOnSession() {
  if (!session_.IsOpen()) return ShowOnMainInput();
  if (const int at = models_->findData(static_cast<int>(session_.CurrentModel())); at >= 0) {
    const QSignalBlocker quiet(models_);
    models_->setCurrentIndex(at);
  }
  // The points stay the window's own while the main window keeps its input.
  if (!FitsMainWindow() || session_.InputFile().isEmpty()) ownSince_ = MainInput();
  Refresh(true);
  show();
  raise();
  activateWindow();
  return true;
}

bool ControlPointsWindow::OpenFile(const QString& path) {
  if (!MayLoseEdits() || !session_.Open(path, *messages_)) return false;
  Adopt();
  return true;
}

bool ControlPointsWindow::OpenLists(const QString& reference, const QString& measured) {
  if (!MayLoseEdits() || !session_.OpenLists(reference, measured, *messages_)) return false;
  Adopt();
  return true;
}

bool ControlPointsWindow::MayLoseEdits() {
  if (!session_.IsModified()) return true;
  QWidget* over = isVisible() ? static_cast<QWidget*>(this) : nullptr;
  return AskProgramQuestion(over, points_texts::LoseEdits());
}

bool ControlPointsWindow::FitsMainWindow() const {
  if (!session_.IsOpen() || !session_.ReferenceFile().isEmpty()) return false;
  // Two records for each control point and one for each new point, as the
  // main window's reader counts them; an own file fits always.
  const ControlBlock& b = session_.Block();
  return 2 * b.control.size() + b.newPoints.size() <= static_cast<std::size_t>(kMaxRecords);
}

QString ControlPointsWindow::MainInput() const {
  return state_.FileChosen[1] ? state_.InputFileName : QString();
}

void ControlPointsWindow::Adopt() {
  const QString& path = session_.InputFile();
  // The model of the main window's last computation on this file, if any.
  const bool sameAsMain =
      state_.SolutionCurrent && state_.FileChosen[1] && SameFile(state_.InputFileName, path);
  if (const auto kind = ModelOfKind(state_.TransformKind); sameAsMain && kind) {
    const int at = models_->findData(static_cast<int>(*kind));
    if (at >= 0) {
      const QSignalBlocker quiet(models_);
      models_->setCurrentIndex(at);
    }
  }
  const auto chosen = static_cast<Model>(models_->currentData().toInt());
  if (session_.CurrentModel() != chosen) session_.SetModel(chosen);
  // The first fit of a file comes with it, as its points do.
  session_.Settle();
  steps_->clear();
  snooping_.reset();
  if (FitsMainWindow()) {
    main_.TakeInputFile(path);
    ownSince_.reset();
    SetStatus(QString());
  } else {
    // The main window keeps its input, which this window remembers, so
    // that "Σημεία ελέγχου" comes back to these points while it stays.
    ownSince_ = MainInput();
    const ControlBlock& b = session_.Block();
    SetStatus(session_.ReferenceFile().isEmpty()
                  ? points_texts::OwnFile(2 * b.control.size() + b.newPoints.size(), kMaxRecords)
                  : points_texts::OwnLists());
  }
  Refresh(true);
  // Points with a σ of their own beside points with none ask for the
  // common σ of the others.
  AskCommonSigma();
}

QString ControlPointsWindow::AskExistingFile(const QString& title, const QStringList& filters,
                                             bool again) {
  for (;;) {
    OpenDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    UseGreekLabels(dialog);
    dialog.setWindowTitle(title);
    if (session_.IsOpen()) dialog.setDirectory(QFileInfo(session_.InputFile()).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // One file for both would lose the points to the first report.
    if (state_.FileChosen[2] && SameFile(path, state_.OutputFileName)) {
      messages_->MessageBox(ui_texts::InputIsOutput());
      if (again) continue;
      return {};
    }
    return path;
  }
}

void ControlPointsWindow::ChooseOtherFile() {
  const QString path = AskExistingFile(
      points_texts::OtherFileTitle(),
      {points_texts::InputFiles(), QStringLiteral("CSV (*.csv)"), points_texts::PointsFiles()},
      false);
  if (path.isEmpty()) return;
  OpenFile(path);
}

void ControlPointsWindow::ChooseLists() {
  const QStringList filters = {points_texts::AllFiles(), points_texts::TextFiles(),
                               QStringLiteral("CSV (*.csv)")};
  const QString reference = AskExistingFile(points_texts::ReferenceListTitle(), filters, true);
  if (reference.isEmpty()) return;
  const QString measured = AskExistingFile(points_texts::MeasuredListTitle(), filters, true);
  if (measured.isEmpty()) return;
  OpenLists(reference, measured);
}

void ControlPointsWindow::ChooseModel(int listIndex) {
  const auto models = AllModels();
  if (listIndex < 0 || static_cast<std::size_t>(listIndex) >= models.size()) return;
  session_.SetModel(models[static_cast<std::size_t>(listIndex)].model);
}

void ControlPointsWindow::SessionChanged(ControlPointsSession::Change change) {
  switch (change) {
    case ControlPointsSession::Change::File:
      Refresh(true);
      break;
    case ControlPointsSession::Change::Points:
      // The model, when another window of the session chose it.
      if (const int at = models_->findData(static_cast<int>(session_.CurrentModel()));
          at >= 0 && at != models_->currentIndex()) {
        const QSignalBlocker quiet(models_);
        models_->setCurrentIndex(at);
      }
      // The steps of a data snooping hold no longer once the roles, the
      // sigmas or the model change after it.
      if (!snooping_running_) steps_->clear();
      // The fit follows; until then the figures are the last fit's.
      Refresh(false, false);
      break;
    case ControlPointsSession::Change::Fit:
      Refresh(false);
      break;
  }
}

void ControlPointsWindow::Refresh(bool newFile, bool newFit) {
  const QChar d = windowing_.DecimalSeparator();
  if (newFile) {
    if (session_.ReferenceFile().isEmpty()) {
      file_->setText(session_.InputFile());
      file_->setToolTip(session_.InputFile());
    } else {
      file_->setText(PairText(session_.ReferenceFile(), session_.InputFile()));
      file_->setToolTip(
          points_texts::ListsLabelTip().arg(session_.ReferenceFile(), session_.InputFile()));
    }
    title_->setText(session_.Title().trimmed());
  }
  model_->Show(session_, d, newFile);
  if (newFile) {
    table_->resizeColumnsToContents();
    // The role column as wide as its longest name.
    int roleWidth = table_->columnWidth(ControlPointsModel::kRole);
    for (const Role r : {Role::Control, Role::Check, Role::Excluded})
      roleWidth = std::max(
          roleWidth, table_->fontMetrics().horizontalAdvance(points_texts::WindowRoleName(r)) + 16);
    table_->setColumnWidth(ControlPointsModel::kRole, roleWidth);
    PlaceSplitter();
  }
  // The last fit, while the next one is computed.
  const auto& solution = session_.LastFit();
  const bool refitting = session_.Refitting();
  refit_->setVisible(refitting);
  ShowSigmaField();
  if (!newFit) return;
  picture_->SetAnalysis(solution ? &*solution : nullptr, d);
  if (solution)
    lines_->SetLines(AnalysisLines(*solution, d, {.mdb = true}));
  else if (!refitting)
    lines_->SetLines(FailureLines(session_));
  FillCorrelations();
  // Columns widened to figures that have grown, never narrowed, so that
  // the table does not jump; the rows in view decide.
  if (!newFile && sorted_->rowCount() > 0) {
    const int first = std::max(table_->rowAt(0), 0);
    int last = table_->rowAt(table_->viewport()->height() - 1);
    if (last < 0) last = std::min(sorted_->rowCount(), first + 100) - 1;
    const QFontMetrics fm = table_->fontMetrics();
    for (int column = ControlPointsModel::kVx; column < ControlPointsModel::kColumns; ++column) {
      int wanted = 0;
      for (int row = first; row <= last; ++row)
        wanted = std::max(wanted,
                          fm.horizontalAdvance(sorted_->index(row, column).data().toString()) + 12);
      if (wanted > table_->columnWidth(column)) table_->setColumnWidth(column, wanted);
    }
  }
  const int spacing = QFontMetrics(lines_->font()).lineSpacing();
  lines_->setFixedSize(lines_->TextWidth() + 4,
                       static_cast<int>(lines_->Lines().size()) * spacing + 2);
}

void ControlPointsWindow::ShowSnooping(const QStringList& lines) {
  steps_->clear();
  steps_->addItems(lines);
}

QStringList ControlPointsWindow::SnoopingLines() const {
  QStringList lines;
  for (int i = 0; i < steps_->count(); ++i) lines.append(steps_->item(i)->text());
  return lines;
}

void ControlPointsWindow::SetStatus(const QString& text) {
  status_->setText(text);
  status_->setToolTip(text);
}

QString ControlPointsWindow::StatusText() const { return status_->text(); }

bool ControlPointsWindow::Busy() const { return session_.Refitting() || picture_->Painting(); }

QString ControlPointsWindow::RefitText() const {
  return refit_->isHidden() ? QString() : refit_->text();
}

void ControlPointsWindow::PlaceSplitter() {
  // Until the splitter is moved by hand the table gets the width it needs,
  // up to two thirds of the window, and the picture the rest.
  if (splitterMoved_ || !isVisible()) return;
  layout()->activate();
  const int tableWidth = table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                         table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int total = split_->width();
  const int left = std::min(tableWidth, total * 2 / 3);
  split_->setSizes({left, total - left});
}

void ControlPointsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PlaceSplitter();
}

void ControlPointsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceSplitter();
}

void ControlPointsWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace coordconv
