// The windowing interface in Qt: the message boxes, the input box, the file
// dialog and the results window. This is the one place that opens Qt's
// dialogs.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "state/Windowing.h"
#include "ui/ProgramName.h"

class QApplication;
class QFileDialog;
class QWidget;

namespace coordconv {

class Form2;

// The application's name, font and icon, set once before any window is made.
// The font is DejaVu Sans at 8 points when the system has it, so that Greek
// shows wherever the program runs; otherwise the system's default stays.
void SetUpApplication(QApplication& app);

class QtWindowing : public Windowing {
 public:
  QtWindowing();
  ~QtWindowing() override;

  void MessageBox(const QString& text) override;
  QString InputBox(const QString& prompt, int leftTwips, int topTwips) override;
  void ShowResultsWindow() override;
  DrawingSurface& ResultsSurface() override;
  void ShowAnalysis(const Solution& analysis) override;
  void ClearMainWindow() override;
  QChar DecimalSeparator() const override;

  // What a file chooser asks for: a file to read, which must exist, or a
  // file to write, which may be a new one.
  enum class FileChoice { Existing, ExistingOrNew };

  // The file-open dialog of both file choosers, with the two filters "All
  // Files" and "Text Files". Returns the full path chosen, or an empty text
  // when the dialog was cancelled. For a file to write, `emptied` tells
  // whether the program's next report would empty the file at a path (by
  // default every file): such a file that exists and is not empty is taken
  // only when the user answers "Ναι" to ui_texts::ReportEmptiesFile, asked by the
  // dialog, which stays open after "Όχι".
  QString OpenFileDialog(FileChoice choice,
                         const std::function<bool(const QString& path)>& emptied = {});

  // The dialogs of the points-file command: an existing file to read, and a
  // file to write, proposed as `proposed`, asking ui_texts::ReplaceFile before a
  // file that exists is taken. Each returns the full path chosen, or an
  // empty text when cancelled.
  QString OpenExistingFileDialog(const QString& caption);
  QString SaveFileDialog(const QString& caption, const QString& proposed);

  // The main window: the parent of the dialogs, and the window that
  // ClearMainWindow clears.
  void SetMainWindow(QWidget* window) { main_ = window; }

  // The results window, or null before the first results header.
  Form2* ResultsWindow() const { return results_.get(); }

 private:
  Form2& Results();

  QWidget* main_ = nullptr;
  std::unique_ptr<Form2> results_;
  bool resultsPlaced_ = false;  // once, before it is first shown
};

}  // namespace coordconv
