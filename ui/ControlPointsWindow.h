// The control-points window, "Σημεία ελέγχου": the fit of one input file
// with a role for each control point. A point is left out or made a check
// point in the table, its identifier and coordinates edited there, or the
// model chosen, and the fit, the table, the picture and the lines follow;
// the fit is computed in a worker, and until it comes the window shows the
// last one, marked as being recomputed. Every change of the points is
// undone with Ctrl+Z and redone with Ctrl+Y or Ctrl+Shift+Z; the data
// snooping proposes roles in one step; the report of the fit goes to the
// main window's output file, the points can be saved as a new input file,
// and the fit exported for GIS and CAD programs. Besides the program's own
// files the window reads CSV files, georeferencer .points files and a pair
// of lists matched by identifier, of any size. The points and their history
// are the program's ControlPointsSession; the window shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/Snooping.h"
#include "commands/CommandStack.h"
#include "commands/ControlPointsSession.h"
#include "state/ProgramState.h"

class QAction;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
class QTableWidget;

namespace coordconv {

class AnalysisLinesView;
class ControlPointsMessages;
class ControlPointsModel;
class MainWindowFiles;
class PathLabel;
class QtWindowing;
class ZoomablePicture;

class ControlPointsWindow : public QWidget {
 public:
  // The window of the session `session`, beside the main window `main`,
  // whose state and windowing it shares; the caller shows it with
  // ShowOnMainInput.
  ControlPointsWindow(ControlPointsSession& session, ProgramState& state, QtWindowing& windowing,
                      MainWindowFiles& main);
  ~ControlPointsWindow() override;

  // Shows the window on the main window's input file. When none is chosen
  // it asks for one as "Βάλε αρχείο εισόδου" does, and the file, once read,
  // becomes the main window's input. Returns whether the window is shown.
  bool ShowOnMainInput();
  // Shows the window on the session's points as they are, whichever window
  // made them (the digitizing window's points have no file); on the main
  // window's input, as ShowOnMainInput, when the session holds none.
  bool ShowOnSession();

  // Reads `path` into the window, in any of the input formats, with the
  // refusals of the processing commands; once read it becomes the main
  // window's input when the main window can read it too (FitsMainWindow),
  // the undo history empty. A file not read leaves the window and the main
  // window as they were. Returns whether it was read.
  bool OpenFile(const QString& path);
  // Reads a reference list and a measured list matched by identifier, as
  // OpenFile reads a file; the main window's input stays as it was.
  bool OpenLists(const QString& reference, const QString& measured);
  // Whether the main window can hold what the window has read: one file
  // whose records fit its point table.
  bool FitsMainWindow() const;
  // Whether the edits of the points may be lost: there are none, or the
  // user answers "Ναι" to points_texts::LoseEdits().
  bool MayLoseEdits();

  // The buttons and the keys.
  void ChooseOtherFile();
  // "Δύο λίστες…": the reference list, then the measured list, each in a
  // dialog of its own; a cancelled step changes nothing.
  void ChooseLists();
  void ChooseModel(int listIndex);
  void RunSnooping();
  void WriteReportFile();
  // The report of the current solution as PDF, into a file asked for as the
  // main window's "Αναφορά PDF" asks; with the data snooping's steps while
  // the roles, the model and the sigmas are still the ones it left.
  void WritePdfFile();
  void SaveAsInputFile();
  // "Εξαγωγή…": the current solution's layers (GeoPackage, DXF, GeoJSON,
  // KML, Shapefile) or the georeferencer's .points file, into a file asked
  // for with a save dialog, in the reference system asked for once.
  void ExportFit();
  // The role of the selected rows (the current one when none is selected),
  // as one step of the undo history.
  void SetSelectedRoles(Role role);
  // The role of one control point (index in file order), as one step of
  // the undo history.
  void SetRole(std::size_t index, Role role);
  // The a-priori standard deviations, each change one step of the undo
  // history: the uniform one (none: the field emptied), and one point's
  // own (index in file order).
  void SetSigma(std::optional<double> sigma);
  void SetPointSigma(std::size_t index, std::optional<double> sigma);
  // A point's identifier and coordinates as edited in the table, one step
  // of the undo history; a refusal is told on the status line. Returns
  // whether the edit was taken.
  bool EditPoint(std::size_t index, const ControlPair& point);
  // Another command of the window, in the menu of the button "Άλλα" after
  // the outputs' (the report, the PDF, the export, the input file), which
  // comes with the first; the window takes the action over.
  void AddCommand(QAction* action);
  // That button; null until a command is added.
  QPushButton* MoreButton() { return more_; }
  // Makes the row of the control point with identifier `id` the current
  // and only selected one, scrolled into view; returns whether there is
  // such a point.
  bool SelectPoint(std::int32_t id);
  // The correlations of the model's unknowns, in a window of their own.
  void ShowCorrelations();

  ControlPointsSession& Session() { return session_; }
  const ControlPointsSession& Session() const { return session_; }
  CommandStack& History() { return session_.History(); }
  QTableView& Table() { return *table_; }
  ControlPointsModel& PointsModel() { return *model_; }
  QSortFilterProxyModel& SortedPoints() { return *sorted_; }
  QComboBox& ModelList() { return *models_; }
  ZoomablePicture& Picture() { return *picture_; }
  AnalysisLinesView& LinesView() { return *lines_; }
  QLineEdit& SigmaField() { return *sigma_; }
  QPushButton& CorrelationsButton() { return *correlations_; }
  QDialog& CorrelationsWindow() { return *correlationWindow_; }
  QTableWidget& CorrelationTable() { return *correlationTable_; }
  // The lines of the last data snooping, as the window shows them.
  QStringList SnoopingLines() const;
  // The line beneath the buttons that tells what the last command did.
  QString StatusText() const;
  // The mark beside it while the fit is being recomputed; empty otherwise.
  QString RefitText() const;
  // Whether the fit or the picture are still being computed.
  bool Busy() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();
  // What follows a read: the model, the main window's input, the window
  // shown anew.
  void Adopt();
  // An existing file asked for with the program's open dialog: `title`, the
  // name filters, the refusal of the main window's report file. Empty when
  // cancelled or refused.
  QString AskExistingFile(const QString& title, const QStringList& filters, bool again);
  // The main window's input file; empty when none is chosen.
  QString MainInput() const;
  // What the session tells of its changes.
  void SessionChanged(ControlPointsSession::Change change);
  // Shows the session as it is now: the table and, with `newFit`, the
  // picture and the lines.
  void Refresh(bool newFile, bool newFit = true);
  // The uniform sigma's field as typed, when it is left or Enter pressed.
  void TakeSigmaField();
  // When some points have a σ of their own and no common one is set, asks
  // for the common σ of the others, proposing the fit's σ0.
  void AskCommonSigma();
  void ShowSigmaField();
  void FillCorrelations();
  void ShowSnooping(const QStringList& lines);
  void SetStatus(const QString& text);
  void PlaceSplitter();

  ControlPointsSession& session_;
  ProgramState& state_;
  QtWindowing& windowing_;
  MainWindowFiles& main_;
  std::unique_ptr<ControlPointsMessages> messages_;
  int listener_ = -1;
  int historyListener_ = -1;

  PathLabel* file_ = nullptr;
  QLabel* title_ = nullptr;
  QComboBox* models_ = nullptr;
  QPushButton* other_ = nullptr;
  QPushButton* lists_ = nullptr;
  QPushButton* snoop_ = nullptr;
  QPushButton* report_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* pdf_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* undoButton_ = nullptr;
  QPushButton* redoButton_ = nullptr;
  QLineEdit* sigma_ = nullptr;
  QLabel* sigmaFault_ = nullptr;
  QHBoxLayout* outputsRow_ = nullptr;
  QPushButton* more_ = nullptr;
  QPushButton* correlations_ = nullptr;
  QDialog* correlationWindow_ = nullptr;
  QTableWidget* correlationTable_ = nullptr;
  QTableView* table_ = nullptr;
  ControlPointsModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  ZoomablePicture* picture_ = nullptr;
  AnalysisLinesView* lines_ = nullptr;
  QListWidget* steps_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* refit_ = nullptr;
  QSplitter* split_ = nullptr;
  bool splitterMoved_ = false;  // by hand
  // The last data snooping of this file, for the PDF report.
  std::optional<Snooping> snooping_;
  bool snooping_running_ = false;  // its roles being set
  // While the window holds a file (or lists) of its own, which the main
  // window cannot take: the main window's input then, which it keeps.
  std::optional<QString> ownSince_;
};

}  // namespace coordconv
