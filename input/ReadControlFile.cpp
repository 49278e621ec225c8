#include "input/ReadControlFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include "adjust/ControlBlock.h"
#include "files/Cp1253.h"
#include "input/ControlGrammar.h"
#include "input/ControlTables.h"
#include "input/RefusalExplanation.h"

// The reader of the input file: the bytes read whole, decoded, parsed by the
// grammar (ControlGrammar.h) and the control block paired by identifier, all
// into local storage; the state is written only when all of it holds. A
// refusal the grammar makes is explained (RefusalExplanation.h) before it is
// shown. The CSV, GCP and list formats (ControlTables.h) are told apart
// first by the path and the first line, and read into the control block.

namespace coordconv {
namespace {

using detail::ParsedFile;
using detail::Refusal;

// A file of points is a few kilobytes; anything this large is a wrong choice
// and is refused before it is decoded.
constexpr qint64 kMaxFileBytes = qint64{32} * 1024 * 1024;

QString NoInputFileText() { return QStringLiteral(" Βάλε πρώτα το αρχείο εισόδου"); }
QString CannotOpenText(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατό να ανοιχτεί το αρχείο εισόδου: ") + path;
}
QString TooLargeText() {
  return QStringLiteral(
             " Σφάλμα στο αρχείο εισόδου: το αρχείο είναι πολύ μεγάλο (πάνω από το όριο των %1 "
             "MiB)")
      .arg(kMaxFileBytes >> 20);
}

// UTF-8 when the file says so with a byte-order mark, or when its bytes are
// valid UTF-8 and hold something beyond ASCII; otherwise Windows-1253. Greek
// text in Windows-1253 is valid UTF-8 only when no two of its letters stand
// side by side (each letter would have to be followed by a byte of 0x80..0xBF,
// which the code page spends on signs and a few capitals with a tonos), so a
// file of real words that reads as UTF-8 is UTF-8, whatever characters it
// holds: an arrow or an emoji that the code page lacks does not turn the rest
// of the file into mojibake.
QString DecodeInput(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  const bool ascii =
      std::none_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) != 0; });
  if (!ascii) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
  }
  return DecodeCp1253(bytes);
}

// Whether the parsed records pair by identifier: measured record n + i must
// be the point of known record i. A file in which an identifier occurs more
// than twice is left to the computation, which refuses it; for any other
// file the refusal, when the groups differ, names the line of the first
// measured record that is not its known record's point.
Expected<void, Refusal> Paired(const ParsedFile& file) {
  if (FirstTripledIdentifier(file.id, file.recordCount) != 0) return {};
  const auto records = static_cast<std::size_t>(file.recordCount);
  const auto block =
      PairControlBlock(std::span<const std::int32_t>(file.id).subspan(1, records),
                       std::span<const double>(file.x).subspan(1, records),
                       std::span<const double>(file.y).subspan(1, records), file.controlCount);
  if (block) return {};
  const PairingMismatch& m = block.error();
  return Unexpected{detail::AtLine(
      file.idLine[static_cast<std::size_t>(m.measuredRecord)],
      QStringLiteral("εδώ βρέθηκε το σημείο %1 ενώ αναμενόταν το σημείο %2· τα σημεία ελέγχου "
                     "πρέπει να δίνονται με την ίδια σειρά στις γνωστές και στις μετρημένες "
                     "συντεταγμένες")
          .arg(m.measuredId)
          .arg(m.knownId))};
}

// Why a file was not read whole.
enum class WholeReadFault { CannotOpen, TooLarge };

// The whole content of the file at `path`, up to the limit.
Expected<QByteArray, WholeReadFault> ReadWhole(const QString& path) {
  QFile f(path);
  if (path.isEmpty() || QFileInfo(path).isDir() ||
      !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return Unexpected{WholeReadFault::CannotOpen};
  if (f.size() > kMaxFileBytes) return Unexpected{WholeReadFault::TooLarge};
  // Read up to one byte past the limit into one buffer: as large as the
  // file and one byte more, to see its end, or, for a device that tells
  // no size, 64 KiB that grows as it fills. A buffer of the whole limit
  // would cost every read.
  const qint64 known = f.size();
  QByteArray bytes;
  bytes.resize(std::min(known > 0 ? known + 1 : qint64{1} << 16, kMaxFileBytes + 1));
  qint64 filled = 0;
  bool readFailed = false;
  for (;;) {
    const qint64 got = f.read(bytes.data() + filled, bytes.size() - filled);
    if (got <= 0) {
      readFailed = got < 0;
      break;
    }
    filled += got;
    if (filled == bytes.size()) {
      if (filled > kMaxFileBytes) break;
      bytes.resize(std::min(2 * filled, kMaxFileBytes + 1));
    }
  }
  bytes.truncate(filled);
  if (readFailed || f.error() != QFileDevice::NoError)
    return Unexpected{WholeReadFault::CannotOpen};
  return bytes;
}

QString CannotOpenListText(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατό να ανοιχτεί το αρχείο ") + path;
}

// The refusal of a file that is no text: the input file's, or a list's.
QString NotTextText(const QString& name) {
  return name.isEmpty()
             ? QStringLiteral(" Σφάλμα στο αρχείο εισόδου: δεν είναι αρχείο κειμένου")
             : QStringLiteral(" Σφάλμα στο αρχείο %1: δεν είναι αρχείο κειμένου").arg(name);
}

// The first line of the bytes that is not blank, the byte-order mark left
// out, for telling the formats apart: only its ASCII words matter.
QString FirstNonBlankLine(const QByteArray& bytes) {
  qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  while (start < bytes.size()) {
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const QByteArray line = bytes.mid(start, end - start);
    if (!line.trimmed().isEmpty()) return QString::fromLatin1(line);
    start = end + 1;
  }
  return {};
}

// A control block read from a CSV file, a GCP file or two lists into the
// state, with the point table as `limit` has it; the note, if any, after.
ReadOutcome StoreBlock(ProgramState& s, Windowing& w, detail::TableRead&& read,
                       const QString& title, RecordLimit limit) {
  const ControlBlock& b = read.block;
  const std::size_t records = 2 * b.control.size() + b.newPoints.size();
  if (limit == RecordLimit::PointTable) {
    if (records > static_cast<std::size_t>(kMaxRecords)) {
      w.MessageBox(BeyondPointTableMessage(static_cast<int>(
          std::min(records, static_cast<std::size_t>(std::numeric_limits<int>::max())))));
      return {ReadOutcome::Refused};
    }
    PutPointTable(b, s);
  } else {
    PutPointTable(ControlBlock{}, s);
  }
  s.Title = FitTitle(title);
  s.Block = std::make_shared<const ControlBlock>(std::move(read.block));
  s.SolutionCurrent = false;
  s.Solved.reset();
  if (!read.note.isEmpty()) w.MessageBox(read.note);
  ReadOutcome outcome{ReadOutcome::Read};
  outcome.crs = std::move(read.crs);
  return outcome;
}

}  // namespace

ReadOutcome ReadControlFile(ProgramState& s, Windowing& w, RecordLimit limit) {
  if (!s.FileChosen[1]) {
    w.MessageBox(NoInputFileText());
    return {ReadOutcome::NoInputFile};
  }

  const Expected<QByteArray, WholeReadFault> read = ReadWhole(s.InputFileName);
  if (!read) {
    if (read.error() == WholeReadFault::CannotOpen) {
      w.MessageBox(CannotOpenText(s.InputFileName));
      return {ReadOutcome::CannotOpen};
    }
    w.MessageBox(TooLargeText());
    return {ReadOutcome::Refused};
  }
  const QByteArray& bytes = *read;
  const detail::InputFormat format =
      detail::DetectInputFormat(s.InputFileName, FirstNonBlankLine(bytes));
  if (format == detail::InputFormat::Own) return ReadControlBytes(s, w, bytes);

  const QString text = DecodeInput(bytes);
  if (detail::IsNotText(text)) {
    w.MessageBox(NotTextText(QString()));
    return {ReadOutcome::Refused};
  }
  auto table = format == detail::InputFormat::Csv ? detail::ReadCsvControl(text)
                                                  : detail::ReadGcpPoints(text);
  if (!table) {
    w.MessageBox(table.error().text);
    return {ReadOutcome::Refused};
  }
  return StoreBlock(s, w, std::move(*table), QFileInfo(s.InputFileName).fileName(), limit);
}

ReadOutcome ReadControlLists(ProgramState& s, Windowing& w, const QString& reference,
                             const QString& measured, RecordLimit limit) {
  QString texts[2];
  const QString paths[2] = {reference, measured};
  const QString names[2] = {QFileInfo(reference).fileName(), QFileInfo(measured).fileName()};
  for (int k = 0; k < 2; ++k) {
    const Expected<QByteArray, WholeReadFault> bytes = ReadWhole(paths[k]);
    if (!bytes) {
      if (bytes.error() == WholeReadFault::CannotOpen) {
        w.MessageBox(CannotOpenListText(paths[k]));
        return {ReadOutcome::CannotOpen};
      }
      w.MessageBox(QStringLiteral(" Σφάλμα στο αρχείο %1: το αρχείο είναι πολύ μεγάλο (πάνω "
                                  "από το όριο των %2 MiB)")
                       .arg(names[k])
                       .arg(kMaxFileBytes >> 20));
      return {ReadOutcome::Refused};
    }
    texts[k] = DecodeInput(*bytes);
    if (detail::IsNotText(texts[k])) {
      w.MessageBox(NotTextText(names[k]));
      return {ReadOutcome::Refused};
    }
  }
  auto read = detail::ReadPointLists(texts[0], names[0], texts[1], names[1]);
  if (!read) {
    w.MessageBox(read.error().text);
    return {ReadOutcome::Refused};
  }
  return StoreBlock(s, w, std::move(*read), names[0] + QStringLiteral(" + ") + names[1], limit);
}

std::optional<std::vector<ControlPair>> ReadKnownPoints(const QString& path, Windowing& w) {
  const QString name = QFileInfo(path).fileName();
  const Expected<QByteArray, WholeReadFault> bytes = ReadWhole(path);
  if (!bytes) {
    if (bytes.error() == WholeReadFault::CannotOpen)
      w.MessageBox(CannotOpenListText(path));
    else
      w.MessageBox(QStringLiteral(" Σφάλμα στο αρχείο %1: το αρχείο είναι πολύ μεγάλο").arg(name));
    return std::nullopt;
  }
  const QString text = DecodeInput(*bytes);
  if (detail::IsNotText(text)) {
    w.MessageBox(NotTextText(name));
    return std::nullopt;
  }
  QStringView first;
  for (const QStringView line : QStringView(text).split(u'\n')) {
    if (!line.trimmed().isEmpty()) {
      first = line.trimmed();
      break;
    }
  }
  const detail::InputFormat format = detail::DetectInputFormat(path, first);
  if (format == detail::InputFormat::Own) {
    auto list = detail::ReadKnownList(text, name);
    if (!list) {
      w.MessageBox(list.error().text);
      return std::nullopt;
    }
    return std::move(*list);
  }
  auto read = format == detail::InputFormat::Csv ? detail::ReadCsvControl(text)
                                                 : detail::ReadGcpPoints(text);
  if (!read) {
    w.MessageBox(read.error().text);
    return std::nullopt;
  }
  return std::move(read->block.control);
}

void PutPointTable(const ControlBlock& b, ProgramState& s) {
  s.PointId.fill(0);
  s.PointX.fill(0.0);
  s.PointY.fill(0.0);
  s.ControlCount = 0;
  s.NewPointCount = 0;
  if (2 * b.control.size() + b.newPoints.size() > static_cast<std::size_t>(kMaxRecords)) return;
  std::size_t k = 1;
  for (const ControlPair& p : b.control) {
    s.PointId[k] = p.id;
    s.PointX[k] = p.X;
    s.PointY[k++] = p.Y;
  }
  for (const ControlPair& p : b.control) {
    s.PointId[k] = p.id;
    s.PointX[k] = p.x;
    s.PointY[k++] = p.y;
  }
  for (const NewPoint& p : b.newPoints) {
    s.PointId[k] = p.id;
    s.PointX[k] = p.x;
    s.PointY[k++] = p.y;
  }
  s.ControlCount = static_cast<std::int16_t>(b.control.size());
  s.NewPointCount = static_cast<std::int32_t>(b.newPoints.size());
}

QString BeyondPointTableMessage(int records) {
  return QStringLiteral(
             " Τα σημεία του αρχείου εισόδου δεν χωρούν στον πίνακα σημείων του κύριου "
             "παραθύρου: χρειάζονται %1 εγγραφές (δύο για κάθε σημείο ελέγχου και μία για κάθε "
             "νέο σημείο), ενώ χωρούν έως %2· άνοιξε το αρχείο στο παράθυρο «Σημεία ελέγχου»")
      .arg(records)
      .arg(kMaxRecords);
}

ReadOutcome ReadControlBytes(ProgramState& s, Windowing& w, const QByteArray& bytes) {
  if (bytes.size() > kMaxFileBytes) {
    w.MessageBox(TooLargeText());
    return {ReadOutcome::Refused};
  }
  const QString text = DecodeInput(bytes);
  const Expected<ParsedFile, Refusal> parsed = detail::Parse(text);
  if (!parsed) {
    w.MessageBox(detail::Explained(text, parsed.error()).text);
    return {ReadOutcome::Refused};
  }
  const ParsedFile& file = *parsed;
  if (const Expected<void, Refusal> paired = Paired(file); !paired) {
    // A record that lacks a field shifts every later one, and shows first
    // as identifiers out of step: the explanation names the line to mend.
    w.MessageBox(detail::Explained(text, paired.error()).text);
    return {ReadOutcome::Refused};
  }

  for (int k = 1; k <= file.recordCount + 1; ++k) {
    s.PointId[k] = file.id[k];
    s.PointX[k] = file.x[k];
    s.PointY[k] = file.y[k];
  }
  s.Title = file.title;
  s.ControlCount = file.controlCount;
  s.NewPointCount = file.recordCount - 2 * file.controlCount;
  s.SolutionCurrent = false;
  s.Solved.reset();
  s.Block.reset();
  return {ReadOutcome::Read};
}

}  // namespace coordconv
