#include "state/ReadControlFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include "state/Cp1253.h"

// The input file: a title field, then records of three fields (identifier, X,
// Y) up to and including a record whose identifier is 0. Fields are separated
// by commas or line ends, which are equivalent:
//
//   - a comma always ends a field; nothing (or blanks only) before it is an
//     empty field, which reads as 0;
//   - a line end ends a field only when the field holds something, so lines
//     of blanks are skipped and a comma at the end of a line ends the field
//     before it without opening an empty one;
//   - blanks (space, tab) around a value are ignored; inside a number they
//     are an error, never a separator;
//   - CR LF, LF alone and CR alone each end a line.
//
// The title is the first field of the first line, even when that line is
// empty. Quoted, it runs to its closing quote on the same line and may hold
// commas; unquoted, it ends at the first comma or at the line end.
//
// The whole file is parsed into local storage first; the state is written
// only when every record up to the terminating one has been read, so a
// refused file leaves the state exactly as it was.

namespace coordconv {
namespace {

// A file of points is a few kilobytes; anything this large is a wrong choice
// and is refused before it is decoded.
constexpr qint64 kMaxFileBytes = qint64{32} * 1024 * 1024;

// The refusal of a file whose title line holds an unquoted comma.
constexpr char16_t kTitleCommaText[] =
    u"ο τίτλος περιέχει κόμμα, οπότε ό,τι ακολουθεί διαβάστηκε ως εγγραφές· "
    u"βάλε τον τίτλο μέσα σε διπλά εισαγωγικά (\")";

// The most characters of an offending field quoted in a message.
constexpr int kShownLength = 24;

QString NoInputFileText() { return QStringLiteral(" Βάλε πρώτα το αρχείο εισόδου"); }
QString CannotOpenText(const QString& path) {
  return QStringLiteral(" Δεν είναι δυνατό να ανοιχτεί το αρχείο εισόδου: ") + path;
}
QString TooLargeText() {
  return QStringLiteral(" Σφάλμα στο αρχείο εισόδου: το αρχείο είναι πολύ μεγάλο");
}
// Why a file is refused: the message, and the line it names (0 for none).
struct Refusal {
  int line = 0;
  QString text;
};

Refusal AtLine(int line, const QString& what) {
  return {line, QStringLiteral(" Σφάλμα στο αρχείο εισόδου, γραμμή %1: ").arg(line) + what};
}

// An offending field as the message quotes it: characters the code page
// cannot show and control characters become "?", and a long field is cut.
QString Shown(QStringView field) {
  QString shown;
  int count = 0;
  for (char32_t c : field.toUcs4()) {
    if (count == kShownLength) {
      shown += u'…';
      break;
    }
    const bool printable = c >= 0x20 && c != 0x7F && InCp1253(c);
    shown += printable ? QString::fromUcs4(&c, 1) : QStringLiteral("?");
    ++count;
  }
  return QStringLiteral("«") + shown + QStringLiteral("»");
}

// UTF-8 when the file says so with a byte-order mark, or when its bytes are
// valid UTF-8, hold something beyond ASCII and decode only to characters that
// Windows-1253 has as well; otherwise Windows-1253. Greek text in Windows-1253
// is seldom valid UTF-8, but it can be by chance: "Ν°" is CD B0, which UTF-8
// reads as U+0370, a letter the code page lacks. A UTF-8 file that holds such
// characters on purpose says so with a byte-order mark.
QString DecodeInput(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  const bool ascii =
      std::none_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) != 0; });
  if (!ascii) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
      const QList<uint> characters = text.toUcs4();
      if (std::all_of(characters.begin(), characters.end(),
                      [](uint c) { return InCp1253(static_cast<char32_t>(c)); }))
        return text;
    }
  }
  return DecodeCp1253(bytes);
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool IsLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

// A read position in the decoded text, with the number of its line.
struct Scanner {
  QStringView text;
  qsizetype pos = 0;
  int line = 1;
};

bool AtEnd(const Scanner& sc) { return sc.pos >= sc.text.size(); }
QChar Peek(const Scanner& sc) { return sc.text[sc.pos]; }

void SkipBlanks(Scanner& sc) {
  while (!AtEnd(sc) && IsBlank(Peek(sc))) ++sc.pos;
}

// Consumes one line end (CR LF, LF or CR) when the position is at one.
bool SkipLineEnd(Scanner& sc) {
  if (AtEnd(sc) || !IsLineEnd(Peek(sc))) return false;
  const bool cr = Peek(sc) == u'\r';
  ++sc.pos;
  if (cr && !AtEnd(sc) && Peek(sc) == u'\n') ++sc.pos;
  ++sc.line;
  return true;
}

// The line on which the file ends: a last line end opens no further line.
int LastLine(const Scanner& sc) {
  return sc.line > 1 && IsLineEnd(sc.text.back()) ? sc.line - 1 : sc.line;
}

// Moves to the comma or line end that ends the current field, or to the end.
void SkipToSeparator(Scanner& sc) {
  while (!AtEnd(sc) && Peek(sc) != u',' && !IsLineEnd(Peek(sc))) ++sc.pos;
}

QStringView TrimmedRight(QStringView v) {
  while (!v.isEmpty() && IsBlank(v.back())) v.chop(1);
  return v;
}

// Moves from an opening quote to just past its closing quote on the same
// line; false when the line ends first.
bool SkipQuoted(Scanner& sc) {
  ++sc.pos;
  while (!AtEnd(sc) && Peek(sc) != u'"' && !IsLineEnd(Peek(sc))) ++sc.pos;
  if (AtEnd(sc) || Peek(sc) != u'"') return false;
  ++sc.pos;
  return true;
}

struct Field {
  QStringView text;  // blanks around it removed; quotes kept
  int line = 0;
};

enum class Next { Field, EndOfFile, Error };

// The next field after the title, with the separator that ends it consumed
// when it is a comma.
Next NextField(Scanner& sc, Field& field, Refusal& error) {
  for (;;) {
    SkipBlanks(sc);
    if (AtEnd(sc)) return Next::EndOfFile;
    if (!SkipLineEnd(sc)) break;
  }
  field.line = sc.line;
  const qsizetype start = sc.pos;
  if (Peek(sc) == u'"') {
    // A quoted field is never a number; it is read whole only to be quoted
    // back in the message.
    if (!SkipQuoted(sc)) {
      error = AtLine(sc.line, QStringLiteral("τα εισαγωγικά δεν κλείνουν"));
      return Next::Error;
    }
  }
  SkipToSeparator(sc);
  field.text = TrimmedRight(sc.text.sliced(start, sc.pos - start));
  if (!AtEnd(sc) && Peek(sc) == u',') ++sc.pos;
  return Next::Field;
}

// The title field, with a comma that ends it consumed.
bool ReadTitle(Scanner& sc, QStringView& title, Refusal& error) {
  SkipBlanks(sc);
  if (!AtEnd(sc) && Peek(sc) == u'"') {
    const qsizetype start = sc.pos + 1;
    if (!SkipQuoted(sc)) {
      error = AtLine(sc.line, QStringLiteral("τα εισαγωγικά δεν κλείνουν"));
      return false;
    }
    title = sc.text.sliced(start, sc.pos - 1 - start);
    SkipBlanks(sc);
    if (AtEnd(sc) || IsLineEnd(Peek(sc))) return true;
    if (Peek(sc) == u',') {
      ++sc.pos;
      return true;
    }
    const qsizetype rest = sc.pos;
    SkipToSeparator(sc);
    error = AtLine(sc.line, QStringLiteral("περιττό κείμενο μετά τα εισαγωγικά, βρέθηκε ") +
                                Shown(TrimmedRight(sc.text.sliced(rest, sc.pos - rest))));
    return false;
  }
  const qsizetype start = sc.pos;
  SkipToSeparator(sc);
  title = TrimmedRight(sc.text.sliced(start, sc.pos - start));
  if (!AtEnd(sc) && Peek(sc) == u',') ++sc.pos;
  return true;
}

enum class NumberRead { Ok, NotNumber, OutOfRange };

// The field as ASCII, or false when it holds anything else.
bool AsciiOf(QStringView field, std::string& ascii) {
  ascii.clear();
  for (QChar c : field) {
    if (c.unicode() >= 0x80) return false;
    ascii += static_cast<char>(c.unicode());
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, then digits; an empty field is 0.
NumberRead ReadIdentifier(QStringView field, std::int32_t& value) {
  value = 0;
  if (field.isEmpty()) return NumberRead::Ok;
  std::string t;
  if (!AsciiOf(field, t)) return NumberRead::NotNumber;
  std::size_t from = t[0] == '+' ? 1 : 0;  // from_chars takes "-" but not "+"
  std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
  if (i == t.size()) return NumberRead::NotNumber;
  for (; i < t.size(); ++i)
    if (!IsDigit(t[i])) return NumberRead::NotNumber;
  const auto [end, ec] = std::from_chars(t.data() + from, t.data() + t.size(), value);
  if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
  if (ec != std::errc() || end != t.data() + t.size()) return NumberRead::NotNumber;
  return NumberRead::Ok;
}

// An optional sign, digits with an optional "." (at least one digit), an
// optional exponent; "." is the decimal point whatever the user's settings.
// The spellings of infinity and NaN are refused, and so is a value beyond
// the range of a double.
NumberRead ReadCoordinate(QStringView field, double& value) {
  value = 0.0;
  if (field.isEmpty()) return NumberRead::Ok;
  std::string t;
  if (!AsciiOf(field, t)) return NumberRead::NotNumber;
  const std::size_t from = t[0] == '+' ? 1 : 0;
  std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
  std::size_t digits = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) ++digits;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && IsDigit(t[i]); ++i) ++digits;
  }
  if (digits == 0) return NumberRead::NotNumber;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) ++expDigits;
    if (expDigits == 0) return NumberRead::NotNumber;
  }
  if (i != t.size()) return NumberRead::NotNumber;
  const auto [end, ec] =
      std::from_chars(t.data() + from, t.data() + t.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
  if (ec != std::errc() || end != t.data() + t.size()) return NumberRead::NotNumber;
  return NumberRead::Ok;
}

// The records as read, before they go into the state.
struct ParsedFile {
  QString title;
  std::array<std::int32_t, kPointTableLast + 1> id{};
  std::array<double, kPointTableLast + 1> x{};
  std::array<double, kPointTableLast + 1> y{};
  int recordCount = 0;
  std::int16_t controlCount = 0;
};

// Reads one coordinate of the record whose identifier is `id`; `name` is "X"
// or "Y", for the message when the terminating record lacks it.
bool ReadCoordinateField(Scanner& sc, std::int32_t id, int idLine, const QString& name,
                         double& value, Refusal& error) {
  Field f;
  const Next next = NextField(sc, f, error);
  if (next == Next::Error) return false;
  if (next == Next::EndOfFile) {
    error = id == 0 ? AtLine(idLine, QStringLiteral("λείπει το %1 της εγγραφής τέλους").arg(name))
                    : AtLine(LastLine(sc), QStringLiteral("το αρχείο τελειώνει πριν από "
                                                          "την εγγραφή τέλους 0,0,0"));
    return false;
  }
  switch (ReadCoordinate(f.text, value)) {
    case NumberRead::Ok:
      return true;
    case NumberRead::NotNumber:
      error = AtLine(f.line, QStringLiteral("αναμένεται αριθμός, βρέθηκε ") + Shown(f.text));
      return false;
    case NumberRead::OutOfRange:
      error = AtLine(f.line, QStringLiteral("ο αριθμός ") + Shown(f.text) +
                                 QStringLiteral(" είναι εκτός ορίων"));
      return false;
  }
  return false;
}

bool Parse(QStringView text, ParsedFile& file, Refusal& error) {
  Scanner sc{text};
  QStringView title;
  if (!ReadTitle(sc, title, error)) return false;
  file.title = FitTitle(title);

  int k = 0;
  std::int32_t id = 0;
  do {
    ++k;
    Field f;
    const Next next = NextField(sc, f, error);
    if (next == Next::Error) return false;
    if (next == Next::EndOfFile) {
      error = AtLine(LastLine(sc),
                     QStringLiteral("το αρχείο τελειώνει πριν από την εγγραφή τέλους 0,0,0"));
      return false;
    }
    switch (ReadIdentifier(f.text, id)) {
      case NumberRead::Ok:
        break;
      case NumberRead::NotNumber:
        error = AtLine(f.line, QStringLiteral("αναμένεται ακέραιος αριθμός σημείου, βρέθηκε ") +
                                   Shown(f.text));
        return false;
      case NumberRead::OutOfRange:
        error = AtLine(f.line, QStringLiteral("ο αριθμός σημείου ") + Shown(f.text) +
                                   QStringLiteral(" είναι εκτός ορίων"));
        return false;
    }
    if (k == kPointTableLast && id != 0) {
      error = AtLine(f.line, QStringLiteral("περισσότερες από %1 εγγραφές πριν από την "
                                            "εγγραφή τέλους 0,0,0")
                                 .arg(kMaxRecords));
      return false;
    }
    file.id[k] = id;
    if (!ReadCoordinateField(sc, id, f.line, QStringLiteral("X"), file.x[k], error)) return false;
    if (!ReadCoordinateField(sc, id, f.line, QStringLiteral("Y"), file.y[k], error)) return false;
  } while (id != 0);
  file.recordCount = k - 1;

  // Every unordered pair of records with equal identifiers, the terminating
  // record left out: a run of k equal identifiers in sorted order makes
  // k (k - 1) / 2 pairs, the count that comparing every pair gives. The count
  // must fit ControlCount.
  std::array<std::int32_t, kPointTableLast + 1> sorted{};
  std::copy(file.id.begin() + 1, file.id.begin() + 1 + file.recordCount, sorted.begin());
  std::sort(sorted.begin(), sorted.begin() + file.recordCount);
  int pairs = 0;
  for (int i = 0, run = 1; i < file.recordCount; ++i, ++run) {
    if (i + 1 == file.recordCount || sorted[i + 1] != sorted[i]) {
      pairs += run * (run - 1) / 2;
      run = 0;
    }
  }
  if (pairs > std::numeric_limits<std::int16_t>::max()) {
    // So many pairs need an identifier that occurs more than twice: name the
    // first one in file order.
    error = {0, RepeatedPointMessage(FirstTripledIdentifier(file.id, file.recordCount))};
    return false;
  }
  file.controlCount = static_cast<std::int16_t>(pairs);
  return true;
}

// The next line of the text from `pos` on, without its line end (CR LF, LF
// or CR); `pos` moves to the start of the line after it. False at the end.
bool NextLine(QStringView text, qsizetype& pos, QStringView& line) {
  if (pos >= text.size()) return false;
  qsizetype end = pos;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  line = text.sliced(pos, end - pos);
  if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
    ++end;
  pos = end + 1;
  return true;
}

bool IsBlankLine(QStringView line) { return std::all_of(line.begin(), line.end(), IsBlank); }

// The fields of one line as the reader splits them: commas separate them, a
// field that opens with a quote keeps its commas up to the closing quote, and
// a comma at the end of the line opens no field.
int FieldsOn(QStringView line) {
  Scanner sc{line};
  int fields = 0;
  for (;;) {
    SkipBlanks(sc);
    if (!AtEnd(sc) && Peek(sc) == u'"' && !SkipQuoted(sc)) return fields + 1;
    SkipToSeparator(sc);
    ++fields;
    if (AtEnd(sc)) return fields;
    ++sc.pos;  // the comma
    SkipBlanks(sc);
    if (AtEnd(sc)) return fields;
  }
}

// True when the title line holds an unquoted comma with more text after it:
// that text was read as the first fields of the records.
bool TitleHasUnquotedComma(QStringView firstLine) {
  Scanner sc{firstLine};
  SkipBlanks(sc);
  if (!AtEnd(sc) && Peek(sc) == u'"') return false;
  SkipToSeparator(sc);
  if (AtEnd(sc)) return false;
  ++sc.pos;
  SkipBlanks(sc);
  return !AtEnd(sc);
}

// The refusal as the user can best act on it. Since a line end separates
// fields as a comma does, a record that lacks a field borrows the first field
// of the next line, every later record shifts, and the reader stumbles only
// lines later. So, for a refused file:
//   - when the title line holds an unquoted comma, the text after it was
//     read as records: the message says to put the title in quotes;
//   - when most lines before the one named hold three fields each (records
//     one per line), the first of them that does not is named, with the
//     number of fields it holds;
//   - otherwise the reader's own message stands.
Refusal Explained(QStringView text, const Refusal& refusal) {
  qsizetype pos = 0;
  QStringView line;
  if (!NextLine(text, pos, line)) return refusal;
  if (TitleHasUnquotedComma(line)) return AtLine(1, QString::fromUtf16(kTitleCommaText));
  int recordLines = 0;
  int threeFieldLines = 0;
  int firstOther = 0;
  int firstOtherFields = 0;
  for (int number = 2; number < refusal.line && NextLine(text, pos, line); ++number) {
    if (IsBlankLine(line)) continue;
    ++recordLines;
    const int fields = FieldsOn(line);
    if (fields == 3) {
      ++threeFieldLines;
    } else if (firstOther == 0) {
      firstOther = number;
      firstOtherFields = fields;
    }
  }
  if (firstOther == 0 || 2 * threeFieldLines <= recordLines) return refusal;
  return AtLine(firstOther, firstOtherFields == 1
                                ? QStringLiteral("1 πεδίο αντί για 3")
                                : QStringLiteral("%1 πεδία αντί για 3").arg(firstOtherFields));
}

}  // namespace

QString RepeatedPointMessage(std::int32_t id) {
  return QString::fromUtf16(kRepeatedPointBefore) + QString::number(id) +
         QString::fromUtf16(kRepeatedPointAfter);
}

ReadOutcome ReadControlFile(ProgramState& s, Windowing& w) {
  if (!s.FileChosen[1]) {
    w.MessageBox(NoInputFileText());
    return {ReadOutcome::NoInputFile};
  }

  QByteArray bytes;
  {
    QFile f(s.InputFileName);
    if (s.InputFileName.isEmpty() || QFileInfo(s.InputFileName).isDir() ||
        !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
      w.MessageBox(CannotOpenText(s.InputFileName));
      return {ReadOutcome::CannotOpen};
    }
    if (f.size() > kMaxFileBytes) {
      w.MessageBox(TooLargeText());
      return {ReadOutcome::Refused};
    }
    // Read up to one byte past the limit into one buffer: as large as the
    // file and one byte more, to see its end, or, for a device that tells
    // no size, 64 KiB that grows as it fills. A buffer of the whole limit
    // would cost every read.
    const qint64 known = f.size();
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
    if (readFailed || f.error() != QFileDevice::NoError) {
      w.MessageBox(CannotOpenText(s.InputFileName));
      return {ReadOutcome::CannotOpen};
    }
  }
  return ReadControlBytes(s, w, bytes);
}

ReadOutcome ReadControlBytes(ProgramState& s, Windowing& w, const QByteArray& bytes) {
  if (bytes.size() > kMaxFileBytes) {
    w.MessageBox(TooLargeText());
    return {ReadOutcome::Refused};
  }
  ParsedFile file;
  Refusal error;
  const QString text = DecodeInput(bytes);
  if (!Parse(text, file, error)) {
    w.MessageBox(Explained(text, error).text);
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
  return {ReadOutcome::Read};
}

}  // namespace coordconv
