// The main window: the two file choosers, the three processing commands,
// the report, the control-points window, the notice, the help and the end of
// the run.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "adjust/Model.h"
#include "state/ProgramState.h"
#include "state/Windowing.h"

class QLabel;
class QPushButton;

namespace coordconv {

// The refusal of the report file chosen as the input file, wherever an
// input file is chosen.
QString InputIsOutputText();

class Form3;
class Form4;
class QtWindowing;

class Form1 : public QWidget {
 public:
  // Builds the window from its layout and runs its load step; the caller
  // shows it.
  Form1(ProgramState& state, QtWindowing& windowing);
  ~Form1() override;

  // The help window, or null before the first press of the help button.
  Form3* HelpWindow() const { return form3_.get(); }
  // The control-points window, or null before the first press of its button.
  Form4* ControlPointsWindow() const { return form4_.get(); }

  // What ending the program does once every window is closed: by default it
  // leaves the application's event loop.
  void SetEndAction(std::function<void()> action) { endAction_ = std::move(action); }

  // The load step and the clicks of the buttons.
  void Load();
  void ChooseInputFile();
  void ChooseOutputFile();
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

  // For the control-points window. AskInputFile asks for an input file with
  // the dialog and the refusals of "Βάλε αρχείο εισόδου", whatever is
  // chosen now, and returns its path, or an empty text; nothing changes.
  // TakeInputFile makes `path` the chosen input file, its label following.
  QString AskInputFile();
  void TakeInputFile(const QString& path);
  // Opens choice 1 (input) or 2 (output) again, its label back to "Κανένα".
  void ReopenChoice(int which);
  // The file of a PDF report, asked for with a save dialog over `parent`
  // (PDF files, a name proposed beside `input`), which asks before a file
  // that exists is replaced. The input file `input`, the main window's
  // input and its report file are refused, each with a message through
  // `messages`, and the dialog comes back. Returns the full path, or an
  // empty text when cancelled.
  QString AskPdfFile(QWidget* parent, const QString& input, Windowing& messages);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void ChooseFile(int which, QString& fileName, QLabel& label);
  void Process(Model model);

  ProgramState& state_;
  QtWindowing& windowing_;
  std::unique_ptr<Form3> form3_;
  std::unique_ptr<Form4> form4_;
  std::function<void()> endAction_;
  bool ending_ = false;

  QPushButton* b_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
};

}  // namespace coordconv
