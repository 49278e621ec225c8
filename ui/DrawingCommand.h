// The control-points window's "Μετασχηματισμός σχεδίου…": a DXF drawing, or
// a GIS dataset, and its output chosen in dialogs, transformed whole with the
// window's current solution (drawing/Drawing.h, exchange/Dataset.h), and a
// message with what was written or why nothing was.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class QAction;
class QWidget;

namespace coordconv {

struct Solution;

struct DrawingCommandHooks {
  std::function<const std::optional<Solution>&()> solution;  // the window's current one
  std::function<QString()> folder;                           // where the dialogs open
  std::function<void(const QString&)> message;               // the window's message box
  std::function<QString()> crs;  // the reference system of the points read; empty: none
};

// The command, for the window's menu of further commands, wired to
// RunDrawingCommand.
QAction* DrawingCommandAction(QWidget* parent, DrawingCommandHooks hooks);

void RunDrawingCommand(QWidget* parent, const DrawingCommandHooks& hooks);

// The message for the outcome of transforming `drawing` into `output`
// (drawing::TransformDrawing), in Greek.
QString DrawingOutcomeText(const QString& drawing, const QString& output, bool written, int fault,
                           unsigned long long count, const QString& named);

}  // namespace coordconv
