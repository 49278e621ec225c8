#include "ui/Form1.h"

#include <cstdint>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include "commands/ComputeTransformation.h"
#include "commands/WriteReport.h"
#include "files/SameFile.h"
#include "input/ReadControlFile.h"
#include "pdf/PdfReport.h"
#include "ui/CommandButton.h"
#include "ui/ControlPointsWindow.h"
#include "ui/DigitizingTexts.h"
#include "ui/Form3.h"
#include "ui/HelpText.h"
#include "ui/MainWindowTexts.h"
#include "ui/Notice.h"
#include "ui/OpenDialog.h"
#include "ui/PathLabel.h"
#include "ui/PointsCommand.h"
#include "ui/QtWindowing.h"
#include "ui/ScanWindow.h"
#include "ui/Twips.h"
#include "ui/UiTexts.h"

namespace coordconv {
namespace {

const QString kNone = main_texts::NoFile();
const QString kAlreadyOpen = main_texts::AlreadyOpen();

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setGeometry(place);
  // The caption stands on the frame's top line, as frames have it, so that
  // controls placed near the top stay inside the border.
  frame->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0 2px; }"));
  return frame;
}

QPushButton* MakeButton(QWidget* frame, const QString& name, const QString& caption, QRect place) {
  auto* button = new CommandButton(caption, frame);
  button->setObjectName(name);
  button->setGeometry(place);
  return button;
}

QLabel* MakeLabel(QWidget* frame, const QString& name, QRect place) {
  auto* label = new PathLabel(kNone, frame);
  label->setObjectName(name);
  label->setGeometry(place);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

}  // namespace

Form1::Form1(ProgramState& state, QtWindowing& windowing)
    : QWidget(nullptr), state_(state), windowing_(windowing) {
  endAction_ = [] { QCoreApplication::exit(0); };
  Build();
  Load();
}

Form1::~Form1() = default;

void Form1::Build() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(main_texts::MainTitle());
  setFixedSize(TwipSize(8010, 5670));
  // The paths' tooltips show while another window of the program is active.
  setAttribute(Qt::WA_AlwaysShowToolTips);

  QGroupBox* frame1 =
      MakeFrame(this, "Frame1", main_texts::FilesFrame(), TwipRect(240, 240, 7575, 1335));
  b_ = MakeButton(frame1, QStringLiteral("Β"), main_texts::InputButton(),
                  TwipRect(120, 240, 2175, 375));
  label1_ = MakeLabel(frame1, QStringLiteral("Label1(0)"), TwipRect(2280, 240, 5055, 375));
  QPushButton* command1 = MakeButton(frame1, QStringLiteral("Command1"), main_texts::OutputButton(),
                                     TwipRect(120, 720, 2175, 375));
  label2_ = MakeLabel(frame1, QStringLiteral("Label2"), TwipRect(2280, 720, 5055, 375));

  QGroupBox* frame2 =
      MakeFrame(this, "Frame2", main_texts::ProcessingFrame(), TwipRect(240, 1800, 3255, 3375));
  QPushButton* command2 = MakeButton(frame2, QStringLiteral("Command2"),
                                     main_texts::SimilarityButton(), TwipRect(240, 360, 2775, 375));
  QPushButton* command3 = MakeButton(frame2, QStringLiteral("Command3"), main_texts::AffineButton(),
                                     TwipRect(240, 960, 2775, 375));
  QPushButton* command4 = MakeButton(frame2, QStringLiteral("Command4"),
                                     main_texts::BilinearButton(), TwipRect(240, 1560, 2775, 375));
  QPushButton* command5 =
      MakeButton(frame2, QStringLiteral("Command5"), main_texts::PointsFileButton(),
                 TwipRect(240, 2160, 2775, 375));
  QPushButton* command6 = MakeButton(frame2, QStringLiteral("Command6"), main_texts::ReportButton(),
                                     TwipRect(240, 2760, 2775, 375));

  QGroupBox* frame3 = MakeFrame(this, "Frame3", QString(), TwipRect(6000, 2760, 1455, 2295));
  QPushButton* command7 = MakeButton(frame3, QStringLiteral("Command7"), main_texts::NoticeButton(),
                                     TwipRect(120, 240, 1215, 735));
  QPushButton* command8 = MakeButton(frame3, QStringLiteral("Command8"), main_texts::HelpButton(),
                                     TwipRect(120, 1200, 1215, 375));
  QPushButton* command9 = MakeButton(frame3, QStringLiteral("Command9"), main_texts::EndButton(),
                                     TwipRect(120, 1800, 1215, 375));

  // In the free area between the processing and the third group; its
  // buttons sized and spaced as the processing buttons.
  QGroupBox* frame4 =
      MakeFrame(this, "Frame4", main_texts::AnalysisFrame(), TwipRect(3735, 1800, 2025, 3375));
  QPushButton* command10 =
      MakeButton(frame4, QStringLiteral("Command10"), main_texts::ControlPointsButton(),
                 TwipRect(240, 360, 1545, 375));
  QPushButton* command11 = MakeButton(frame4, QStringLiteral("Command11"),
                                      main_texts::PdfReportButton(), TwipRect(240, 960, 1545, 375));
  QPushButton* command12 = MakeButton(frame4, QStringLiteral("Command12"),
                                      main_texts::DigitizeButton(), TwipRect(240, 1560, 1545, 375));
  command12->setToolTip(digitizing_texts::CommandTip());

  connect(b_, &QPushButton::clicked, this, &Form1::ChooseInputFile);
  connect(command1, &QPushButton::clicked, this, &Form1::ChooseOutputFile);
  connect(command2, &QPushButton::clicked, this, &Form1::ComputeSimilarity);
  connect(command3, &QPushButton::clicked, this, &Form1::ComputeAffine);
  connect(command4, &QPushButton::clicked, this, &Form1::ComputeBilinear);
  connect(command5, &QPushButton::clicked, this, &Form1::TransformPointsFile);
  connect(command6, &QPushButton::clicked, this, &Form1::WriteReportFile);
  connect(command7, &QPushButton::clicked, this, &Form1::ShowNotice);
  connect(command8, &QPushButton::clicked, this, &Form1::ShowHelp);
  connect(command9, &QPushButton::clicked, this, &Form1::EndProgram);
  connect(command12, &QPushButton::clicked, this, [this] {
    // The digitizing window, asking for a scan when it shows none.
    coordconv::ScanWindow& scan = ShowScanWindow();
    if (scan.ScanPath().isEmpty()) scan.ChooseScan();
  });
  connect(command10, &QPushButton::clicked, this, &Form1::ShowControlPoints);
  connect(command11, &QPushButton::clicked, this, &Form1::WritePdfReportFile);

  QWidget* order[] = {b_,        command1,  command2,  command3, command4, command5, command6,
                      command10, command11, command12, command7, command8, command9};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  b_->setFocus();
}

void Form1::Load() {
  // The top-left corner of the screen, below any panel of the desktop.
  if (const QScreen* s = screen()) move(s->availableGeometry().topLeft());
  state_.FileChosen[1] = false;
  state_.FileChosen[2] = false;
  state_.OutputStarted = false;
  state_.SolutionAccepted = false;
}

void Form1::ChooseFile(int which, QString& fileName, QLabel& label) {
  const auto chosen = static_cast<std::size_t>(which);
  if (state_.FileChosen[chosen]) {
    windowing_.MessageBox(kAlreadyOpen);
    return;
  }
  // The next report empties the file chosen, unless it is the input, which
  // is refused below, or the file that takes this run's reports already.
  const auto emptied = [this](const QString& path) {
    return !(state_.FileChosen[1] && SameFile(path, state_.InputFileName)) &&
           !(state_.OutputStarted && SameFile(path, state_.OutputFileName));
  };
  const QString path = windowing_.OpenFileDialog(
      which == 1 ? QtWindowing::FileChoice::Existing : QtWindowing::FileChoice::ExistingOrNew,
      emptied);
  // A cancelled dialog leaves the choice open.
  if (path.isEmpty()) return;
  // One file for both would lose the points to the first report.
  const QString& other = which == 1 ? state_.OutputFileName : state_.InputFileName;
  if (state_.FileChosen[3 - chosen] && SameFile(path, other)) {
    windowing_.MessageBox(which == 1 ? ui_texts::InputIsOutput() : ui_texts::OutputIsInput());
    return;
  }
  // A file other than the one that took this run's earlier reports is a new
  // report file: its first report empties it.
  if (which == 2 && !SameFile(path, state_.OutputFileName)) state_.OutputStarted = false;
  fileName = path;
  label.setText(path);
  label.setToolTip(path);
  state_.FileChosen[chosen] = true;
}

void Form1::ReopenChoice(int which) {
  QLabel& label = which == 1 ? *label1_ : *label2_;
  label.setText(kNone);
  label.setToolTip(QString());
  state_.FileChosen[static_cast<std::size_t>(which)] = false;
}

void Form1::ChooseInputFile() { ChooseFile(1, state_.InputFileName, *label1_); }

void Form1::ChooseOutputFile() { ChooseFile(2, state_.OutputFileName, *label2_); }

void Form1::Process(Model model) {
  const ReadOutcome read = ReadControlFile(state_, windowing_);
  // A file that cannot be opened is a choice to make again.
  if (read.kind == ReadOutcome::CannotOpen) ReopenChoice(1);
  if (!read) return;
  state_.TransformKind = static_cast<std::int16_t>(PropertiesOf(model).transformKind);
  std::int16_t status = 1;
  ComputeTransformation(state_, windowing_, status);
}

void Form1::ComputeSimilarity() { Process(Model::Similarity); }

void Form1::ComputeAffine() { Process(Model::Affine); }

void Form1::ComputeBilinear() { Process(Model::Bilinear); }

void Form1::TransformPointsFile() { RunPointsCommand(state_, windowing_, this); }

void Form1::WriteReportFile() {
  // A file that cannot be written is a choice to make again.
  const Expected<void, ReportRefusal> written = WriteReport(state_, windowing_);
  if (!written && written.error() == ReportRefusal::WriteFailed) ReopenChoice(2);
  // A written report is told for a few seconds beside its button, which
  // leaves the window as it is.
  if (written)
    if (auto* button = findChild<QPushButton*>(QStringLiteral("Command6")))
      QToolTip::showText(button->mapToGlobal(QPoint(button->width() / 2, button->height())),
                         ui_texts::ReportWrittenNote(state_.OutputFileName), button, QRect(), 5000);
}

void Form1::ShowNotice() { windowing_.MessageBox(QString::fromUtf16(kNoticeText)); }

void Form1::ShowHelp() {
  if (!form3_) form3_ = std::make_unique<Form3>();
  form3_->ShowModeless();
  ShowHelpText(form3_->Surface());
}

coordconv::ControlPointsWindow& Form1::ControlPointsMade() {
  if (!controlPoints_) {
    controlPoints_ =
        std::make_unique<coordconv::ControlPointsWindow>(session_, state_, windowing_, *this);
    // "Ψηφιοποίηση σάρωσης…" among its further commands.
    auto* digitize = new QAction(digitizing_texts::CommandCaption(), controlPoints_.get());
    digitize->setObjectName(QStringLiteral("DigitizeAction"));
    digitize->setToolTip(digitizing_texts::CommandTip());
    connect(digitize, &QAction::triggered, this, [this] { ShowScanWindow(); });
    controlPoints_->AddCommand(digitize);
  }
  return *controlPoints_;
}

void Form1::ShowControlPoints() { ControlPointsMade().ShowOnMainInput(); }

coordconv::ScanWindow& Form1::ShowScanWindow() {
  if (!scan_) {
    scan_ = std::make_unique<coordconv::ScanWindow>(session_, windowing_);
    scan_->SetShowControlPoints([this] { ControlPointsMade().ShowOnSession(); });
  }
  scan_->show();
  scan_->raise();
  scan_->activateWindow();
  return *scan_;
}

bool Form1::MayLoseEdits() {
  if (controlPoints_) return controlPoints_->MayLoseEdits();
  if (scan_) return scan_->MayLoseEdits();
  return true;
}

void Form1::WritePdfReportFile() {
  if (!state_.SolutionCurrent || state_.Solved == nullptr) {
    windowing_.MessageBox(QString::fromUtf16(kNoSolutionText));
    return;
  }
  const QString path = AskPdfFile(this, state_.InputFileName, windowing_);
  if (path.isEmpty()) return;
  PdfReportInput input;
  input.title = state_.Title.trimmed();
  input.inputFile = state_.InputFileName;
  input.date = QDate::currentDate();
  input.solution = state_.Solved.get();
  input.accepted = state_.SolutionAccepted;
  input.decimal = windowing_.DecimalSeparator();
  if (!WritePdf(input, path)) windowing_.MessageBox(ui_texts::PdfNotWritten(path));
}

QString Form1::AskPdfFile(QWidget* parent, const QString& input, Windowing& messages) {
  const QFileInfo from(input);
  const QString proposed = input.isEmpty() ? main_texts::PdfReportName()
                                           : from.completeBaseName() + QStringLiteral(".pdf");
  for (;;) {
    OpenDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PDF (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    UseGreekLabels(dialog);
    dialog.setWindowTitle(main_texts::PdfReportTitle());
    if (!input.isEmpty()) dialog.setDirectory(from.absolutePath());
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    if (SameFile(path, input) || (state_.FileChosen[1] && SameFile(path, state_.InputFileName))) {
      messages.MessageBox(ui_texts::PdfIsInput());
      continue;
    }
    if (state_.FileChosen[2] && SameFile(path, state_.OutputFileName)) {
      messages.MessageBox(ui_texts::PdfIsOutput());
      continue;
    }
    return path;
  }
}

QString Form1::AskInputFile() {
  // The choice itself, on a scratch name and label, with the input taken
  // as not chosen for its length.
  const bool chosen = state_.FileChosen[1];
  state_.FileChosen[1] = false;
  QString path;
  QLabel scratch;
  ChooseFile(1, path, scratch);
  state_.FileChosen[1] = chosen;
  return path;
}

void Form1::TakeInputFile(const QString& path) {
  state_.InputFileName = path;
  label1_->setText(path);
  label1_->setToolTip(path);
  state_.FileChosen[1] = true;
}

void Form1::EndProgram() {
  if (ending_) return;
  // Edited points are not lost unasked.
  if (!MayLoseEdits()) return;
  End();
}

void Form1::End() {
  ending_ = true;
  QApplication::closeAllWindows();
  if (endAction_) endAction_();
}

void Form1::closeEvent(QCloseEvent* event) {
  // Closing the main window through its frame ends the run, as Τελείωσε does.
  if (!ending_ && !MayLoseEdits()) {
    event->ignore();
    return;
  }
  event->accept();
  if (!ending_) End();
}

}  // namespace coordconv
