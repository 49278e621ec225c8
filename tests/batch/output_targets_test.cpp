// Every output of the batch command named at a FIFO or at a device: a
// format that is written from its start to its end goes straight into it,
// byte for byte what the same run writes into a regular file, and the FIFO
// or the device stays what it is; a format whose writer must seek in its
// file (GeoPackage, shapefiles) refuses it before anything is read or
// written (exit 4). Nothing is left beside the target.
//
// The table holds one row per output and format; an output added to the
// command gets a row of its own (Writes::Seeks with its format's name for
// one that must seek).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "batch/BatchTexts.h"
#include "tests/batch/ChildRun.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::RunBatchCommand;
using testing::SourcePath;
using testing::WriteBytes;

enum class Writes {
  Streams,         // into the FIFO or the device
  StandardOutput,  // to standard output, which is the FIFO or the device
  Seeks,           // refused
};

struct Row {
  const char* label;
  // The output's name in the test's folder, where the FIFO or the device is
  // made (for a shapefile FOLDER.shp, the folder FOLDER).
  const char* name;
  QStringList args;  // "@OUT" is the output's path
  Writes writes = Writes::Streams;
  QByteArray starts;               // what a written output starts with
  bool sameAsFile = true;          // byte for byte what a regular file gets (no date inside)
  const char* format = "";         // Seeks: the format's name in the refusal
  const char* nodeName = nullptr;  // the node's name when not `name`
};

const QStringList kFit = {"--model", "affine"};
const QStringList kCrs = {"--crs", "EPSG:2100"};

std::vector<Row> Rows() {
  const QStringList report = kFit + QStringList{"@example.txt", "@report.txt"};
  const auto before = [&](const QStringList& options) { return kFit + options + report.mid(2); };
  const auto points = [](const QStringList& options) {
    return kFit + options + QStringList{"--transform", "@points.csv", "@example.txt", "@OUT"};
  };
  return {
      {"the report", "out.txt", kFit + QStringList{"@example.txt", "@OUT"}, Writes::Streams,
       QByteArray()},
      {"--plot PNG", "out.png", before({"--plot", "@OUT"}), Writes::Streams, "\x89PNG"},
      {"--plot SVG", "out.svg", before({"--plot", "@OUT"}), Writes::Streams, "<?xml"},
      {"--plot PDF", "out.pdf", before({"--plot", "@OUT"}), Writes::Streams, "%PDF", false},
      {"--pdf", "out.pdf", before({"--pdf", "@OUT"}), Writes::Streams, "%PDF", false},
      {"--gcp-out", "out.points", before({"--gcp-out", "@OUT"}), Writes::Streams, "mapX,mapY,"},
      {"--gcp-out with --crs", "out.points", before(kCrs + QStringList{"--gcp-out", "@OUT"}),
       Writes::Streams, "#CRS: "},
      {"--layers DXF", "out.dxf", before({"--layers", "@OUT"}), Writes::Streams, "  0\nSECTION"},
      {"--layers GeoJSON", "out.geojson", before(kCrs + QStringList{"--layers", "@OUT"}),
       Writes::Streams, "{"},
      {"--layers KML", "out.kml", before(kCrs + QStringList{"--layers", "@OUT"}), Writes::Streams,
       "<?xml"},
      {"--layers GeoPackage", "out.gpkg", before({"--layers", "@OUT"}), Writes::Seeks, "", true,
       "GeoPackage"},
      {"--layers Shapefile", "out.shp", before({"--layers", "@OUT"}), Writes::Seeks, "", true,
       "Shapefile", "out"},
      {"--json", "", kFit + QStringList{"--json", "@example.txt"}, Writes::StandardOutput, "{"},
      {"--transform text", "out.csv", points({}), Writes::Streams, "id,x,y\r\n"},
      {"--transform DXF", "out.dxf", points({}), Writes::Streams, "  0\r\nSECTION", false},
      {"--transform drawing", "out.dxf",
       kFit + QStringList{"--transform", "@plan.dxf", "@example.txt", "@OUT"}, Writes::Streams,
       "  0\nSECTION"},
      {"--transform GeoJSON", "out.geojson", points(kCrs), Writes::Streams, "{"},
      {"--transform KML", "out.kml", points(kCrs), Writes::Streams, "<?xml"},
      {"--transform GeoPackage", "out.gpkg", points({}), Writes::Seeks, "", true, "GeoPackage"},
      {"--warp GeoTIFF", "out.tif",
       kFit + QStringList{"--warp", "@scan.png", "@scan.points", "@OUT"}, Writes::Seeks, "", true,
       "GeoTIFF"},
      {"--export proj", "", kFit + QStringList{"--export", "proj", "@example.txt"},
       Writes::StandardOutput, "+proj="},
      {"--export pdal", "", kFit + QStringList{"--export", "pdal", "@example.txt"},
       Writes::StandardOutput, QByteArray()},
      {"--export worldfile", "", kFit + QStringList{"--export", "worldfile", "@example.txt"},
       Writes::StandardOutput, QByteArray()},
  };
}

QString NodeOf(const Row& r) {
  return QString::fromLatin1(r.nodeName != nullptr ? r.nodeName : *r.name ? r.name : "out");
}

// Reads what arrives in a FIFO until told to stop, so that a writer never
// waits on a full pipe. The test's end is opened first, without waiting for
// a writer: the command's open then succeeds at once.
class FifoReader {
 public:
  explicit FifoReader(const QString& path)
      : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK)) {
    if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~FifoReader() { Stop(); }
  bool Opened() const { return fd_ >= 0; }

  // Everything the writers wrote, once they have closed it.
  QByteArray Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      ::close(fd_);
    }
    return received_;
  }

 private:
  void Run() {
    char buffer[1 << 16];
    for (;;) {
      const bool last = stop_;
      ssize_t n;
      while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) received_.append(buffer, n);
      if (last) return;
      ::usleep(1000);
    }
  }

  int fd_;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  QByteArray received_;
};

class OutputTargetsTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("example.txt"),
                           ReadBytes(SourcePath(QStringLiteral("examples/example.txt")))));
    ASSERT_TRUE(WriteBytes(Path("plan.dxf"),
                           "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n1A\n  8\n0\n"
                           " 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n  0\nENDSEC\n  0\nEOF\n"));
    ASSERT_TRUE(WriteBytes(Path("points.csv"), "id,x,y\r\n15,7650,420\r\n16,885,2400\r\n"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("ref")));
  }

  QStringList Args(const Row& r, const QString& out) const {
    QStringList args = r.args;
    for (QString& a : args)
      if (a == QStringLiteral("@OUT")) a = out;
    return testing::InFolder(dir_, args);
  }

  // The row's run into a regular file in the folder ref: what a stream
  // must receive.
  QByteArray IntoFile(const Row& r) {
    if (r.writes == Writes::StandardOutput) return Batch(r.args).out;
    const QString out = Path(QStringLiteral("ref/") + QString::fromLatin1(r.name));
    const ProgramRun run = RunBatchCommand(Args(r, out));
    EXPECT_EQ(run.exitCode, 0) << r.label << "\n" << run.err.toStdString();
    const QByteArray written = run.exitCode == 0 ? ReadBytes(out) : QByteArray();
    QDir(Path(QStringLiteral("ref"))).removeRecursively();
    QDir(dir_.path()).mkdir(QStringLiteral("ref"));
    return written;
  }

  // The names in the test's folder, but the run's regular outputs.
  QStringList Left() const {
    QStringList names =
        QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("report.txt"));
    return names;
  }

  // Runs every row with its output at the node `node` made by `make`; `fifo`
  // when the node is a FIFO, whose bytes are then read and compared.
  void RunRows(bool fifo, const std::function<bool(const QString&)>& make) {
    for (const Row& r : Rows()) {
      SCOPED_TRACE(r.label);
      const QByteArray expected = r.writes == Writes::Seeks ? QByteArray() : IntoFile(r);
      const QString node = Path(NodeOf(r));
      ASSERT_TRUE(make(node));
      const QStringList before = Left();
      std::optional<FifoReader> reader;
      if (fifo) {
        reader.emplace(node);
        ASSERT_TRUE(reader->Opened());
      }
      const QString out = *r.name ? Path(QString::fromLatin1(r.name)) : QString();
      const ProgramRun run = r.writes == Writes::StandardOutput
                                 ? testing::RunBatchInChild(testing::InFolder(dir_, r.args), node)
                                 : RunBatchCommand(Args(r, out));
      const QByteArray received = reader ? reader->Stop() : QByteArray();

      struct stat st {};
      ASSERT_EQ(::lstat(QFile::encodeName(node).constData(), &st), 0);
      EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode)) << "the node stays";
      EXPECT_EQ(Left(), before) << "nothing beside it";
      if (r.writes == Writes::Seeks) {
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_EQ(QString::fromUtf8(run.err),
                  MessageLine(StreamRefusedText(node, fifo, QString::fromLatin1(r.format))));
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("report.txt")))) << "nothing written";
      } else {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        if (fifo) {
          EXPECT_TRUE(received.startsWith(r.starts)) << received.left(80).toStdString();
          EXPECT_FALSE(received.isEmpty());
          if (r.sameAsFile) {
            EXPECT_EQ(received, expected);
          }
        }
      }
      QFile::remove(node);
      QFile::remove(Path(QStringLiteral("report.txt")));
    }
  }
};

TEST_F(OutputTargetsTest, AFifoWithAReaderReceivesTheOutputOrRefusesIt) {
  RunRows(true, [](const QString& node) {
    return ::mkfifo(QFile::encodeName(node).constData(), 0600) == 0;
  });
}

// A device of the test's own, the null device's numbers made afresh in the
// test's folder (never the system's own /dev/null): only root may make one,
// and only where the file system lets a device be opened.
TEST_F(OutputTargetsTest, ADeviceIsWrittenAndStaysADevice) {
  const auto make = [](const QString& node) {
    return ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  };
  const QString probe = Path(QStringLiteral("probe"));
  if (!make(probe)) GTEST_SKIP() << "no device can be made here (not root)";
  const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY);
  QFile::remove(probe);
  if (fd < 0) GTEST_SKIP() << "the file system opens no device";
  ::close(fd);
  RunRows(false, make);
}

}  // namespace
}  // namespace coordconv
