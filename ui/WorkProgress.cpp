#include "ui/WorkProgress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include "ui/ProgramName.h"
#include "ui/UiTexts.h"

namespace coordconv {

WorkProgress::WorkProgress(QWidget* parent, const QString& label, const QString& inputFile) {
  if (QFileInfo(inputFile).size() < kProgressDialogBytes) return;
  dialog_ = std::make_unique<QProgressDialog>(label, ui_texts::Cancel(), 0, 1000, parent);
  dialog_->setWindowTitle(QString::fromUtf16(kProgramName));
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setMinimumDuration(0);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setValue(0);
}

WorkProgress::~WorkProgress() = default;

bool WorkProgress::Tell(std::uint64_t done, std::uint64_t total) {
  if (!dialog_) return true;
  if (total > 0) dialog_->setValue(static_cast<int>(std::min(done, total) * 1000 / total));
  QCoreApplication::processEvents();
  return !dialog_->wasCanceled();
}

void WorkProgress::Finish() { dialog_.reset(); }

}  // namespace coordconv
