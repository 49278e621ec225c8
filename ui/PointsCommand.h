// The main window's "Μετατροπή αρχείου σημείων": the points file and the
// output chosen in dialogs, the transformation with a progress dialog for a
// long file, and a message with the points written.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "state/ProgramState.h"
#include "ui/WorkProgress.h"

class QWidget;

namespace coordconv {

class QtWindowing;

void RunPointsCommand(ProgramState& s, QtWindowing& w, QWidget* parent);

// The output proposed for a points file: beside it, "name-transformed.ext".
QString ProposedOutputName(const QString& pointsFile);

}  // namespace coordconv
