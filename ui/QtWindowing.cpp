#include "ui/QtWindowing.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>

#include "adjust/Solution.h"
#include "ui/Form2.h"
#include "ui/OpenDialog.h"
#include "ui/ProgramMessage.h"
#include "ui/Twips.h"
#include "ui/UiTexts.h"

namespace coordconv {

void SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QString::fromUtf16(kProgramName));
  QGuiApplication::setDesktopFileName(QString::fromUtf16(kProgramName));
  if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    QApplication::setFont(font);
  }
  app.setWindowIcon(QIcon::fromTheme(QString::fromUtf16(kProgramName)));
}

namespace {

// While it lives, `window` takes no input and cannot be closed, as a window
// under a modal box; activating it brings `question` to the front instead,
// with the window it stands over.
class HeldWindow : public QObject {
 public:
  HeldWindow(QWidget& window, QWidget& question) : window_(window), question_(question) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~HeldWindow() override { QCoreApplication::instance()->removeEventFilter(this); }
  HeldWindow(const HeldWindow&) = delete;
  HeldWindow& operator=(const HeldWindow&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &window_)
      return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::HoverEnter:
      case QEvent::HoverMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::ToolTip:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::Drop:
        return true;
      case QEvent::Close:
        if (watched == &window_) {
          event->ignore();
          return true;
        }
        return false;
      case QEvent::WindowActivate:
        if (watched == &window_) {
          if (QWidget* over = question_.parentWidget()) over->window()->raise();
          question_.raise();
          question_.activateWindow();
        }
        return false;
      default:
        return false;
    }
  }

 private:
  QWidget& window_;
  QWidget& question_;
};

}  // namespace

QtWindowing::QtWindowing() = default;
QtWindowing::~QtWindowing() = default;

void QtWindowing::MessageBox(const QString& text) { ShowProgramMessage(main_, text); }

QString QtWindowing::InputBox(const QString& prompt, int leftTwips, int topTwips) {
  // The one input box asks whether the results are acceptable. It stands
  // over the results window while that is shown, so that no window manager
  // lifts the main window above the results with it; the main window takes
  // no commands meanwhile, and the results window can still be scrolled and
  // its figures' tooltips read, so that a result taller than its window
  // shows its last lines (the standard errors and the coefficients).
  const bool overResults = results_ && results_->isVisible();
  QInputDialog box(overResults ? static_cast<QWidget*>(results_.get()) : main_);
  box.setWindowTitle(QString::fromUtf16(kProgramName));
  box.setInputMode(QInputDialog::TextInput);
  box.setLabelText(prompt);
  box.setTextValue(QString());
  box.setCancelButtonText(ui_texts::Cancel());
  QPoint origin;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    origin = screen->geometry().topLeft();
  box.move(origin + QPoint(Pixels(leftTwips), Pixels(topTwips)));
  if (overResults) results_->ScrollToEnd();
  // The results stay in view until they are answered.
  if (results_) results_->HoldOpen(true);
  int outcome = QDialog::Rejected;
  if (overResults && main_ != nullptr) {
    // Modal for the main window alone, which a modality of Qt's own cannot
    // be here: Qt would block the results window, the box's parent.
    const HeldWindow held(*main_, box);
    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    box.show();
    answered.exec(QEventLoop::DialogExec);
    outcome = box.result();
    // Answered, the main window comes back to the front, for its next
    // command (the report).
    main_->raise();
    main_->activateWindow();
  } else {
    if (main_ != nullptr) box.setWindowModality(Qt::WindowModal);
    outcome = box.exec();
  }
  if (results_) results_->HoldOpen(false);
  if (outcome != QDialog::Accepted) return {};
  return box.textValue();
}

QString QtWindowing::OpenFileDialog(FileChoice choice,
                                    const std::function<bool(const QString&)>& emptied) {
  OpenDialog dialog(main_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(choice == FileChoice::Existing ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
  if (choice == FileChoice::ExistingOrNew) {
    // A report file that the next report would empty is taken, when it
    // holds anything, only once the user agrees.
    dialog.SetQuestionBeforeTaking([&emptied](const QString& path) {
      const QFileInfo file(path);
      if (file.size() == 0 || (emptied && !emptied(path))) return QString();
      return ui_texts::ReportEmptiesFile(file.fileName());
    });
  }
  // "*", not "*.*": a name without a dot, as files often have here, is a file too.
  dialog.setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("Text Files (*.txt)")});
  UseGreekLabels(dialog);
  // The report file may be a new one: not "Άνοιγμα".
  if (choice == FileChoice::ExistingOrNew) dialog.setWindowTitle(ui_texts::OutputFileTitle());
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  return QFileInfo(chosen.first()).absoluteFilePath();
}

QString QtWindowing::OpenExistingFileDialog(const QString& caption) {
  OpenDialog dialog(main_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("Text Files (*.txt)")});
  UseGreekLabels(dialog);
  dialog.setWindowTitle(caption);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

QString QtWindowing::SaveFileDialog(const QString& caption, const QString& proposed) {
  OpenDialog dialog(main_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  UseGreekLabels(dialog);
  dialog.setWindowTitle(caption);
  dialog.setDirectory(QFileInfo(proposed).absolutePath());
  dialog.selectFile(QFileInfo(proposed).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

Form2& QtWindowing::Results() {
  if (!results_) results_ = std::make_unique<Form2>();
  return *results_;
}

void QtWindowing::ShowResultsWindow() {
  Form2& results = Results();
  if (!resultsPlaced_) {
    resultsPlaced_ = true;
    const QScreen* screen = main_ != nullptr ? main_->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      // Whole on the screen: beside the main window where there is room;
      // else at the screen's left edge and foot, where the acceptance
      // question, which stands at its fixed place further right, leaves the
      // residual rows and the coefficients in the window's left column in
      // view.
      const QRect room = screen->availableGeometry();
      // The frame's title bar and edges, before the frame is known.
      const QSize outer = results.size() + QSize(2 * 4, 30 + 4);
      const QRect main = main_ != nullptr ? main_->frameGeometry() : QRect(room.topLeft(), QSize());
      QPoint at(main.right() + 1, main.top());
      if (at.x() + outer.width() > room.right() + 1)
        at = QPoint(room.left(), room.bottom() + 1 - outer.height());
      results.move(std::max(at.x(), room.left()), std::max(at.y(), room.top()));
    }
  }
  results.ShowModeless();
  results.raise();
}

DrawingSurface& QtWindowing::ResultsSurface() { return Results().Surface(); }

void QtWindowing::ShowAnalysis(const Solution& analysis) {
  Results().ShowAnalysis(analysis, DecimalSeparator());
}

void QtWindowing::ClearMainWindow() {
  // Nothing is ever drawn on the main window: clearing it is repainting its
  // background.
  if (main_ != nullptr) main_->update();
}

QChar QtWindowing::DecimalSeparator() const {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 ? point.front() : QChar(u'.');
}

}  // namespace coordconv
