// Long work done in the window's own thread: for an input file of
// kProgressDialogBytes or more, a progress dialog with Άκυρο that is told
// how far the work has come, keeps the windows answering and says whether
// to go on; for a smaller one nothing is shown.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QtGlobal>

class QProgressDialog;
class QWidget;

namespace coordconv {

// Files at least this large show a progress dialog with Άκυρο.
inline constexpr qint64 kProgressDialogBytes = qint64{8} * 1024 * 1024;

class WorkProgress {
 public:
  WorkProgress(QWidget* parent, const QString& label, const QString& inputFile);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // `done` of `total` (0: not known); false once Άκυρο is pressed.
  bool Tell(std::uint64_t done, std::uint64_t total);
  // Closes the dialog.
  void Finish();

 private:
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace coordconv
