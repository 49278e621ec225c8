// The digitizing window: the measured system of a scan (pixel coordinates
// x = column, y = -row without a geotransform, the file's own with one),
// the scan's pixels as its tiles read them, the overviews made in the
// program's cache and never beside the scan, and the points clicked on it
// going into the program's one session with their history, the fit and its
// residuals following.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "adjust/ModelRegistry.h"
#include "commands/ControlPointsSession.h"
#include "exchange/Exchange.h"
#include "exchange/ScanReader.h"
#include "output/AnalysisLines.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/UiTesting.h"
#include "ui/ControlPointsTable.h"
#include "ui/ControlPointsWindow.h"
#include "ui/CrsChoice.h"
#include "ui/DigitizingTexts.h"
#include "ui/MainWindowTexts.h"
#include "ui/ScanTiles.h"
#include "ui/ScanView.h"
#include "ui/ScanWindow.h"

namespace coordconv {
namespace {

using testing::DialogScript;
using testing::MainWindowTest;

// The measured point of a place on the scan and back, with and without a
// geotransform; forward exact in binary (every figure a sum of powers of
// two).
TEST(ScanMeasuredSystem, PixelAndGeotransformRules) {
  struct Case {
    const char* what;
    std::optional<exchange::GeoTransform> g;
    double column, row, x, y;
  };
  const Case cases[] = {
      {"the upper-left corner of a plain scan", std::nullopt, 0.0, 0.0, 0.0, 0.0},
      {"the centre of its first pixel", std::nullopt, 0.5, 0.5, 0.5, -0.5},
      {"a place within a pixel", std::nullopt, 1023.25, 767.75, 1023.25, -767.75},
      {"north-up, 2 units a pixel", exchange::GeoTransform{100, 2, 0, 200, 0, -2}, 0.5, 0.5, 101,
       199},
      {"turned and sheared", exchange::GeoTransform{10, 0.5, 0.25, 20, -0.25, -0.5}, 4, 8, 14, 15},
  };
  for (const Case& c : cases) {
    exchange::ScanLayout info;
    info.geotransform = c.g;
    const exchange::MeasuredPoint m = exchange::MeasuredOf(info, c.column, c.row);
    EXPECT_EQ(m.x, c.x) << c.what;
    EXPECT_EQ(m.y, c.y) << c.what;
    const auto back = exchange::PlaceOf(info, c.x, c.y);
    ASSERT_TRUE(back) << c.what;
    // Back through the inverse of the geotransform: to rounding, a few ulps
    // of the measured coordinates.
    EXPECT_NEAR(back->column, c.column, 1e-12 * (1 + std::abs(c.x) + std::abs(c.y))) << c.what;
    EXPECT_NEAR(back->row, c.row, 1e-12 * (1 + std::abs(c.x) + std::abs(c.y))) << c.what;
  }
  exchange::ScanLayout flat;
  flat.geotransform = exchange::GeoTransform{0, 1, 1, 0, 1, 1};
  EXPECT_FALSE(exchange::PlaceOf(flat, 1, 1)) << "a singular geotransform has no inverse";
}

class ScanWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(Path("scans")));
    // The program's cache in the test's own folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Path("cache")));
    exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    qunsetenv("XDG_CACHE_HOME");
  }

  QString Path(const QString& name) const { return dir.filePath(name); }

  // A scan of w x h pixels: red rises to the right, green downwards, blue
  // is 0x40, and the right-hand tenth is transparent.
  QString MakeScan(const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image.setPixel(x, y,
                       qRgba(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 0x40,
                             x >= w - w / 10 ? 0 : 255));
    const QString path = Path(QStringLiteral("scans/") + name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  ScanWindow& Window() { return form1->ShowScanWindow(); }

  // Waits for the tiles and the fit.
  void Settle(ScanWindow& w) {
    QElapsedTimer timer;
    timer.start();
    do {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      form1->Session().Settle();
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (w.Busy() && timer.elapsed() < 20000);
    EXPECT_FALSE(w.Busy());
  }

  QTemporaryDir dir;
};

TEST_F(ScanWindowTest, ReadsThePixelsOfEachLevelWithTheirTransparency) {
  const QString path = MakeScan(QStringLiteral("sheet.png"), 300, 200);
  auto reader = exchange::OpenScan(path, Path("cache"));
  ASSERT_TRUE(reader) << reader.error().reason.toStdString();
  const exchange::ScanLayout& info = (*reader)->Info();
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 200);
  EXPECT_FALSE(info.geotransform) << "a PNG without a world file is measured in pixels";
  const QImage original(path);
  auto pixels = (*reader)->Read(0, 0, 300, 200, 300, 200);
  ASSERT_TRUE(pixels);
  const auto* argb = reinterpret_cast<const quint32*>(pixels->constData());
  for (const auto& [x, y] :
       {std::pair{0, 0}, {17, 3}, {150, 100}, {269, 199}, {270, 0}, {299, 50}}) {
    const QRgb expected = original.pixel(x, y);
    const quint32 got = argb[y * 300 + x];
    EXPECT_EQ(qAlpha(got) == 0, qAlpha(expected) == 0) << x << "," << y;
    if (qAlpha(expected) != 0) {
      EXPECT_EQ(got, expected) << x << "," << y;
    }
  }
  // A region at a quarter of its size: the colours of the region's middle.
  auto small = (*reader)->Read(100, 40, 80, 80, 20, 20);
  ASSERT_TRUE(small);
  const quint32 middle = reinterpret_cast<const quint32*>(small->constData())[10 * 20 + 10];
  EXPECT_NEAR(qRed(middle), 140 * 255 / 299, 3);
  EXPECT_NEAR(qGreen(middle), 80 * 255 / 199, 3);
  EXPECT_FALSE((*reader)->Read(290, 0, 20, 10, 20, 10)) << "a region beyond the scan";
}

TEST_F(ScanWindowTest, AWorldFileGivesTheMeasuredSystem) {
  const QString path = MakeScan(QStringLiteral("georeferenced.png"), 64, 48);
  // A world file names the centre of the upper-left pixel.
  QFile world(Path("scans/georeferenced.pgw"));
  ASSERT_TRUE(world.open(QIODevice::WriteOnly));
  world.write("2\n0\n0\n-2\n476001\n4204999\n");
  world.close();
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(path));
  ASSERT_NE(w.Info(), nullptr);
  ASSERT_TRUE(w.Info()->geotransform);
  const exchange::MeasuredPoint corner = exchange::MeasuredOf(*w.Info(), 0, 0);
  EXPECT_EQ(corner.x, 476000.0);
  EXPECT_EQ(corner.y, 4205000.0);
  w.SetAskPoint([](double, double, const ScanWindow::PointEntry& p, bool) {
    ScanWindow::PointEntry e = p;
    e.X = 1000.0;
    e.Y = 2000.0;
    return std::optional(e);
  });
  w.AddPointAt({10.0, 4.0});
  ASSERT_EQ(form1->Session().Block().control.size(), 1u);
  EXPECT_EQ(form1->Session().Block().control[0].x, 476020.0);
  EXPECT_EQ(form1->Session().Block().control[0].y, 4204992.0);
}

TEST_F(ScanWindowTest, PointsClickedGoIntoTheSessionWithTheirHistoryAndTheFitFollows) {
  const QString path = MakeScan(QStringLiteral("sheet.png"), 400, 300);
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(path));
  EXPECT_EQ(w.windowTitle(), digitizing_texts::WindowTitle(QStringLiteral("sheet.png")));
  Settle(w);
  ASSERT_NE(w.Tiles(), nullptr);
  EXPECT_NE(w.Tiles()->Find({w.Tiles()->Levels() - 1, 0, 0}), nullptr)
      << "the coarsest tile is read first";

  // The known points of a similarity: X = 1000 + 0.5 x, Y = 2000 + 0.5 y in
  // the scan's pixel system (y = -row), point 4 off by 0.3 in X.
  const auto known = [](double x, double y) { return std::pair{1000 + 0.5 * x, 2000 + 0.5 * y}; };
  std::vector<ScanWindow::PointEntry> proposals;
  int answered = 0;
  w.SetAskPoint([&](double x, double y, const ScanWindow::PointEntry& p, bool) {
    proposals.push_back(p);
    ScanWindow::PointEntry e = p;
    const auto [X, Y] = known(x, y);
    e.X = X + (++answered == 4 ? 0.3 : 0.0);
    e.Y = Y;
    return std::optional(e);
  });
  const exchange::ScanPlace places[] = {
      {20.5, 30.5}, {380.25, 20.0}, {350.0, 280.75}, {40.0, 250.0}};
  for (const exchange::ScanPlace& p : places) {
    w.AddPointAt(p);
    Settle(w);
  }
  ControlPointsSession& session = form1->Session();
  ASSERT_EQ(session.Block().control.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(session.Block().control[i].id, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(session.Block().control[i].x, places[i].column);
    EXPECT_EQ(session.Block().control[i].y, -places[i].row);
  }
  // From the third point on the fit of those before proposes the known
  // coordinates (exact, the two points fitting a similarity exactly).
  ASSERT_EQ(proposals.size(), 4u);
  EXPECT_FALSE(proposals[0].X);
  ASSERT_TRUE(proposals[2].X && proposals[2].Y);
  EXPECT_NEAR(*proposals[2].X, known(350.0, -280.75).first, 1e-9);
  EXPECT_NEAR(*proposals[2].Y, known(350.0, -280.75).second, 1e-9);

  // Every point has its marker; those in the fit with r > 0 their residual.
  ASSERT_TRUE(session.LastFit());
  const auto& markers = w.View().Markers();
  ASSERT_EQ(markers.size(), 4u);
  for (const ScanView::Marker& m : markers) {
    EXPECT_TRUE(m.residualEnd) << m.label.toStdString();
    EXPECT_EQ(m.place.column, places[m.index].column);
    EXPECT_EQ(m.place.row, places[m.index].row);
  }
  // The residual on the scan is the reference residual brought back through
  // the inverse of the fit's Jacobian at the point: the Jacobian takes the
  // arrow, in the measured system (y up, the scan's rows down), to minus the
  // residual, the known point less the computed one.
  const Transformation& t = session.LastFit()->transformation;
  for (std::size_t i = 0; i < 4; ++i) {
    const PointAnalysis& a = session.LastFit()->points[i];
    const Jacobian j = ModelOf(t.model).JacobianAt(t, a.x, a.y);
    const double dx = markers[i].residualEnd->column - places[i].column;
    const double dy = -(markers[i].residualEnd->row - places[i].row);
    EXPECT_NEAR(j.dXdx * dx + j.dXdy * dy, -a.vx, 1e-9) << i;
    EXPECT_NEAR(j.dYdx * dx + j.dYdy * dy, -a.vy, 1e-9) << i;
  }

  // A marker dragged moves its point; each step is undone and redone.
  w.MovePointTo(3, {41.0, 251.0});
  Settle(w);
  EXPECT_EQ(session.Block().control[3].x, 41.0);
  EXPECT_EQ(session.Block().control[3].y, -251.0);
  session.History().Undo();
  Settle(w);
  EXPECT_EQ(session.Block().control[3].x, 40.0);
  session.History().Undo();
  Settle(w);
  EXPECT_EQ(session.Block().control.size(), 3u);
  EXPECT_EQ(w.View().Markers().size(), 3u);
  session.History().Redo();
  Settle(w);
  EXPECT_EQ(session.Block().control.size(), 4u);

  // A marker clicked selects its row; deleting the selection removes it.
  w.View().markerClicked(ScanView::Marker::Kind::Control, 1);
  EXPECT_EQ(w.Table().currentIndex().row(), 1);
  w.DeleteSelected();
  Settle(w);
  ASSERT_EQ(session.Block().control.size(), 3u);
  EXPECT_EQ(session.Block().control[1].id, 3);

  // Saved as a georeferencer's file, the points read back.
  const QString saved = Path("points.points");
  ASSERT_TRUE(w.SavePoints(saved));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("mapX,mapY,sourceX,sourceY"));
}

TEST_F(ScanWindowTest, NewPointsAreDigitizedAndTransformedLiveWithTheirHistory) {
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(MakeScan(QStringLiteral("sheet.png"), 200, 200)));
  // An affine from three exact control points and a fourth: X = 10 + x,
  // Y = 20 + 2 y.
  w.SetAskPoint([](double x, double y, const ScanWindow::PointEntry& p, bool newPoint) {
    ScanWindow::PointEntry e = p;
    if (!newPoint) {
      e.X = 10 + x;
      e.Y = 20 + 2 * y;
    }
    return std::optional(e);
  });
  ControlPointsSession& session = form1->Session();
  session.SetModel(Model::Affine);
  for (const exchange::ScanPlace p :
       {exchange::ScanPlace{10, 10}, {190, 10}, {190, 190}, {10, 190}})
    w.AddPointAt(p);
  Settle(w);
  ASSERT_EQ(session.Block().control.size(), 4u);

  w.View().SetMode(ScanView::Mode::AddNew);
  w.AddNewPointAt({100.5, 50.25});
  Settle(w);
  ASSERT_EQ(session.Block().newPoints.size(), 1u);
  EXPECT_EQ(session.Block().newPoints[0].id, 5) << "the next free identifier";
  EXPECT_EQ(session.Block().newPoints[0].x, 100.5);
  EXPECT_EQ(session.Block().newPoints[0].y, -50.25);
  ASSERT_EQ(w.NewPointsTable().rowCount(), 1);
  const QChar d = windowing.DecimalSeparator();
  // Exact data: the transformed point is X = 110.5, Y = 20 - 100.5 = -80.5.
  EXPECT_EQ(w.NewPointsTable().item(0, 3)->text(), FixedNumber(110.5, 3, d));
  EXPECT_EQ(w.NewPointsTable().item(0, 4)->text(), FixedNumber(-80.5, 3, d));
  const auto& markers = w.View().Markers();
  ASSERT_EQ(markers.size(), 5u);
  EXPECT_EQ(markers.back().kind, ScanView::Marker::Kind::New);
  EXPECT_TRUE(session.IsModified());

  w.MoveNewPointTo(0, {101.0, 50.0});
  Settle(w);
  EXPECT_EQ(w.NewPointsTable().item(0, 3)->text(), FixedNumber(111.0, 3, d));
  session.History().Undo();
  Settle(w);
  EXPECT_EQ(session.Block().newPoints[0].x, 100.5);
  session.History().Undo();
  Settle(w);
  EXPECT_TRUE(session.Block().newPoints.empty());
  EXPECT_EQ(w.NewPointsTable().rowCount(), 0);
  session.History().Redo();
  Settle(w);
  ASSERT_EQ(session.Block().newPoints.size(), 1u);
  // A new point cannot take a control point's identifier.
  w.SetAskPoint([](double, double, const ScanWindow::PointEntry& p, bool) {
    ScanWindow::PointEntry e = p;
    e.id = 2;
    return std::optional(e);
  });
  w.AddNewPointAt({5, 5});
  EXPECT_EQ(session.Block().newPoints.size(), 1u);
  EXPECT_FALSE(w.StatusText().isEmpty());
}

TEST_F(ScanWindowTest, AListOfKnownPointsProposesThePointAClickIsNearest) {
  // Four grid crossings of a sheet, X = 1000 + x, Y = 5000 + y in the scan's
  // pixel system; a header line and a comment as a list may have.
  const QString list = Path("known.txt");
  QFile f(list);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("id X Y\n# crossings\n101 1020 4980\n102 1180 4980\n103 1180 4820\n104 1020 4820\n");
  f.close();
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(MakeScan(QStringLiteral("sheet.png"), 200, 200)));
  ASSERT_TRUE(w.LoadKnownPoints(list));
  ASSERT_EQ(w.KnownPoints().size(), 4u);
  EXPECT_EQ(w.KnownPoints()[2].id, 103);
  EXPECT_EQ(w.KnownPoints()[2].X, 1180.0);
  EXPECT_EQ(w.KnownPoints()[2].Y, 4820.0);

  std::vector<ScanWindow::PointEntry> proposals;
  w.SetAskPoint([&](double, double, const ScanWindow::PointEntry& p, bool) {
    proposals.push_back(p);
    return std::optional(p);
  });
  // Without a fit the first unused point, then the second.
  w.AddPointAt({20.4, 19.8});
  Settle(w);
  w.AddPointAt({180.2, 20.1});
  Settle(w);
  // With the similarity of the two, a click near 104's place proposes 104,
  // though 103 comes first in the list.
  w.AddPointAt({21.0, 179.5});
  Settle(w);
  ASSERT_EQ(proposals.size(), 3u);
  EXPECT_EQ(proposals[0].id, 101);
  EXPECT_EQ(proposals[1].id, 102);
  EXPECT_EQ(proposals[2].id, 104);
  EXPECT_EQ(proposals[2].X, 1020.0);
  EXPECT_EQ(proposals[2].Y, 4820.0);
  const auto& control = form1->Session().Block().control;
  ASSERT_EQ(control.size(), 3u);
  EXPECT_EQ(control[2].id, 104);
  EXPECT_EQ(control[2].x, 21.0);
  EXPECT_EQ(control[2].y, -179.5);

  // A list refused by its line leaves the one loaded.
  QFile bad(Path("bad.txt"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("101 1020 4980\n101 1180 4980\n");
  bad.close();
  DialogScript script;
  script.Then(DialogScript::PressOk());
  EXPECT_FALSE(w.LoadKnownPoints(Path("bad.txt")));
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(script.seen.size(), 1u);
  EXPECT_TRUE(script.seen[0].text.contains(QStringLiteral("γραμμή 2")))
      << script.seen[0].text.toStdString();
  EXPECT_EQ(w.KnownPoints().size(), 4u);
}

TEST_F(ScanWindowTest, TheControlPointsWindowShowsTheSamePointsAndModel) {
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(MakeScan(QStringLiteral("sheet.png"), 200, 200)));
  w.SetAskPoint([](double x, double y, const ScanWindow::PointEntry& p, bool) {
    ScanWindow::PointEntry e = p;
    e.X = 10 + x;
    e.Y = 20 + y;
    return std::optional(e);
  });
  for (const exchange::ScanPlace p : {exchange::ScanPlace{10, 10}, {190, 10}, {100, 190}})
    w.AddPointAt(p);
  // The model chosen in the one window is the other's.
  const int affine = w.ModelList().findData(static_cast<int>(Model::Affine));
  ASSERT_GE(affine, 0);
  w.ModelList().setCurrentIndex(affine);
  EXPECT_EQ(form1->Session().CurrentModel(), Model::Affine);
  Settle(w);

  // "Σημεία ελέγχου…": the digitized points, which have no file, shown
  // without asking for one.
  DialogScript none;
  auto* show = w.findChild<QToolButton*>(QStringLiteral("ShowControlPoints"));
  ASSERT_NE(show, nullptr);
  show->click();
  EXPECT_EQ(none.seen.size(), 0u);
  ControlPointsWindow* points = form1->ControlPointsWindow();
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(points->isVisible());
  EXPECT_EQ(points->PointsModel().rowCount(), 3);
  EXPECT_EQ(points->ModelList().currentData().toInt(), static_cast<int>(Model::Affine));
  // And back: the control-points window's command opens this window.
  w.hide();
  auto* digitize = points->findChild<QAction*>(QStringLiteral("DigitizeAction"));
  ASSERT_NE(digitize, nullptr);
  EXPECT_EQ(digitize->text(), digitizing_texts::CommandCaption());
  digitize->trigger();
  EXPECT_TRUE(w.isVisible());
  // A model chosen there is this window's too.
  points->ModelList().setCurrentIndex(points->ModelList().findData(static_cast<int>(Model::Rigid)));
  Settle(w);
  EXPECT_EQ(w.ModelList().currentData().toInt(), static_cast<int>(Model::Rigid));
}

TEST_F(ScanWindowTest, TheScanShownIsWarpedThroughTheCurrentFit) {
  testing::OwnSettings settings;
  QSettings().remove(QLatin1String(kCrsSettingsKey));
  const QString scan = MakeScan(QStringLiteral("sheet.png"), 200, 100);
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(scan));
  // An affine of the scan's pixel system onto 0.5-unit ground pixels.
  w.SetAskPoint([](double x, double y, const ScanWindow::PointEntry& p, bool) {
    ScanWindow::PointEntry e = p;
    e.X = 1000 + 0.5 * x;
    e.Y = 2000 + 0.5 * y;
    return std::optional(e);
  });
  for (const exchange::ScanPlace p : {exchange::ScanPlace{10, 10}, {190, 10}, {190, 90}, {10, 90}})
    w.AddPointAt(p);
  Settle(w);
  const QString output = Path("sheet-georef.tif");
  // The scan is not asked for: the window's own is warped.
  DialogScript script;
  script.Then(DialogScript::SaveAs(output))
      .Then(DialogScript::Type(QString()))
      .Then([](QWidget* d) {
        const QPointer<QWidget> dialog(d);
        while (dialog && dialog->isVisible())
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      })
      .Then(DialogScript::PressOk());
  auto* warp = w.findChild<QToolButton*>(QStringLiteral("WarpScan"));
  ASSERT_NE(warp, nullptr);
  warp->click();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
  EXPECT_TRUE(testing::ReadBytes(output).startsWith("II*")) << "a GeoTIFF";
}

TEST_F(ScanWindowTest, TheMainWindowOpensItAskingForAScan) {
  const QString scan = MakeScan(QStringLiteral("sheet.png"), 64, 48);
  auto* button = form1->findChild<QPushButton*>(QStringLiteral("Command12"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), main_texts::DigitizeButton());
  DialogScript script;
  script.Then(DialogScript::ChooseFile(scan));
  button->click();
  EXPECT_TRUE(script.Done());
  ASSERT_NE(form1->ScanWindow(), nullptr);
  EXPECT_TRUE(form1->ScanWindow()->isVisible());
  EXPECT_EQ(form1->ScanWindow()->ScanPath(), scan);
  // Once a scan shows, the button brings the window back without asking.
  DialogScript none;
  button->click();
  EXPECT_TRUE(none.seen.empty());
}

TEST_F(ScanWindowTest, OverviewsAreMadeInTheCacheOnceAndNeverBesideTheScan) {
  const QString path = MakeScan(QStringLiteral("long.png"), 5000, 40);
  const QStringList before = QDir(Path("scans")).entryList(QDir::Files);
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(path));
  Settle(w);
  EXPECT_EQ(QDir(Path("scans")).entryList(QDir::Files), before);
  const QString cache = Path("cache/") + QCoreApplication::applicationName() + "/scans";
  const QStringList made = QDir(cache).entryList(QDir::Files);
  ASSERT_EQ(made.size(), 2) << made.join(' ').toStdString();
  EXPECT_TRUE(made[0].endsWith(".vrt") && made[1].endsWith(".vrt.ovr"));
  const QDateTime first = QFileInfo(cache + "/" + made[1]).lastModified();
  ASSERT_TRUE(w.OpenScan(path));
  EXPECT_EQ(QDir(cache).entryList(QDir::Files), made);
  EXPECT_EQ(QFileInfo(cache + "/" + made[1]).lastModified(), first) << "made once";
}

TEST_F(ScanWindowTest, ATiledScanShowsAtOnceWhileItsOverviewsAreMadeInTheBackground) {
  const QString png = MakeScan(QStringLiteral("wide.png"), 4500, 64);
  const QString tiled = Path("scans/wide.tif");
  QProcess translate;
  translate.start(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-co"),
                                                     QStringLiteral("TILED=YES"), png, tiled});
  ASSERT_TRUE(translate.waitForFinished(60000) && translate.exitCode() == 0)
      << "gdal_translate (gdal-bin) makes the tiled scan";
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(tiled));
  ASSERT_TRUE(w.Info()->tiled);
  EXPECT_EQ(w.Info()->overviews, 0) << "shown before its overviews";
  EXPECT_EQ(w.View().Scale(), 1.0) << "at one pixel to a pixel until they come";
  Settle(w);
  EXPECT_FALSE(w.MakingOverviews());
  EXPECT_GT(w.Info()->overviews, 0) << "read through the overviews once made";
  EXPECT_EQ(w.Info()->width, 4500);
  const QString cache = Path("cache/") + QCoreApplication::applicationName() + "/scans";
  EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(QDir(Path("scans")).entryList(QDir::Files).size(), 2) << "nothing beside the scan";
}

TEST_F(ScanWindowTest, AFileThatIsNotARasterIsRefusedAndTheWindowKeepsItsScan) {
  const QString scan = MakeScan(QStringLiteral("sheet.png"), 64, 64);
  const QString text = Path("scans/notes.txt");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("101 1000.0 2000.0\n");
  f.close();
  ScanWindow& w = Window();
  ASSERT_TRUE(w.OpenScan(scan));
  DialogScript script;
  script.Then(DialogScript::PressOk());
  EXPECT_FALSE(w.OpenScan(text));
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(script.seen.size(), 1u);
  EXPECT_TRUE(
      script.seen[0].text.startsWith(digitizing_texts::ScanNotRead(text, QString()).trimmed()))
      << script.seen[0].text.toStdString();
  EXPECT_EQ(w.ScanPath(), scan);
  EXPECT_EQ(w.windowTitle(), digitizing_texts::WindowTitle(QStringLiteral("sheet.png")));
}

}  // namespace
}  // namespace coordconv
