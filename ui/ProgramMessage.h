// The program's message box: its name as the title, no icon, the text as
// given, one OK button; modal over `parent`, returning when OK is pressed.
#pragma once

#include <QString>

class QWidget;

namespace coordconv {

void ShowProgramMessage(QWidget* parent, const QString& text);

}  // namespace coordconv
