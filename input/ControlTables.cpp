#include "input/ControlTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "input/TableFields.h"

// The three readers share one shape: the lines of the decoded text, the
// first that counts giving the separator and, for CSV and GCP files, the
// columns; every later line a point or a refusal that names it. Nothing is
// kept of a refused text.

namespace coordconv::detail {
namespace {

// The refusal of a line of a list, which names the list's file.
Refusal NamedAt(const QString& name, int line, const QString& what) {
  return {line, QStringLiteral(" Σφάλμα στο αρχείο %1, γραμμή %2: ").arg(name).arg(line) + what};
}

// A line of the input file (CSV or GCP) or of a list.
struct Where {
  const QString* name = nullptr;  // the list's file; none: the input file
  int line = 0;
  Refusal operator()(const QString& what) const {
    return name != nullptr ? NamedAt(*name, line, what) : AtLine(line, what);
  }
};

const QString kCommaHint = QStringLiteral(
    "· με το κόμμα ως διαχωριστικό των πεδίων η υποδιαστολή γράφεται με τελεία, ενώ με "
    "ερωτηματικό (;) ή στηλοθέτη ως διαχωριστικό γίνεται δεκτό και το κόμμα");

Expected<std::int32_t, Refusal> Identifier(const Where& at, QStringView field) {
  if (field.isEmpty()) return Unexpected{at(QStringLiteral("λείπει ο αριθμός σημείου"))};
  const Expected<std::int32_t, NumberFault> id = ReadPointId(field);
  if (!id) {
    if (id.error() == NumberFault::OutOfRange)
      return Unexpected{at(QStringLiteral("ο αριθμός σημείου ") + QuotedField(field) +
                           QStringLiteral(" είναι εκτός ορίων"))};
    return Unexpected{
        at(QStringLiteral("αναμένεται ακέραιος αριθμός σημείου, βρέθηκε ") + QuotedField(field))};
  }
  if (*id == 0) return Unexpected{at(QStringLiteral("ο αριθμός σημείου δεν μπορεί να είναι 0"))};
  return *id;
}

// A coordinate named `name` in the messages; contract: the field is not
// empty.
Expected<double, Refusal> Coordinate(const Where& at, QStringView field, const QString& name,
                                     Separator separator) {
  const Expected<double, NumberFault> value = ReadDecimal(field, AllowsDecimalComma(separator));
  if (value) return *value;
  if (value.error() == NumberFault::OutOfRange)
    return Unexpected{at(QStringLiteral("ο αριθμός ") + QuotedField(field) +
                         QStringLiteral(" είναι εκτός ορίων"))};
  return Unexpected{
      at(QStringLiteral("αναμένεται αριθμός για το %1, βρέθηκε ").arg(name) + QuotedField(field) +
         (separator == Separator::Comma && field.contains(u',') ? kCommaHint : QString()))};
}

// Records an identifier, or refuses one met before.
Expected<void, Refusal> Unrepeated(const Where& at, std::unordered_map<std::int32_t, int>& seen,
                                   std::int32_t id) {
  const auto [it, added] = seen.emplace(id, at.line);
  if (added) return {};
  return Unexpected{
      at(QStringLiteral("το σημείο %1 υπάρχει ήδη στη γραμμή %2").arg(id).arg(it->second))};
}

// The fields up to the last that is not empty: spreadsheets write empty
// fields to the width of the widest row.
std::size_t UsedFields(const std::vector<QString>& fields) {
  std::size_t used = fields.size();
  while (used > 0 && fields[used - 1].isEmpty()) --used;
  return used;
}

QStringView FieldAt(const std::vector<QString>& fields, int column) {
  return column >= 0 && static_cast<std::size_t>(column) < fields.size()
             ? QStringView(fields[static_cast<std::size_t>(column)])
             : QStringView();
}

// The first line that counts: not blank (nor, with `comments`, a comment).
std::size_t FirstCounting(const std::vector<TextLine>& lines, bool comments) {
  std::size_t i = 0;
  while (i < lines.size() &&
         (comments ? IsBlankOrComment(lines[i].text) : lines[i].text.trimmed().isEmpty()))
    ++i;
  return i;
}

// ---- CSV --------------------------------------------------------------

struct CsvColumns {
  int id = -1, X = -1, Y = -1, x = -1, y = -1, role = -1, sigma = -1;
  std::size_t count = 5;  // fields a row may hold
  bool header = false;
};

// The column a header field names, by its name: X, Y, x, y by case, id,
// role and sigma in any case.
int* ColumnNamed(CsvColumns& c, const QString& name) {
  if (name == u"X") return &c.X;
  if (name == u"Y") return &c.Y;
  if (name == u"x") return &c.x;
  if (name == u"y") return &c.y;
  if (name.compare(u"id", Qt::CaseInsensitive) == 0) return &c.id;
  if (name.compare(u"role", Qt::CaseInsensitive) == 0) return &c.role;
  if (name.compare(u"sigma", Qt::CaseInsensitive) == 0) return &c.sigma;
  return nullptr;
}

Expected<void, Refusal> CsvHeader(const Where& at, const std::vector<QString>& fields,
                                  CsvColumns& c) {
  c.header = true;
  c.id = c.X = c.Y = c.x = c.y = -1;
  c.count = fields.size();
  for (std::size_t j = 0; j < fields.size(); ++j) {
    int* column = ColumnNamed(c, fields[j]);
    if (column == nullptr) continue;
    if (*column >= 0)
      return Unexpected{at(QStringLiteral("η στήλη ") + QuotedField(fields[j]) +
                           QStringLiteral(" ονομάζεται δύο φορές στην επικεφαλίδα"))};
    *column = static_cast<int>(j);
  }
  const std::pair<int, const char16_t*> required[] = {
      {c.id, u"id"}, {c.X, u"X"}, {c.Y, u"Y"}, {c.x, u"x"}, {c.y, u"y"}};
  for (const auto& [column, name] : required)
    if (column < 0)
      return Unexpected{at(
          QStringLiteral("η επικεφαλίδα δεν ονομάζει τη στήλη ") + QuotedField(QStringView(name)) +
          QStringLiteral("· αναμένονται οι στήλες id, X, Y, x, y (κεφαλαία οι γνωστές "
                         "συντεταγμένες, μικρά οι μετρημένες) και προαιρετικά role "
                         "και sigma"))};
  return {};
}

Expected<void, Refusal> CsvRow(const Where& at, const std::vector<QString>& fields,
                               const CsvColumns& c, Separator separator,
                               std::unordered_map<std::int32_t, int>& seen, ControlBlock& block) {
  const auto refused = [](const Refusal& r) { return Unexpected{r}; };
  const std::size_t used = UsedFields(fields);
  if (used > c.count)
    return refused(
        at((c.header ? QStringLiteral("η γραμμή έχει %1 πεδία, περισσότερα από τις %2 στήλες "
                                      "της επικεφαλίδας")
                           .arg(used)
                           .arg(c.count)
                     : QStringLiteral("η γραμμή έχει %1 πεδία, περισσότερα από τα 5 ενός "
                                      "αρχείου χωρίς επικεφαλίδα (id, X, Y, x, y)")
                           .arg(used)) +
           (separator == Separator::Comma ? kCommaHint : QString())));
  auto missing = [&](int column, const QString& name) {
    return static_cast<std::size_t>(column) >= fields.size()
               ? at(QStringLiteral("λείπει το πεδίο %1· η γραμμή έχει %2 πεδία")
                        .arg(name)
                        .arg(fields.size()))
               : at(QStringLiteral("λείπει η συντεταγμένη %1").arg(name));
  };

  const Expected<std::int32_t, Refusal> id = Identifier(at, FieldAt(fields, c.id));
  if (!id) return refused(id.error());
  const QStringView fx = FieldAt(fields, c.x), fy = FieldAt(fields, c.y);
  if (fx.isEmpty()) return refused(missing(c.x, QStringLiteral("x")));
  if (fy.isEmpty()) return refused(missing(c.y, QStringLiteral("y")));
  const Expected<double, Refusal> x = Coordinate(at, fx, QStringLiteral("x"), separator);
  if (!x) return refused(x.error());
  const Expected<double, Refusal> y = Coordinate(at, fy, QStringLiteral("y"), separator);
  if (!y) return refused(y.error());

  const QStringView fX = FieldAt(fields, c.X), fY = FieldAt(fields, c.Y);
  if (fX.isEmpty() && fY.isEmpty()) {
    if (const auto once = Unrepeated(at, seen, *id); !once) return once;
    block.newPoints.push_back({*id, *x, *y});
    return {};
  }
  if (fX.isEmpty() || fY.isEmpty())
    return refused(at(QStringLiteral("λείπει η συντεταγμένη %1· ένα νέο σημείο αφήνει κενές και "
                                     "τις δύο γνωστές συντεταγμένες X, Y")
                          .arg(fX.isEmpty() ? QChar(u'X') : QChar(u'Y'))));
  ControlPair p;
  p.id = *id;
  p.x = *x;
  p.y = *y;
  const Expected<double, Refusal> X = Coordinate(at, fX, QStringLiteral("X"), separator);
  if (!X) return refused(X.error());
  p.X = *X;
  const Expected<double, Refusal> Y = Coordinate(at, fY, QStringLiteral("Y"), separator);
  if (!Y) return refused(Y.error());
  p.Y = *Y;
  if (c.role >= 0) {
    const QStringView field = FieldAt(fields, c.role);
    const std::optional<Role> role = ReadRole(field);
    if (!role)
      return refused(at(QStringLiteral("άγνωστος ρόλος ") + QuotedField(field) +
                        QStringLiteral("· αναμένεται control, check ή excluded (ελέγχου, έλεγχος "
                                       "ακρίβειας ή εκτός)")));
    p.role = *role;
  }
  if (const QStringView field = FieldAt(fields, c.sigma); !field.isEmpty()) {
    const Expected<double, NumberFault> sigma = ReadDecimal(field, AllowsDecimalComma(separator));
    if (!sigma || !(*sigma > 0.0))
      return refused(at(QStringLiteral("η τυπική απόκλιση sigma πρέπει να είναι θετικός αριθμός, "
                                       "βρέθηκε ") +
                        QuotedField(field)));
    p.sigma = *sigma;
  }
  if (const auto once = Unrepeated(at, seen, *id); !once) return once;
  p.line = at.line;
  block.control.push_back(p);
  return {};
}

// ---- GCP --------------------------------------------------------------

struct GcpColumns {
  int mapX = 0, mapY = 1, sourceX = 2, sourceY = 3, enable = 4;
};

int* GcpColumnNamed(GcpColumns& c, const QString& name) {
  auto is = [&](const char16_t* n) { return name.compare(n, Qt::CaseInsensitive) == 0; };
  if (is(u"mapX")) return &c.mapX;
  if (is(u"mapY")) return &c.mapY;
  if (is(u"sourceX") || is(u"pixelX")) return &c.sourceX;
  if (is(u"sourceY") || is(u"pixelY")) return &c.sourceY;
  if (is(u"enable")) return &c.enable;
  return nullptr;
}

Expected<void, Refusal> GcpHeader(const Where& at, const std::vector<QString>& fields,
                                  GcpColumns& c) {
  c = {-1, -1, -1, -1, -1};
  for (std::size_t j = 0; j < fields.size(); ++j) {
    int* column = GcpColumnNamed(c, fields[j]);
    if (column == nullptr) continue;
    if (*column >= 0)
      return Unexpected{at(QStringLiteral("η στήλη ") + QuotedField(fields[j]) +
                           QStringLiteral(" ονομάζεται δύο φορές στην επικεφαλίδα"))};
    *column = static_cast<int>(j);
  }
  const std::pair<int, const char16_t*> required[] = {
      {c.mapX, u"mapX"}, {c.mapY, u"mapY"}, {c.sourceX, u"sourceX"}, {c.sourceY, u"sourceY"}};
  for (const auto& [column, name] : required)
    if (column < 0)
      return Unexpected{at(
          QStringLiteral("η επικεφαλίδα δεν ονομάζει τη στήλη ") + QuotedField(QStringView(name)) +
          QStringLiteral("· αναμένονται οι στήλες mapX, mapY, sourceX, sourceY, enable"))};
  return {};
}

Expected<void, Refusal> GcpRow(const Where& at, const std::vector<QString>& fields,
                               const GcpColumns& c, Separator separator, ControlBlock& block) {
  const int needed = std::max({c.mapX, c.mapY, c.sourceX, c.sourceY}) + 1;
  if (UsedFields(fields) < static_cast<std::size_t>(needed))
    return Unexpected{at(QStringLiteral("η γραμμή έχει %1 πεδία, αναμένονται τουλάχιστον %2 "
                                        "(mapX, mapY, sourceX, sourceY)")
                             .arg(UsedFields(fields))
                             .arg(needed))};
  ControlPair p;
  const std::pair<int, double*> coordinates[] = {
      {c.mapX, &p.X}, {c.mapY, &p.Y}, {c.sourceX, &p.x}, {c.sourceY, &p.y}};
  const char16_t* names[] = {u"mapX", u"mapY", u"sourceX", u"sourceY"};
  for (std::size_t k = 0; k < 4; ++k) {
    const QStringView field = FieldAt(fields, coordinates[k].first);
    const QString name = QString::fromUtf16(names[k]);
    if (field.isEmpty()) return Unexpected{at(QStringLiteral("λείπει το %1").arg(name))};
    const Expected<double, Refusal> value = Coordinate(at, field, name, separator);
    if (!value) return Unexpected{value.error()};
    *coordinates[k].second = *value;
  }
  const QStringView enable = FieldAt(fields, c.enable);
  if (enable == u"0")
    p.role = Role::Excluded;
  else if (!enable.isEmpty() && enable != u"1")
    return Unexpected{
        at(QStringLiteral("το enable πρέπει να είναι 1 ή 0, βρέθηκε ") + QuotedField(enable))};
  p.id = static_cast<std::int32_t>(block.control.size() + 1);
  block.control.push_back(p);
  return {};
}

// ---- lists ------------------------------------------------------------

struct ListPoint {
  std::int32_t id = 0;
  double a = 0.0, b = 0.0;
};

// A list's points; `first` and `second` name its coordinates in the
// messages.
Expected<std::vector<ListPoint>, Refusal> ReadList(QStringView text, const QString& name,
                                                   const QString& first, const QString& second) {
  const std::vector<TextLine> lines = SplitLines(text);
  std::vector<ListPoint> points;
  std::size_t i = FirstCounting(lines, true);
  if (i == lines.size()) return points;
  const Separator separator = SeparatorOf(lines[i].text);
  std::unordered_map<std::int32_t, int> seen;
  for (const std::size_t head = i; i < lines.size(); ++i) {
    const Where at{&name, lines[i].number};
    if (IsBlankOrComment(lines[i].text)) continue;
    const Expected<std::vector<QString>, QString> split = SplitFields(lines[i].text, separator);
    if (!split) return Unexpected{at(split.error())};
    const std::vector<QString>& fields = *split;
    // A header: its coordinate fields are words.
    if (i == head && fields.size() >= 3 && IsWord(fields[1]) && IsWord(fields[2])) continue;
    if (UsedFields(fields) < 3)
      return Unexpected{at(QStringLiteral("η γραμμή έχει %1 πεδία, αναμένονται τουλάχιστον 3: ο "
                                          "αριθμός σημείου και οι δύο συντεταγμένες")
                               .arg(UsedFields(fields)))};
    ListPoint p;
    const Expected<std::int32_t, Refusal> id = Identifier(at, fields[0]);
    if (!id) return Unexpected{id.error()};
    p.id = *id;
    for (std::size_t k = 1; k <= 2; ++k) {
      const QString& coordinate = k == 1 ? first : second;
      if (fields[k].isEmpty())
        return Unexpected{at(QStringLiteral("λείπει η συντεταγμένη %1").arg(coordinate))};
      const Expected<double, Refusal> value = Coordinate(at, fields[k], coordinate, separator);
      if (!value) return Unexpected{value.error()};
      (k == 1 ? p.a : p.b) = *value;
    }
    if (const auto once = Unrepeated(at, seen, p.id); !once) return Unexpected{once.error()};
    points.push_back(p);
  }
  return points;
}

// The note of the identifiers that only the reference list holds.
QString UnusedNote(const std::vector<std::int32_t>& unused, const QString& referenceName,
                   const QString& measuredName) {
  constexpr std::size_t kNamed = 20;
  QStringList named;
  for (std::size_t k = 0; k < unused.size() && k < kNamed; ++k)
    named.append(QString::number(unused[k]));
  QString ids = named.join(QStringLiteral(", "));
  if (unused.size() > kNamed) ids += QStringLiteral(" και %1 ακόμη").arg(unused.size() - kNamed);
  if (unused.size() == 1)
    return QStringLiteral(
               " Το σημείο %1 του αρχείου %2 δεν υπάρχει στο αρχείο %3 και δεν "
               "χρησιμοποιείται")
        .arg(ids, referenceName, measuredName);
  return QStringLiteral(
             " Τα σημεία %1 του αρχείου %2 δεν υπάρχουν στο αρχείο %3 και δεν "
             "χρησιμοποιούνται")
      .arg(ids, referenceName, measuredName);
}

}  // namespace

InputFormat DetectInputFormat(const QString& path, QStringView firstLine) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QStringView line = firstLine.trimmed();
  if (suffix == u"points" || line.startsWith(u"#CRS:", Qt::CaseInsensitive))
    return InputFormat::Gcp;
  const Expected<std::vector<QString>, QString> split = SplitFields(line, SeparatorOf(line));
  const std::vector<QString> fields = split ? *split : std::vector<QString>();
  if (fields.size() >= 2 && fields[0].compare(u"mapX", Qt::CaseInsensitive) == 0 &&
      fields[1].compare(u"mapY", Qt::CaseInsensitive) == 0)
    return InputFormat::Gcp;
  if (suffix == u"csv") return InputFormat::Csv;
  CsvColumns columns;
  if (CsvHeader(Where{}, fields, columns)) return InputFormat::Csv;
  return InputFormat::Own;
}

Expected<TableRead, Refusal> ReadCsvControl(QStringView text) {
  const std::vector<TextLine> lines = SplitLines(text);
  TableRead read;
  std::size_t i = FirstCounting(lines, true);
  if (i == lines.size()) return read;
  const Separator separator = SeparatorOf(lines[i].text);
  CsvColumns columns{0, 1, 2, 3, 4};
  {
    const Where at{nullptr, lines[i].number};
    const Expected<std::vector<QString>, QString> fields = SplitFields(lines[i].text, separator);
    if (!fields) return Unexpected{at(fields.error())};
    if (fields->empty() || !ReadPointId((*fields)[0])) {
      if (const auto header = CsvHeader(at, *fields, columns); !header)
        return Unexpected{header.error()};
      ++i;
    }
  }
  std::unordered_map<std::int32_t, int> seen;
  for (; i < lines.size(); ++i) {
    if (IsBlankOrComment(lines[i].text)) continue;
    const Where at{nullptr, lines[i].number};
    const Expected<std::vector<QString>, QString> fields = SplitFields(lines[i].text, separator);
    if (!fields) return Unexpected{at(fields.error())};
    if (const auto row = CsvRow(at, *fields, columns, separator, seen, read.block); !row)
      return Unexpected{row.error()};
  }
  return read;
}

Expected<TableRead, Refusal> ReadGcpPoints(QStringView text) {
  const std::vector<TextLine> lines = SplitLines(text);
  TableRead read;
  std::size_t i = FirstCounting(lines, false);
  if (i < lines.size() && lines[i].text.trimmed().startsWith(u"#CRS:", Qt::CaseInsensitive))
    read.crs = lines[i].text.trimmed().sliced(5).trimmed().toString();
  i = FirstCounting(lines, true);
  if (i == lines.size()) return read;
  const Separator separator = SeparatorOf(lines[i].text);
  GcpColumns columns;
  {
    const Where at{nullptr, lines[i].number};
    const Expected<std::vector<QString>, QString> fields = SplitFields(lines[i].text, separator);
    if (!fields) return Unexpected{at(fields.error())};
    if (fields->empty() || !ReadDecimal((*fields)[0], AllowsDecimalComma(separator))) {
      if (const auto header = GcpHeader(at, *fields, columns); !header)
        return Unexpected{header.error()};
      ++i;
    }
  }
  for (; i < lines.size(); ++i) {
    if (IsBlankOrComment(lines[i].text)) continue;
    const Where at{nullptr, lines[i].number};
    const Expected<std::vector<QString>, QString> fields = SplitFields(lines[i].text, separator);
    if (!fields) return Unexpected{at(fields.error())};
    if (const auto row = GcpRow(at, *fields, columns, separator, read.block); !row)
      return Unexpected{row.error()};
  }
  return read;
}

Expected<TableRead, Refusal> ReadPointLists(QStringView reference, const QString& referenceName,
                                            QStringView measured, const QString& measuredName) {
  auto known = ReadList(reference, referenceName, QStringLiteral("X"), QStringLiteral("Y"));
  if (!known) return Unexpected{known.error()};
  auto measuredPoints = ReadList(measured, measuredName, QStringLiteral("x"), QStringLiteral("y"));
  if (!measuredPoints) return Unexpected{measuredPoints.error()};

  std::unordered_map<std::int32_t, std::size_t> index;
  index.reserve(known->size());
  for (std::size_t k = 0; k < known->size(); ++k) index.emplace((*known)[k].id, k);
  std::vector<bool> used(known->size(), false);
  TableRead read;
  for (const ListPoint& m : *measuredPoints) {
    if (const auto it = index.find(m.id); it != index.end()) {
      const ListPoint& r = (*known)[it->second];
      used[it->second] = true;
      ControlPair p;
      p.id = m.id;
      p.X = r.a;
      p.Y = r.b;
      p.x = m.a;
      p.y = m.b;
      read.block.control.push_back(p);
    } else {
      read.block.newPoints.push_back({m.id, m.a, m.b});
    }
  }
  std::vector<std::int32_t> unused;
  for (std::size_t k = 0; k < known->size(); ++k)
    if (!used[k]) unused.push_back((*known)[k].id);
  if (!unused.empty()) read.note = UnusedNote(unused, referenceName, measuredName);
  return read;
}

Expected<std::vector<ControlPair>, Refusal> ReadKnownList(QStringView text, const QString& name) {
  auto list = ReadList(text, name, QStringLiteral("X"), QStringLiteral("Y"));
  if (!list) return Unexpected{list.error()};
  std::vector<ControlPair> known;
  known.reserve(list->size());
  for (const ListPoint& p : *list) {
    ControlPair c;
    c.id = p.id;
    c.X = p.a;
    c.Y = p.b;
    known.push_back(c);
  }
  return known;
}

}  // namespace coordconv::detail
