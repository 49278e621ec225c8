// The main window: the two file choosers, the three processing commands,
// the report, the control-points window, the notice, the help and the end of
// the run.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "adjust/Model.h"
#include "commands/ControlPointsSession.h"
#include "state/ProgramState.h"
#include "state/Windowing.h"
#include "ui/MainWindowFiles.h"

class QLabel;
class QPushButton;

namespace coordconv {

class Form3;
class ControlPointsWindow;
class ScanWindow;
class QtWindowing;

class Form1 : public QWidget, public MainWindowFiles {
 public:
  // Builds the window from its layout and runs its load step; the caller
  // shows it.
  Form1(ProgramState& state, QtWindowing& windowing);
  ~Form1() override;

  // The help window, or null before the first press of the help button.
  Form3* HelpWindow() const { return form3_.get(); }
  // The control-points window, or null before the first press of its button.
  coordconv::ControlPointsWindow* ControlPointsWindow() const { return controlPoints_.get(); }
  // The program's one session of control points, which every window that
  // shows the points shows.
  ControlPointsSession& Session() { return session_; }
  // The digitizing window on the program's session, made at its first use;
  // null before.
  coordconv::ScanWindow* ScanWindow() const { return scan_.get(); }
  coordconv::ScanWindow& ShowScanWindow();

  // What ending the program does once every window is closed: by default it
  // leaves the application's event loop.
  void SetEndAction(std::function<void()> action) { endAction_ = std::move(action); }

  // The load step and the clicks of the buttons.
  void Load();
  void ChooseInputFile();
  void ChooseOutputFile() override;
  void ComputeSimilarity();
  void ComputeAffine();
  void ComputeBilinear();
  void TransformPointsFile();
  void WriteReportFile();
  void ShowNotice();
  void ShowHelp();
  void EndProgram();
  void ShowControlPoints();
  // "Αναφορά PDF": the last computation's report as PDF, into a file asked
  // for with a save dialog; without a current solution the report command's
  // refusal.
  void WritePdfReportFile();

  // The file choices of the control-points window (MainWindowFiles).
  QString AskInputFile() override;
  void TakeInputFile(const QString& path) override;
  void ReopenChoice(int which) override;
  QString AskPdfFile(QWidget* parent, const QString& input, Windowing& messages) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void ChooseFile(int which, QString& fileName, QLabel& label);
  void Process(Model model);
  // The end of the run, once nothing is to be kept.
  void End();
  // The control-points window, made at its first use.
  coordconv::ControlPointsWindow& ControlPointsMade();
  // Whether the edits of the points may be lost (asked by the window that
  // shows them).
  bool MayLoseEdits();

  ProgramState& state_;
  QtWindowing& windowing_;
  std::unique_ptr<Form3> form3_;
  ControlPointsSession session_;
  std::unique_ptr<coordconv::ControlPointsWindow> controlPoints_;
  std::unique_ptr<coordconv::ScanWindow> scan_;
  std::function<void()> endAction_;
  bool ending_ = false;

  QPushButton* b_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
};

}  // namespace coordconv
