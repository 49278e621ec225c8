// The control-points window's files beyond the program's own: CSV and
// georeferencer .points files through "Άλλο αρχείο…", a pair of lists
// through "Δύο λίστες…", each against the fit of the same points in an own
// file, with the main window's input following only what it can read; and
// "Εξαγωγή…", the fit's layers and the georeferencer's points written, with
// its refusals and the reference system asked for once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "commands/CommandTexts.h"
#include "commands/ControlBlockOf.h"
#include "commands/ControlPointsSession.h"
#include "commands/TransformPoints.h"
#include "exchange/Exchange.h"
#include "input/ReadControlFile.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/ControlPointsTexts.h"
#include "ui/ControlPointsWindow.h"
#include "ui/CrsChoice.h"
#include "ui/UiTexts.h"
#include "ui/WorkProgress.h"
#include "ui/WorkProgress.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using testing::SeenDialog;

const QString kNoSolution = QStringLiteral(" Δεν υπάρχει έγκυρη λύση για εγγραφή");

QString Number(double v) { return QString::number(v, 'g', 17); }

// The control block of an own file, as the main window reads it.
ControlBlock BlockOf(const QString& path) {
  ProgramState s;
  testing::FakeWindowing w;
  s.InputFileName = path;
  s.FileChosen[1] = true;
  EXPECT_TRUE(ReadControlFile(s, w));
  auto block = ControlBlockOf(s);
  EXPECT_TRUE(block.has_value());
  return block ? *block : ControlBlock{};
}

// The same points as a CSV control file, a georeferencer's file (no new
// points there; its points numbered in file order) and two lists.
QByteArray CsvOf(const ControlBlock& b) {
  QString text = QStringLiteral("id;X;Y;x;y\n");
  for (const ControlPair& p : b.control)
    text += QStringLiteral("%1;%2;%3;%4;%5\n")
                .arg(p.id)
                .arg(Number(p.X), Number(p.Y), Number(p.x), Number(p.y));
  for (const NewPoint& p : b.newPoints)
    text += QStringLiteral("%1;;;%2;%3\n").arg(p.id).arg(Number(p.x), Number(p.y));
  return text.toUtf8();
}
QByteArray GcpOf(const ControlBlock& b) {
  QString text = QStringLiteral("mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n");
  for (const ControlPair& p : b.control)
    text += QStringLiteral("%1,%2,%3,%4,1,0,0,0\n")
                .arg(Number(p.X), Number(p.Y), Number(p.x), Number(p.y));
  return text.toUtf8();
}
QByteArray ReferenceListOf(const ControlBlock& b, std::int32_t extraId) {
  QString text = QStringLiteral("%1 1000 2000\n").arg(extraId);
  for (const ControlPair& p : b.control)
    text += QStringLiteral("%1 %2 %3\n").arg(p.id).arg(Number(p.X), Number(p.Y));
  return text.toUtf8();
}
QByteArray MeasuredListOf(const ControlBlock& b) {
  QString text;
  for (const ControlPair& p : b.control)
    text += QStringLiteral("%1 %2 %3\n").arg(p.id).arg(Number(p.x), Number(p.y));
  for (const NewPoint& p : b.newPoints)
    text += QStringLiteral("%1 %2 %3\n").arg(p.id).arg(Number(p.x), Number(p.y));
  return text.toUtf8();
}

// `n` control points of a similarity with small residuals, as CSV: 2n
// records, beyond the main window's point table for n = 200.
QByteArray LargeCsv(int n) {
  QString text = QStringLiteral("id;X;Y;x;y\n");
  for (int i = 1; i <= n; ++i) {
    const double x = 100.0 * (i % 20), y = 100.0 * (i / 20);
    const double noise = ((i * 7919) % 13 - 6) * 0.001;
    const double X = 480000.0 + 0.9998 * x - 0.02 * y + noise;
    const double Y = 4200000.0 + 0.02 * x + 0.9998 * y - noise;
    text +=
        QStringLiteral("%1;%2;%3;%4;%5\n").arg(i).arg(Number(X), Number(Y), Number(x), Number(y));
  }
  return text.toUtf8();
}

// The fits are equal to the bit: σ0, the coefficients and each residual;
// the identifiers too unless the file numbers its points itself.
void ExpectSameFit(const Solution& a, const Solution& b, bool sameIds = true) {
  ASSERT_TRUE(a.sigma0.has_value());
  ASSERT_TRUE(b.sigma0.has_value());
  EXPECT_EQ(*a.sigma0, *b.sigma0);
  EXPECT_EQ(a.A, b.A);
  EXPECT_EQ(a.B, b.B);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    if (sameIds) {
      EXPECT_EQ(a.points[i].id, b.points[i].id);
    }
    EXPECT_EQ(a.points[i].vx, b.points[i].vx);
    EXPECT_EQ(a.points[i].vy, b.points[i].vy);
  }
}

// A save in this window's dialogs, the question whether to replace a file
// answered "Ναι".
DialogScript::Answer SaveAs(const QString& path, const QString& filter = QString()) {
  return DialogScript::SaveAs(path, filter, DialogScript::Replace::Yes);
}

class ControlPointsFilesTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    // The remembered reference system in the test's own settings.
    ASSERT_TRUE(dir.isValid());
    QSettings().remove(QLatin1String(kCrsSettingsKey));
    exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
    MainWindowTest::SetUp();
    farPoint = Path("far-point.txt");
    ASSERT_TRUE(
        QFile::copy(testing::SourcePath(QStringLiteral("examples/far-point.txt")), farPoint));
    block = BlockOf(farPoint);
    ASSERT_EQ(block.control.size(), 14u);
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Written(const QString& name, const QByteArray& bytes) const {
    EXPECT_TRUE(testing::WriteBytes(Path(name), bytes));
    return Path(name);
  }

  // Presses "Σημεία ελέγχου" with no input chosen and chooses `path`.
  ControlPointsWindow& OpenWindow(const QString& path) {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(path));
    Button("Command10").click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    ControlPointsWindow* pointsWindow = form1->ControlPointsWindow();
    EXPECT_TRUE(pointsWindow != nullptr && pointsWindow->isVisible());
    pointsWindow->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(pointsWindow));
    return *pointsWindow;
  }
  // "Άλλο αρχείο…" pressed and `path` chosen; the dialog seen.
  static SeenDialog OpenOther(ControlPointsWindow& f, const QString& path,
                              QStringList* messages = nullptr) {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(path));
    if (messages != nullptr) script.Then(DialogScript::PressOk());
    f.findChild<QPushButton*>(QStringLiteral("OtherFile"))->click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    if (messages != nullptr) *messages = script.MessageTexts();
    return script.seen.empty() ? SeenDialog{} : script.seen.front();
  }
  static QString FileLabel(ControlPointsWindow& f) {
    return f.findChild<QLabel*>(QStringLiteral("FileLabel"))->text();
  }
  // "Ε&ξαγωγή…" pressed with the answers of `script`.
  static void Export(ControlPointsWindow& f, DialogScript& script) {
    f.findChild<QPushButton*>(QStringLiteral("Export"))->click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
  }

  testing::OwnSettings settings;
  QTemporaryDir dir;
  QString farPoint;
  ControlBlock block;
};

TEST_F(ControlPointsFilesTest, TheButtonsHaveTheirOwnKeysAndTheirPlaceInTheTabOrder) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  auto* other = f.findChild<QPushButton*>(QStringLiteral("OtherFile"));
  auto* lists = f.findChild<QPushButton*>(QStringLiteral("OtherLists"));
  auto* exporting = f.findChild<QPushButton*>(QStringLiteral("Export"));
  auto* pdf = f.findChild<QPushButton*>(QStringLiteral("PdfReport"));
  auto* save = f.findChild<QPushButton*>(QStringLiteral("SaveAsInput"));
  ASSERT_TRUE(other && lists && exporting && pdf && save);
  EXPECT_EQ(lists->text(), points_texts::ListsButton());
  EXPECT_EQ(exporting->text(), points_texts::ExportButton());
  EXPECT_TRUE(lists->isVisible());
  EXPECT_TRUE(exporting->isVisible());
  // Beside the file's button, and between the report buttons and the save.
  EXPECT_EQ(lists->y(), other->y());
  EXPECT_GT(lists->x(), other->x());
  EXPECT_EQ(exporting->y(), pdf->y());
  EXPECT_GT(exporting->x(), pdf->x());
  EXPECT_LT(exporting->x(), save->x());
  EXPECT_EQ(other->nextInFocusChain(), lists);
  EXPECT_EQ(pdf->nextInFocusChain(), exporting);
  EXPECT_EQ(exporting->nextInFocusChain(), save);

  // Every mnemonic and every key of the window's buttons and captions is
  // its own.
  QStringList mnemonics, keys;
  for (const QPushButton* b : f.findChildren<QPushButton*>()) {
    const QString text = b->text();
    const qsizetype amp = text.indexOf(u'&');
    if (amp >= 0 && amp + 1 < text.size()) mnemonics.append(text.mid(amp + 1, 1).toLower());
    const qsizetype open = b->toolTip().lastIndexOf(QStringLiteral("(Ctrl+"));
    if (open >= 0) keys.append(b->toolTip().mid(open));
  }
  for (const QLabel* l : f.findChildren<QLabel*>()) {
    const qsizetype amp = l->text().indexOf(u'&');
    if (l->buddy() != nullptr && amp >= 0) mnemonics.append(l->text().mid(amp + 1, 1).toLower());
  }
  for (const QString& m : mnemonics) EXPECT_EQ(mnemonics.count(m), 1) << m.toStdString();
  for (const QString& k : keys) EXPECT_EQ(keys.count(k), 1) << k.toStdString();
  EXPECT_TRUE(keys.contains(QStringLiteral("(Ctrl+Shift+O).")));
  EXPECT_TRUE(keys.contains(QStringLiteral("(Ctrl+Shift+E).")));

  // And the keys open their dialogs.
  {
    DialogScript script;
    script.Then(DialogScript::CancelFile());
    QTest::keyClick(&f.Table(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, points_texts::ReferenceListTitle());
  }
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  {
    DialogScript script;
    script.Then(DialogScript::CancelFile());
    QTest::keyClick(&f.Table(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, points_texts::ExportTitle());
  }
}

// A CSV and a .points file of the same points give the own file's fit, and,
// fitting the point table, become the main window's input.
TEST_F(ControlPointsFilesTest, CsvAndPointsFilesGiveTheOwnFilesFitAndBecomeTheMainInput) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  ASSERT_TRUE(f.Session().Current().has_value());
  const Solution own = *f.Session().Current();

  const QString csv = Written(QStringLiteral("far-point.csv"), CsvOf(block));
  const SeenDialog dialog = OpenOther(f, csv);
  EXPECT_EQ(dialog.filters, (QStringList{points_texts::InputFiles(), QStringLiteral("CSV (*.csv)"),
                                         points_texts::PointsFiles()}));
  ASSERT_EQ(f.Session().InputFile(), csv);
  ASSERT_TRUE(f.Session().Current().has_value());
  ExpectSameFit(*f.Session().Current(), own);
  EXPECT_EQ(f.Session().Current()->newPoints.size(), own.newPoints.size());
  EXPECT_EQ(state.InputFileName, csv);
  EXPECT_EQ(Caption("Label1(0)"), csv);
  EXPECT_EQ(FileLabel(f), csv);
  EXPECT_TRUE(f.StatusText().isEmpty()) << "no note of a file kept in the window";

  const QString gcp = Written(QStringLiteral("far-point.points"), GcpOf(block));
  OpenOther(f, gcp);
  ASSERT_EQ(f.Session().InputFile(), gcp);
  ASSERT_TRUE(f.Session().Current().has_value());
  ExpectSameFit(*f.Session().Current(), own, false);
  EXPECT_EQ(state.InputFileName, gcp);
  EXPECT_EQ(Caption("Label1(0)"), gcp);

  // The main window reads it too, into the same fit.
  DialogScript script;
  script.Then(DialogScript::Type(QString()));
  Button("Command2").click();
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(state.SolutionCurrent);
  ExpectSameFit(*state.Solved, own, false);
}

// A file beyond the point table stays in the window: the main window keeps
// its input through the report too, "Σημεία ελέγχου" comes back to the
// file, and it is saved as CSV only.
TEST_F(ControlPointsFilesTest, ALargeFileStaysInTheWindowAndIsSavedAsCsv) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const QString large = Written(QStringLiteral("large.csv"), LargeCsv(200));
  OpenOther(f, large);
  ASSERT_EQ(f.Session().InputFile(), large);
  ASSERT_EQ(f.Session().Block().control.size(), 200u);
  ASSERT_TRUE(f.Session().Current().has_value());
  EXPECT_FALSE(f.FitsMainWindow());
  EXPECT_EQ(state.InputFileName, farPoint);
  EXPECT_EQ(Caption("Label1(0)"), farPoint);
  EXPECT_EQ(f.StatusText(), points_texts::OwnFile(400, kMaxRecords));
  EXPECT_TRUE(f.StatusText().contains(QStringLiteral("400")));

  // The report goes to the report file; the main window keeps its input.
  const QString report = Path("report.txt");
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(report));
    f.WriteReportFile();
    ASSERT_TRUE(script.Done());
  }
  EXPECT_FALSE(testing::ReadBytes(report).isEmpty());
  EXPECT_TRUE(state.OutputStarted);
  EXPECT_EQ(state.InputFileName, farPoint);
  EXPECT_FALSE(state.SolutionCurrent);

  f.close();
  Button("Command10").click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Session().InputFile(), large) << "the window comes back to its own file";

  // The program's own format cannot hold it: said, and the dialog comes
  // back; CSV then, which reads back to the same block.
  const Solution before = *f.Session().Current();
  const QString own = Path("large-new.txt");
  const QString saved = Path("large-new.csv");
  {
    DialogScript script;
    script.Then(SaveAs(own)).Then(DialogScript::PressOk()).Then(SaveAs(saved));
    f.SaveAsInputFile();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(script.MessageTexts(), QStringList{command_texts::BeyondPointTableSave()});
    ASSERT_FALSE(script.seen.empty());
    EXPECT_TRUE(script.seen[0].filters.contains(QStringLiteral("CSV (*.csv)")));
  }
  EXPECT_FALSE(QFileInfo::exists(own));
  ControlPointsSession back;
  testing::FakeWindowing w;
  ASSERT_TRUE(back.Open(saved, w));
  ASSERT_TRUE(back.Current().has_value());
  ExpectSameFit(*back.Current(), before);

  // A name without an extension, with the CSV filter chosen, is a CSV file.
  {
    DialogScript script;
    script.Then(SaveAs(Path("named"), QStringLiteral("CSV (*.csv)")));
    f.SaveAsInputFile();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
  }
  EXPECT_TRUE(QFileInfo::exists(Path("named.csv")));
}

// The pair in two steps: a cancelled second step changes nothing; both
// chosen, the fit is the own file's, the note on the reference-only point
// comes once, and the main window keeps its input, through the report too.
TEST_F(ControlPointsFilesTest, TwoListsInTwoStepsGiveTheOwnFilesFitInTheWindowOnly) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const Solution own = *f.Session().Current();
  const QString reference = Written(QStringLiteral("known.txt"), ReferenceListOf(block, 777));
  const QString measured = Written(QStringLiteral("measured.txt"), MeasuredListOf(block));
  auto* lists = f.findChild<QPushButton*>(QStringLiteral("OtherLists"));
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(reference)).Then(DialogScript::CancelFile());
    lists->click();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].title, points_texts::ReferenceListTitle());
    EXPECT_EQ(script.seen[1].title, points_texts::MeasuredListTitle());
  }
  EXPECT_EQ(f.Session().InputFile(), farPoint);
  EXPECT_TRUE(f.Session().ReferenceFile().isEmpty());
  EXPECT_EQ(FileLabel(f), farPoint);
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(reference))
        .Then(DialogScript::ChooseFile(measured))
        .Then(DialogScript::PressOk());  // the note
    lists->click();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    ASSERT_EQ(script.MessageTexts().size(), 1);
    EXPECT_TRUE(script.MessageTexts()[0].contains(QStringLiteral("777")));
  }
  EXPECT_EQ(f.Session().ReferenceFile(), reference);
  EXPECT_EQ(f.Session().InputFile(), measured);
  ASSERT_TRUE(f.Session().Current().has_value());
  ExpectSameFit(*f.Session().Current(), own);
  EXPECT_TRUE(FileLabel(f).contains(QStringLiteral("known.txt")));
  EXPECT_TRUE(FileLabel(f).contains(QStringLiteral("measured.txt")));
  EXPECT_EQ(f.StatusText(), points_texts::OwnLists());
  EXPECT_EQ(state.InputFileName, farPoint);
  EXPECT_EQ(Caption("Label1(0)"), farPoint);

  const QString report = Path("report.txt");
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(report));
    f.WriteReportFile();
    ASSERT_TRUE(script.Done());
  }
  EXPECT_FALSE(testing::ReadBytes(report).isEmpty());
  EXPECT_EQ(state.InputFileName, farPoint) << "never a measured list as the main input";
  EXPECT_TRUE(state.FileChosen[1]);

  // An own file afterwards is both windows' input again.
  OpenOther(f, farPoint);
  EXPECT_TRUE(f.Session().ReferenceFile().isEmpty());
  EXPECT_EQ(FileLabel(f), farPoint);
  EXPECT_TRUE(f.StatusText().isEmpty()) << "no note of a file kept in the window";
}

TEST_F(ControlPointsFilesTest, ExportWritesAGeoPackageAndAPointsFileThatReadsBack) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  // A point left out, so that the points file carries a disabled one.
  f.SetRole(13, Role::Excluded);
  const Solution solution = *f.Session().Current();

  // No CRS remembered: asked, an empty answer is none for a GeoPackage.
  const QString gpkg = Path("fit.gpkg");
  {
    DialogScript script;
    script.Then(SaveAs(gpkg)).Then(DialogScript::Type(QString()));
    Export(f, script);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].title, points_texts::ExportTitle());
    EXPECT_EQ(
        script.seen[0].filters,
        (QStringList{QStringLiteral("GeoPackage (*.gpkg)"), QStringLiteral("DXF για CAD (*.dxf)"),
                     QStringLiteral("GeoJSON (*.geojson)"), QStringLiteral("KML (*.kml)"),
                     QStringLiteral("Shapefile (*.shp)"), points_texts::PointsFiles()}));
    EXPECT_EQ(script.seen[1].kind, SeenDialog::Kind::Input);
    EXPECT_EQ(script.seen[1].text, ui_texts::CrsPrompt());
  }
  EXPECT_TRUE(testing::ReadBytes(gpkg).startsWith(QByteArray("SQLite format 3\0", 16)));
  EXPECT_EQ(f.StatusText(), points_texts::ExportWritten(gpkg));
  EXPECT_TRUE(RememberedCrs().isEmpty());

  // The georeferencer's file, its extension added from the filter chosen.
  const QString points = Path("fit.points");
  {
    DialogScript script;
    script.Then(SaveAs(Path("fit"), points_texts::PointsFiles()))
        .Then(DialogScript::Type(QString()));
    Export(f, script);
  }
  ASSERT_TRUE(QFileInfo::exists(points));
  EXPECT_EQ(f.StatusText(), points_texts::ExportWritten(points));
  ControlPointsSession back;
  testing::FakeWindowing w;
  ASSERT_TRUE(back.Open(points, w));
  // The points in the fit first, then the one left out, each with its
  // coordinates to the bit.
  const std::vector<ControlPair>& read = back.Block().control;
  ASSERT_EQ(read.size(), block.control.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    const ControlPair& p = block.control[i];
    EXPECT_EQ(read[i].X, p.X);
    EXPECT_EQ(read[i].Y, p.Y);
    EXPECT_EQ(read[i].x, p.x);
    EXPECT_EQ(read[i].y, p.y);
    EXPECT_EQ(read[i].role, i == 13 ? Role::Excluded : Role::Control);
  }
  ASSERT_TRUE(back.Current().has_value());
  ExpectSameFit(*back.Current(), solution, false);
}

TEST_F(ControlPointsFilesTest, GeoJsonAsksForTheCrsOnceAndRemembersIt) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const QString geojson = Path("fit.geojson");
  {
    // Required: an empty answer is refused, and asked again.
    DialogScript script;
    script.Then(SaveAs(geojson))
        .Then(DialogScript::Type(QString()))
        .Then(DialogScript::PressOk())
        .Then(DialogScript::Type(QStringLiteral("EPSG:2100")));
    Export(f, script);
    EXPECT_EQ(script.MessageTexts(), QStringList{ui_texts::CrsRequired()});
  }
  EXPECT_EQ(RememberedCrs(), QStringLiteral("EPSG:2100"));
  const QByteArray json = testing::ReadBytes(geojson);
  EXPECT_TRUE(json.contains("FeatureCollection"));
  EXPECT_TRUE(json.contains("control_points"));
  EXPECT_EQ(f.StatusText(), points_texts::ExportWritten(geojson));

  // The next export asks nothing more.
  const QString kml = Path("fit.kml");
  {
    DialogScript script;
    script.Then(SaveAs(kml));
    Export(f, script);
    EXPECT_EQ(script.seen.size(), 1u);
  }
  EXPECT_TRUE(testing::ReadBytes(kml).contains("<kml"));
}

TEST_F(ControlPointsFilesTest, ExportNeverOverTheInputOrTheReportNorWithoutASolution) {
  // The window on a .points file, whose name an export could take.
  const QString gcp = Written(QStringLiteral("far-point.points"), GcpOf(block));
  ControlPointsWindow& f = OpenWindow(gcp);
  const QString report = Path("report.kml");
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(report));
    Button("Command1").click();
    ASSERT_TRUE(script.Done());
  }
  QSettings().setValue(QLatin1String(kCrsSettingsKey), QStringLiteral("EPSG:2100"));
  const QByteArray gcpBytes = testing::ReadBytes(gcp);
  const QString dxf = Path("fit.dxf");
  {
    DialogScript script;
    script.Then(SaveAs(gcp))
        .Then(DialogScript::PressOk())
        .Then(SaveAs(report))
        .Then(DialogScript::PressOk())
        .Then(SaveAs(dxf));
    Export(f, script);
    EXPECT_EQ(script.MessageTexts(),
              (QStringList{points_texts::ExportIsInput(), points_texts::ExportIsOutput()}));
  }
  EXPECT_EQ(testing::ReadBytes(gcp), gcpBytes);
  EXPECT_FALSE(QFileInfo::exists(report) && QFileInfo(report).size() > 0);
  EXPECT_TRUE(testing::ReadBytes(dxf).contains("CONTROL"));

  // Without a solution the report button's refusal, and no dialog.
  for (std::size_t i = 1; i < f.Session().Block().control.size(); ++i) f.SetRole(i, Role::Excluded);
  ASSERT_FALSE(f.Session().Current().has_value());
  DialogScript script;
  script.Then(DialogScript::PressOk());
  Export(f, script);
  EXPECT_EQ(script.MessageTexts(), QStringList{kNoSolution});
  ASSERT_EQ(script.seen.size(), 1u);
}

// "Μετασχηματισμός σχεδίου…": a DXF chosen and its output, written with the
// window's current solution; without a solution, the refusal and no dialog.
TEST_F(ControlPointsFilesTest, DrawingCommandTransformsADrawingWithTheCurrentSolution) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  const Solution solution = *f.Session().Current();
  const QString plan = Written(QStringLiteral("plan.dxf"),
                               "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n1A\n  8\n0\n"
                               " 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n  0\nENDSEC\n  0\nEOF\n");
  const QString out = Path("plan-out.dxf");
  auto* button = f.findChild<QAction*>(QStringLiteral("DrawingCommand"));
  ASSERT_TRUE(button != nullptr);
  EXPECT_EQ(button->text(), points_texts::DrawingCommand());
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(plan)).Then(SaveAs(out)).Then(DialogScript::PressOk());
    button->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(script.MessageTexts(),
              QStringList{points_texts::DrawingWritten(1, QStringLiteral("plan-out.dxf"))});
  }
  // The line's ends are the solution's images of (1, 2) and (3, 4), to the
  // last bit (the shortest digits read back as the same double).
  const pointfile::PlaneTransform t = TransformOf(solution);
  double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
  ASSERT_TRUE(pointfile::Forward(t, 1.0, 2.0, X1, Y1));
  ASSERT_TRUE(pointfile::Forward(t, 3.0, 4.0, X2, Y2));
  const QList<QByteArray> lines = testing::ReadBytes(out).split('\n');
  std::vector<double> values;
  for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
    const int code = lines[i].trimmed().toInt();
    if (code >= 10 && code <= 21) values.push_back(lines[i + 1].trimmed().toDouble());
  }
  EXPECT_EQ(values, (std::vector<double>{X1, Y1, X2, Y2}));

  for (std::size_t i = 1; i < f.Session().Block().control.size(); ++i) f.SetRole(i, Role::Excluded);
  ASSERT_FALSE(f.Session().Current().has_value());
  DialogScript script;
  script.Then(DialogScript::PressOk());
  button->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.MessageTexts(), QStringList{kNoSolution});
  ASSERT_EQ(script.seen.size(), 1u);
}

// The same command on a GIS dataset: written in the format chosen, with its
// attributes, its vertices the solution's images, in the reference system
// chosen once; a file that is neither a drawing nor a dataset is named.
TEST_F(ControlPointsFilesTest, DrawingCommandTransformsAGisDatasetToo) {
  QSettings().setValue(QLatin1String(kCrsSettingsKey), QStringLiteral("EPSG:2100"));
  ControlPointsWindow& f = OpenWindow(farPoint);
  const Solution solution = *f.Session().Current();
  const QString roads =
      Written(QStringLiteral("roads.geojson"),
              "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
              "\"properties\":{\"όνομα\":\"Οδός Αθηνάς\"},\"geometry\":{\"type\":\"LineString\","
              "\"coordinates\":[[1500.0,2300.0],[1510.0,2305.0]]}}]}\n");
  const QString out = Path("roads-out.geojson");
  auto* button = f.findChild<QAction*>(QStringLiteral("DrawingCommand"));
  ASSERT_TRUE(button != nullptr);
  {
    DialogScript script;
    script.Then(DialogScript::ChooseFile(roads)).Then(SaveAs(out)).Then(DialogScript::PressOk());
    button->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(script.MessageTexts(), QStringList{points_texts::DatasetWritten(
                                         1, 1, QStringLiteral("roads-out.geojson"), true)});
  }
  const QJsonObject feature = QJsonDocument::fromJson(testing::ReadBytes(out))
                                  .object()[QStringLiteral("features")]
                                  .toArray()[0]
                                  .toObject();
  EXPECT_EQ(feature[QStringLiteral("properties")].toObject()[QStringLiteral("όνομα")].toString(),
            QStringLiteral("Οδός Αθηνάς"));
  const QJsonArray coordinates =
      feature[QStringLiteral("geometry")].toObject()[QStringLiteral("coordinates")].toArray();
  ASSERT_EQ(coordinates.size(), 2);
  const pointfile::PlaneTransform t = TransformOf(solution);
  const double from[2][2] = {{1500.0, 2300.0}, {1510.0, 2305.0}};
  for (qsizetype k = 0; k < 2; ++k) {
    double X = 0.0, Y = 0.0;
    ASSERT_TRUE(pointfile::Forward(t, from[k][0], from[k][1], X, Y));
    // GDAL's GeoJSON writer keeps 15 significant digits: 1e-9 m at these
    // magnitudes.
    EXPECT_NEAR(coordinates[k].toArray()[0].toDouble(), X, 1e-6);
    EXPECT_NEAR(coordinates[k].toArray()[1].toDouble(), Y, 1e-6);
  }

  const QString note = Written(QStringLiteral("note.txt"), "not a drawing\n");
  DialogScript script;
  script.Then(DialogScript::ChooseFile(note)).Then(DialogScript::PressOk());
  button->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.MessageTexts(),
            QStringList{points_texts::NotADrawingOrDataset(QStringLiteral("note.txt"))});
}

// A large drawing shows the command's progress; Άκυρο stops it, and nothing
// is written.
TEST_F(ControlPointsFilesTest, DrawingCommandShowsItsProgressAndACancelLeavesNothing) {
  ControlPointsWindow& f = OpenWindow(farPoint);
  QByteArray lines = "  0\nSECTION\n  2\nENTITIES\n";
  for (int k = 0; lines.size() < kProgressDialogBytes + 1024 * 1024; ++k)
    lines += "  0\nLINE\n  5\n" + QByteArray::number(0x100 + k, 16) +
             "\n  8\n0\n 10\n1500.0\n 20\n2300.0\n 11\n1510.0\n 21\n2305.0\n";
  lines += "  0\nENDSEC\n  0\nEOF\n";
  const QString plan = Written(QStringLiteral("large.dxf"), lines);
  auto* button = f.findChild<QAction*>(QStringLiteral("DrawingCommand"));
  ASSERT_TRUE(button != nullptr);
  DialogScript script;
  script.Then(DialogScript::ChooseFile(plan))
      .Then(SaveAs(Path("large-out.dxf")))
      .Then(DialogScript::CancelProgress());
  button->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
  EXPECT_TRUE(script.MessageTexts().isEmpty()) << script.MessageTexts().join(u'|').toStdString();
  EXPECT_FALSE(QFile::exists(Path("large-out.dxf")));
  EXPECT_FALSE(QFile::exists(Path("large-out.dxf.part")));
}

}  // namespace
}  // namespace coordconv
