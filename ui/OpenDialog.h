// The file-open dialog of the file choosers: Qt's own dialog, with a Greek
// message of its own for a name that names no file where an existing file
// is asked for. Qt would answer Enter on such a name with an English box.
#pragma once

#include <QFileDialog>

namespace coordconv {

class OpenDialog : public QFileDialog {
 public:
  explicit OpenDialog(QWidget* parent) : QFileDialog(parent) {}

 protected:
  void accept() override;
};

// The message when the name typed names no file.
QString NoSuchFileText(const QString& name);

}  // namespace coordconv
