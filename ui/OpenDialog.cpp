#include "ui/OpenDialog.h"

#include <QFileInfo>

#include "ui/ProgramMessage.h"

namespace coordconv {

QString NoSuchFileText(const QString& name) {
  return QStringLiteral(" Δεν υπάρχει αρχείο με το όνομα «%1»· έλεγξε το όνομα").arg(name);
}

void OpenDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (fileMode() == ExistingFile && !chosen.isEmpty() && !QFileInfo::exists(chosen.first())) {
    ShowProgramMessage(this, NoSuchFileText(QFileInfo(chosen.first()).fileName()));
    return;  // the dialog stays open for another name
  }
  QFileDialog::accept();
}

}  // namespace coordconv
