#include "pointfile/PointFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#if __has_include(<unistd.h>)
#include <unistd.h>
#define COORDCONV_HAVE_FSYNC 1
#endif
#if __has_include(<sched.h>)
#include <sched.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#define COORDCONV_POSIX 1
#endif

#include "pointfile/FixedFormat.h"
#include "pointfile/OrderedPipeline.h"
#include "pointfile/PointRecords.h"

namespace coordconv::pointfile {
namespace {

constexpr unsigned kMaxThreads = 8;

// The buffers' sizes in force (StreamBuffers, raised to their least).
struct Sizes {
  std::size_t maxLine;
  std::size_t chunk;
  std::size_t out;
  explicit Sizes(const StreamBuffers& b)
      : maxLine(b.maxLineBytes),
        chunk(std::max({b.chunkBytes, b.maxLineBytes + 2, kShownLineBytes + 2})),
        out(std::max(b.outBytes, b.maxLineBytes + 2 + 2 * kMaxFixedChars)) {}
};

// Bytes beyond the end of each buffer that the short copies (Copy) may read
// or write.
constexpr std::size_t kPad = 32;

struct Span {
  const char* b = nullptr;
  const char* e = nullptr;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A number as the files write it (ReadNumber, FixedFormat.h).
bool ParseNumber(Span s, double& v) { return ReadNumber(s.b, s.e, v); }

// A number written with a decimal comma: as ReadNumber reads it with "," in
// place of "."; a "." in it is refused. The field is read from a copy with
// the two swapped, on the stack for the lengths of any sensible number.
bool ParseCommaNumber(Span s, double& v) {
  const auto n = static_cast<std::size_t>(s.e - s.b);
  char small[64];
  std::string large;
  char* copy = small;
  if (n > sizeof small) {
    large.resize(n);
    copy = large.data();
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s.b[i];
    copy[i] = c == ',' ? '.' : c == '.' ? ',' : c;
  }
  return ReadNumber(copy, copy + n, v);
}

// A number of a file whose decimals are written with `comma` or with ".".
bool ParseNumber(Span s, double& v, bool comma) {
  return comma ? ParseCommaNumber(s, v) : ParseNumber(s, v);
}

bool Contains(Span s, char c) {
  return std::memchr(s.b, c, static_cast<std::size_t>(s.e - s.b)) != nullptr;
}

// True when the code point c is a letter (Unicode's category L) of the Latin,
// Greek and Cyrillic blocks up to U+052F or of Greek Extended (Unicode 14).
bool IsLetter(char32_t c) {
  static constexpr char32_t kLetters[][2] = {
      {0xAA, 0xAA},     {0xB5, 0xB5},     {0xBA, 0xBA},     {0xC0, 0xD6},     {0xD8, 0xF6},
      {0xF8, 0x2C1},    {0x2C6, 0x2D1},   {0x2E0, 0x2E4},   {0x2EC, 0x2EC},   {0x2EE, 0x2EE},
      {0x370, 0x374},   {0x376, 0x377},   {0x37A, 0x37D},   {0x37F, 0x37F},   {0x386, 0x386},
      {0x388, 0x38A},   {0x38C, 0x38C},   {0x38E, 0x3A1},   {0x3A3, 0x3F5},   {0x3F7, 0x481},
      {0x48A, 0x52F},   {0x1F00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D},
      {0x1F50, 0x1F57}, {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D},
      {0x1F80, 0x1FB4}, {0x1FB6, 0x1FBC}, {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC},
      {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC}};
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  for (const auto& range : kLetters)
    if (c >= range[0] && c <= range[1]) return true;
  return false;
}

// True when the bytes at b begin with a letter: an ASCII letter, a letter
// encoded in UTF-8 (IsLetter), or, when they are not UTF-8, a letter of
// Windows-1253 (ƒ, µ, and the Greek letters with and without accents).
bool BeginsWithLetter(const char* b, const char* e) {
  const auto u = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(b[i]); };
  const std::ptrdiff_t n = e - b;
  if (n <= 0) return false;
  const unsigned char lead = u(0);
  if (lead < 0x80) return IsLetter(lead);
  const auto continuation = [&](std::ptrdiff_t i) { return i < n && (u(i) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF && continuation(1))
    return IsLetter((char32_t{lead} & 0x1F) << 6 | (u(1) & 0x3F));
  if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
    const char32_t c = (char32_t{lead} & 0x0F) << 12 | char32_t{u(1) & 0x3Fu} << 6 | (u(2) & 0x3F);
    if (c >= 0x800) return IsLetter(c);
  }
  return lead == 0x83 || lead == 0xA2 || lead == 0xB5 || (lead >= 0xB8 && lead <= 0xBA) ||
         lead == 0xBC || (lead >= 0xBE && lead <= 0xFE && lead != 0xD2);
}

// A field of a header: it begins with a letter, after an opening double
// quote if any, and is not a spelling of nan or inf ("NaN", "Infinity"...),
// which std::from_chars would read as a number.
bool IsWord(Span s) {
  const char* b = s.b;
  const char* e = s.e;
  if (b != e && *b == '"') {
    ++b;
    if (b != e && e[-1] == '"') --e;
  }
  if (!BeginsWithLetter(b, e)) return false;
  double v = 0.0;
  const auto r = std::from_chars(b, e, v);
  return r.ec != std::errc() || r.ptr != e;
}

bool IsInteger(Span s) {
  const char* p = s.b;
  if (p != s.e && (*p == '-' || *p == '+')) ++p;
  if (p == s.e) return false;
  for (; p != s.e; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// The separator of a data line: the first comma, semicolon or tab in it,
// else blanks (0).
char DetectSeparator(const char* b, const char* e) {
  for (const char* p = b; p != e; ++p)
    if (*p == ',' || *p == ';' || *p == '\t') return *p;
  return 0;
}

// The first `max` fields of [b, e); returns how many there are (at most
// max). With a separator the fields lie between separators, trimmed of
// blanks; without, they are the runs of non-blank characters.
int SplitFields(const char* b, const char* e, char sep, Span* fields, int max) {
  int n = 0;
  if (sep == 0) {
    const char* p = b;
    while (n < max) {
      while (p != e && IsBlank(*p)) ++p;
      if (p == e) break;
      const char* start = p;
      while (p != e && !IsBlank(*p)) ++p;
      fields[n++] = {start, p};
    }
    return n;
  }
  const char* p = b;
  while (n < max) {
    const char* stop =
        static_cast<const char*>(std::memchr(p, sep, static_cast<std::size_t>(e - p)));
    const char* fe = stop != nullptr ? stop : e;
    const char* fb = p;
    while (fb != fe && IsBlank(*fb)) ++fb;
    const char* ft = fe;
    while (ft != fb && IsBlank(ft[-1])) --ft;
    fields[n++] = {fb, ft};
    if (stop == nullptr) break;
    p = stop + 1;
  }
  return n;
}

constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t kEvery = 0x0101010101010101u;

// The high bit of every byte of w that equals the byte repeated in
// `pattern`; exact in each byte, since no sum carries into the next.
std::uint64_t Equal(std::uint64_t w, std::uint64_t pattern) {
  const std::uint64_t x = w ^ pattern;
  return ~(((x & kLows) + kLows) | x | kLows);
}

// The first byte of [p, e) that `marks` marks (Equal), or e: eight bytes at
// a time on a little-endian machine, which reads up to 7 bytes beyond e;
// the chunks' input buffers have kPad bytes beyond their data, all set.
template <class Marks, class Is>
const char* FirstMarked(const char* p, const char* e, Marks marks, Is is) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; p < e; p += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, 8);
      const std::uint64_t m = marks(w);
      if (m != 0) return std::min(e, p + std::countr_zero(m) / 8);
    }
    return e;
  }
  while (p != e && !is(*p)) ++p;
  return p;
}

// The fields at the 0-based columns x and y of [b, e), split as SplitFields
// splits; false when the line has fewer fields. One pass over the line up to
// the later of the two, storing nothing else. [b, e) lies in a chunk's input
// (FirstMarked).
bool FindCoordinates(const char* b, const char* e, char sep, int x, int y, Span& fx, Span& fy) {
  const int last = std::max(x, y);
  const std::uint64_t sepPattern = kEvery * static_cast<unsigned char>(sep);
  const char* p = b;
  for (int k = 0;; ++k) {
    Span f;
    if (sep == 0) {
      while (p != e && IsBlank(*p)) ++p;
      if (p == e) return false;
      f.b = p;
      p = FirstMarked(
          p, e, [](std::uint64_t w) { return Equal(w, kEvery * ' ') | Equal(w, kEvery * '\t'); },
          IsBlank);
      f.e = p;
    } else {
      const char* start = p;
      p = FirstMarked(
          p, e, [sepPattern](std::uint64_t w) { return Equal(w, sepPattern); },
          [sep](char c) { return c == sep; });
      if (k == x || k == y) {
        f = {start, p};
        while (f.b != f.e && IsBlank(*f.b)) ++f.b;
        while (f.e != f.b && IsBlank(f.e[-1])) --f.e;
      }
    }
    if (k == x) fx = f;
    if (k == y) fy = f;
    if (k == last) return true;
    if (sep != 0) {
      if (p == e) return false;
      ++p;
    }
  }
}

// Where x and y stand in a file, once its first data line is seen.
struct Layout {
  bool known = false;
  bool firstLineSeen = false;  // the one line that may be a header is past
  char sep = 0;
  bool decimalComma = false;  // the numbers are written with a decimal comma
  int x = -1;                 // 0-based columns
  int y = -1;
  int wantX = -1;  // the columns asked for, or -1
  int wantY = -1;
};

// Finds x and y on a line (its content without the line end) split at
// `sep`, its numbers read with a decimal comma when `comma`: the columns
// asked for, or `id x y` (the first field not a number, or an integer, and
// the next two numbers), or `x y` (the first field a number that is not an
// integer, or the only two fields numbers). False when they are not there.
bool FindLayout(Layout& layout, const char* b, const char* e, char sep, bool comma) {
  double v = 0.0;
  if (layout.wantX >= 0) {
    Span fx, fy;
    if (!FindCoordinates(b, e, sep, layout.wantX, layout.wantY, fx, fy) ||
        !ParseNumber(fx, v, comma) || !ParseNumber(fy, v, comma))
      return false;
    layout.x = layout.wantX;
    layout.y = layout.wantY;
  } else {
    Span f[3];
    const int n = SplitFields(b, e, sep, f, 3);
    if (n < 2) return false;
    const bool n0 = ParseNumber(f[0], v, comma);
    const bool n1 = ParseNumber(f[1], v, comma);
    const bool n2 = n == 3 && ParseNumber(f[2], v, comma);
    const bool id = !n0 || IsInteger(f[0]);
    if (id && n1 && n2) {
      layout.x = 1;
      layout.y = 2;
    } else if (n0 && n1 && (!id || n == 2)) {
      layout.x = 0;
      layout.y = 1;
    } else {
      return false;
    }
  }
  layout.sep = sep;
  layout.decimalComma = comma;
  return true;
}

// The 0-based column of a layout's id, or -1: the first column when neither
// coordinate stands there.
int IdColumn(const Layout& layout) { return layout.x != 0 && layout.y != 0 ? 0 : -1; }

// True when a line of integer coordinates, read as written with ".", is
// rather written with a decimal comma: no field but the id holds a ".",
// and one of them is a number with a comma ("345,25" in
// `101;500001;4407115;345,25`).
bool CommaBesideIntegers(const Layout& layout, const char* b, const char* e) {
  const int id = IdColumn(layout);
  bool comma = false;
  for (const char* p = b; p <= e;) {
    const char* stop =
        static_cast<const char*>(std::memchr(p, layout.sep, static_cast<std::size_t>(e - p)));
    const char* fe = stop != nullptr ? stop : e;
    Span f{p, fe};
    while (f.b != f.e && IsBlank(*f.b)) ++f.b;
    while (f.e != f.b && IsBlank(f.e[-1])) --f.e;
    if (p != b || id != 0) {
      if (Contains(f, '.')) return false;
      double v = 0.0;
      comma = comma || (Contains(f, ',') && ParseCommaNumber(f, v));
    }
    if (stop == nullptr) break;
    p = stop + 1;
  }
  return comma;
}

// The first semicolon or tab of [b, e), else blanks (0).
char SeparatorBesideCommas(const char* b, const char* e) {
  for (const char* p = b; p != e; ++p)
    if (*p == ';' || *p == '\t') return *p;
  return 0;
}

// Tries to take the layout from a line (its content without the line end).
// The separator is the first comma, semicolon or tab, else blanks, and the
// numbers are written with "."; a line whose coordinates are integers
// either way has a decimal comma when its other fields say so
// (CommaBesideIntegers). When that finds no coordinates, the line is read
// again with the first semicolon or tab as the separator and a decimal
// comma (`500001,21;4407115,65`), which holds when a comma stands in a
// coordinate or in a number beside them (not in the id alone, as in
// `A,1;2;3`). A line read as before the decimal comma was known is read the
// same.
bool LearnLayout(Layout& layout, const char* b, const char* e) {
  const char sep = DetectSeparator(b, e);
  Span fx, fy;
  if (FindLayout(layout, b, e, sep, false)) {
    if ((sep == ';' || sep == '\t') && FindCoordinates(b, e, sep, layout.x, layout.y, fx, fy) &&
        !Contains(fx, '.') && !Contains(fy, '.') && CommaBesideIntegers(layout, b, e))
      layout.decimalComma = true;
  } else {
    const char other = SeparatorBesideCommas(b, e);
    Layout comma = layout;
    if (other == 0 || !FindLayout(comma, b, e, other, true) ||
        !FindCoordinates(b, e, other, comma.x, comma.y, fx, fy))
      return false;
    if (!Contains(fx, ',') && !Contains(fy, ',') && !CommaBesideIntegers(comma, b, e)) return false;
    layout = comma;
  }
  layout.known = true;
  return true;
}

// True when a refused line [b, e) of a file separated by commas (the one in
// force, or the line's own when none is yet) would have its coordinates
// with a decimal comma and another separator: a semicolon or a tab, the
// first of them, else blanks.
bool LooksLikeDecimalComma(const Layout& layout, const char* b, const char* e) {
  if ((layout.known ? layout.sep : DetectSeparator(b, e)) != ',') return false;
  const char other = SeparatorBesideCommas(b, e);
  Layout probe;
  probe.wantX = layout.wantX;
  probe.wantY = layout.wantY;
  if (!FindLayout(probe, b, e, other, true)) return false;
  Span fx, fy;
  return FindCoordinates(b, e, other, probe.x, probe.y, fx, fy) &&
         (Contains(fx, ',') || Contains(fy, ','));
}

// True when the first line [b, e) that is neither blank nor a comment is a
// header: the fields where its coordinates would stand are words (IsWord).
// Those are, with columns asked for, those columns; else the first two or
// the second and third (as LearnLayout takes them), or its one field.
bool IsHeader(const Layout& layout, const char* b, const char* e) {
  const char sep = DetectSeparator(b, e);
  if (layout.wantX >= 0) {
    Span fx, fy;
    return FindCoordinates(b, e, sep, layout.wantX, layout.wantY, fx, fy) && IsWord(fx) &&
           IsWord(fy);
  }
  Span f[3];
  const int n = SplitFields(b, e, sep, f, 3);
  if (n == 1) return IsWord(f[0]);
  const bool first = n >= 2 && IsWord(f[0]) && IsWord(f[1]);
  const bool second = n >= 3 && IsWord(f[1]) && IsWord(f[2]);
  return first || second;
}

// What the workers share: the transformation and how to write.
struct Job {
  PlaneTransform forward;
  InverseTransform inverse;
  bool useInverse = false;
  int decimals = 3;
  // Records (PointRecords.h) in place of text: the chunks' points go to
  // their records, and no text is written.
  bool records = false;
};

// A chunk of the file, whole lines, and what became of them. It is worked in
// parts: a part ends at the chunk's end, at a refused line, or at the first
// line for which the output buffer has no room left.
struct Chunk {
  std::unique_ptr<char[]> in;  // Sizes::chunk + kPad bytes
  std::size_t size = 0;
  std::uint64_t endOffset = 0;  // bytes of the file up to the chunk's end
  bool last = false;            // the end of the file follows
  bool tooLong = false;         // a full buffer without a line end

  std::unique_ptr<char[]> out;  // Sizes::out + kPad bytes
  std::size_t outSize = 0;
  std::size_t done = 0;  // the input before it is worked
  // The last part's lines, points and refused line.
  std::uint64_t lines = 0;
  std::uint64_t points = 0;
  LineFault fault = LineFault::None;
  std::uint64_t faultLine = 0;  // within the part, 1-based
  std::string faultText;
  int faultColumns = 0;    // TooFewColumns: the line's fields
  bool faultHint = false;  // the refused line looks written with a decimal comma

  // Job::records: the part's points, the first recordCount of `records`,
  // their line numbers within the part; the records beyond are kept for
  // their storage.
  std::vector<PointRecord> records;
  std::size_t recordCount = 0;
  // Job::records: the header line, whole, when the part held it.
  bool sawHeader = false;
  std::vector<std::string> header;
};

// Copies [b, e) to `out` and returns the end of the copy. The pieces of a
// line are mostly short: up to 16 bytes take one unaligned 16-byte move,
// which may read and write up to kPad bytes beyond them, as both buffers
// allow.
char* Copy(char* out, const char* b, const char* e) {
  const auto n = static_cast<std::size_t>(e - b);
  if (n <= 16)
    std::memcpy(out, b, 16);
  else
    std::memcpy(out, b, n);
  return out + n;
}

// The fault of a data line [b, e) whose coordinate fields are missing or not
// numbers: with columns asked for that lie beyond its fields, TooFewColumns
// with the number of its fields in the chunk.
LineFault FieldsFault(Chunk& c, const Layout& layout, const char* b, const char* e) {
  if (layout.wantX < 0) return LineFault::NotNumbers;
  const int need = std::max(layout.wantX, layout.wantY) + 1;
  std::vector<Span> fields(static_cast<std::size_t>(need));
  const char sep = layout.known ? layout.sep : DetectSeparator(b, e);
  const int have = SplitFields(b, e, sep, fields.data(), need);
  if (have >= need) return LineFault::NotNumbers;
  c.faultColumns = have;
  return LineFault::TooFewColumns;
}

// Every field of [b, e) split at `sep` as SplitFields splits, into `fields`
// (resized, its strings' storage reused).
void StoreFields(const char* b, const char* e, char sep, std::vector<std::string>& fields) {
  std::size_t n = 0;
  const auto store = [&](const char* fb, const char* fe) {
    if (n == fields.size()) fields.emplace_back();
    fields[n++].assign(fb, static_cast<std::size_t>(fe - fb));
  };
  const char* p = b;
  if (sep == 0) {
    for (;;) {
      while (p != e && IsBlank(*p)) ++p;
      if (p == e) break;
      const char* start = p;
      while (p != e && !IsBlank(*p)) ++p;
      store(start, p);
    }
  } else {
    for (;;) {
      const char* stop =
          static_cast<const char*>(std::memchr(p, sep, static_cast<std::size_t>(e - p)));
      const char* fe = stop != nullptr ? stop : e;
      const char* fb = p;
      while (fb != fe && IsBlank(*fb)) ++fb;
      const char* ft = fe;
      while (ft != fb && IsBlank(ft[-1])) --ft;
      store(fb, ft);
      if (stop == nullptr) break;
      p = stop + 1;
    }
  }
  fields.resize(n);
}

// A value written with the file's decimals: WriteFixed, with "," for the
// point when the file writes a decimal comma.
char* WriteValue(char* out, double value, const Job& job, const Layout& layout) {
  char* end = WriteFixed(out, value, job.decimals);
  if (layout.decimalComma && job.decimals > 0 && end[-job.decimals - 1] == '.')
    end[-job.decimals - 1] = ',';
  return end;
}

// One line: its content [b, e), without the line end, and its line end (if
// any) up to `next`. Writes it at `o`, passed through or with x and y
// replaced, and moves `o` past it; the caller leaves room for the line and
// two numbers in full.
LineFault ProcessLine(Chunk& c, char*& o, const char* b, const char* e, const char* next,
                      Layout& layout, const Job& job, bool fileStart) {
  // The content without a byte-order mark at the file's start.
  const char* cb = b;
  if (fileStart && e - cb >= 3 && std::memcmp(cb, "\xEF\xBB\xBF", 3) == 0) cb += 3;
  const char* first = cb;
  while (first != e && IsBlank(*first)) ++first;
  if (first == e || *first == '#') {
    if (!job.records) o = Copy(o, b, next);
    return LineFault::None;
  }

  if (!layout.known) {
    const bool firstLine = !layout.firstLineSeen;
    layout.firstLineSeen = true;
    if (!LearnLayout(layout, cb, e)) {
      if (!firstLine || !IsHeader(layout, cb, e)) return FieldsFault(c, layout, cb, e);
      if (job.records) {
        // Kept whole until the data's separator is known (HeaderFields).
        c.sawHeader = true;
        c.header.assign(1, std::string(cb, static_cast<std::size_t>(e - cb)));
      } else {
        o = Copy(o, b, next);
      }
      return LineFault::None;
    }
  }

  Span fx, fy;
  if (!FindCoordinates(cb, e, layout.sep, layout.x, layout.y, fx, fy))
    return FieldsFault(c, layout, cb, e);
  double x = 0.0, y = 0.0;
  if (!ParseNumber(fx, x, layout.decimalComma) || !ParseNumber(fy, y, layout.decimalComma))
    return LineFault::NotNumbers;

  double X = 0.0, Y = 0.0;
  if (job.useInverse) {
    const InverseStatus inverse = ApplyInverse(job.inverse, x, y, X, Y);
    if (inverse == InverseStatus::BeyondFold) return LineFault::BeyondFold;
    if (inverse == InverseStatus::BeyondHorizon) return LineFault::BeyondHorizon;
    if (inverse != InverseStatus::Found) return LineFault::NoInverse;
  } else if (const ForwardStatus forward = ForwardPoint(job.forward, x, y, X, Y);
             forward != ForwardStatus::Found) {
    return forward == ForwardStatus::BeyondHorizon ? LineFault::BeyondHorizon
                                                   : LineFault::NotFinite;
  }

  if (job.records) {
    if (c.recordCount == c.records.size()) c.records.emplace_back();
    PointRecord& rec = c.records[c.recordCount++];
    rec.line = c.lines;
    rec.x = x;
    rec.y = y;
    rec.X = X;
    rec.Y = Y;
    StoreFields(cb, e, layout.sep, rec.fields);
    const int id = IdColumn(layout);
    if (id >= 0)
      rec.id = rec.fields[static_cast<std::size_t>(id)];
    else
      rec.id.clear();
    ++c.points;
    return LineFault::None;
  }

  // The two fields in the order they stand on the line.
  const bool xFirst = fx.b < fy.b;
  const Span s1 = xFirst ? fx : fy;
  const Span s2 = xFirst ? fy : fx;
  o = Copy(o, b, s1.b);
  o = WriteValue(o, xFirst ? X : Y, job, layout);
  o = Copy(o, s1.e, s2.b);
  o = WriteValue(o, xFirst ? Y : X, job, layout);
  o = Copy(o, s2.e, next);
  ++c.points;
  return LineFault::None;
}

// The first `c` in [p, end), or end.
const char* Find(const char* p, const char* end, char c) {
  const void* at = std::memchr(p, c, static_cast<std::size_t>(end - p));
  return at != nullptr ? static_cast<const char*>(at) : end;
}

// Works one part of the chunk: its lines from input byte `from` on, until
// its end, a refused line, or a line that its output buffer has no room
// for. `done` is then where the part stopped. A line ends at CR LF, LF or a
// CR alone; a chunk never ends between the CR and the LF of a CR LF.
void ProcessChunk(Chunk& c, Layout& layout, const Job& job, const Sizes& sizes, bool fileStart,
                  std::size_t from) {
  c.lines = 0;
  c.points = 0;
  c.fault = LineFault::None;
  c.faultHint = false;
  c.recordCount = 0;
  c.sawHeader = false;
  // Records write no text: one part takes the whole chunk.
  if (!c.out && !job.records) c.out.reset(new char[sizes.out + kPad]);
  const char* const begin = c.in.get();
  const char* const end = begin + c.size;
  const char* p = begin + from;
  char* const outBegin = c.out.get();
  char* const outEnd = outBegin != nullptr ? outBegin + sizes.out : nullptr;
  char* o = outBegin;
  // The first CR at or after p, looked for again only once p has passed it:
  // in a file without CRs one search covers the chunk.
  const char* cr = Find(p, end, '\r');
  while (p != end) {
    if (cr < p) cr = Find(p, end, '\r');
    const char* e = std::min(Find(p, end, '\n'), cr);
    const char* next = e == end ? end : e + (*e == '\r' && e + 1 != end && e[1] == '\n' ? 2 : 1);
    const bool tooLong = c.tooLong || static_cast<std::size_t>(e - p) > sizes.maxLine;
    if (!tooLong && !job.records &&
        static_cast<std::size_t>(outEnd - o) <
            static_cast<std::size_t>(next - p) + 2 * kMaxFixedChars)
      break;
    ++c.lines;
    const LineFault fault =
        tooLong ? LineFault::TooLong
                : ProcessLine(c, o, p, e, next, layout, job, fileStart && p == begin);
    if (fault != LineFault::None) {
      c.fault = fault;
      c.faultLine = c.lines;
      c.faultText.assign(p, std::min(static_cast<std::size_t>(e - p), kShownLineBytes));
      c.faultHint = (fault == LineFault::NotNumbers || fault == LineFault::TooFewColumns) &&
                    LooksLikeDecimalComma(layout, p, e);
      break;
    }
    p = next;
  }
  c.outSize = static_cast<std::size_t>(o - outBegin);
  c.done = static_cast<std::size_t>(p - begin);
}

// Reads the file into chunks that end at a line end; the part of a line
// beyond a chunk's last line end begins the next chunk.
class Reader {
 public:
  Reader(std::FILE* in, const Sizes& sizes)
      : in_(in), chunk_(sizes.chunk), carry_(new char[sizes.chunk]) {}

  // False on a read error.
  bool Fill(Chunk& c) {
    if (!c.in) c.in.reset(new char[chunk_ + kPad]);
    char* const data = c.in.get();
    std::memcpy(data, carry_.get(), carrySize_);
    std::size_t size = carrySize_;
    carrySize_ = 0;
    while (size < chunk_ && !eof_) {
      const std::size_t got = std::fread(data + size, 1, chunk_ - size, in_);
      size += got;
      if (got == 0) {
        if (std::ferror(in_) != 0) return false;
        eof_ = true;
      }
    }
    std::memset(data + size, 0, kPad);
    c.tooLong = false;
    c.last = eof_;
    c.done = 0;
    if (!eof_) {
      // After the last whole line end: an LF, or a CR that is not the last
      // byte read, which may be the first half of a CR LF.
      std::size_t keep = size;
      while (keep != 0 && data[keep - 1] != '\n' && (data[keep - 1] != '\r' || keep == size))
        --keep;
      if (keep == 0) {
        c.tooLong = true;  // a line longer than the buffer
      } else {
        carrySize_ = size - keep;
        std::memcpy(carry_.get(), data + keep, carrySize_);
        size = keep;
      }
    }
    c.size = size;
    offset_ += size;
    c.endOffset = offset_;
    return true;
  }

 private:
  std::FILE* in_;
  std::size_t chunk_;
  std::unique_ptr<char[]> carry_;
  std::size_t carrySize_ = 0;
  bool eof_ = false;
  std::uint64_t offset_ = 0;
};

// Hands a regular output file's pages to the disk as they are written, every
// kWritebackBytes, without waiting for them (Linux's sync_file_range with
// SYNC_FILE_RANGE_WRITE alone): the disk works while the points are worked,
// and a final fsync waits for the last few MiB instead of the whole file. It
// promises nothing; only the fsync makes the file durable. On other systems,
// and for a pipe or a device, it does nothing.
class Writeback {
 public:
  static constexpr std::uint64_t kWritebackBytes = 2 << 20;

  explicit Writeback(std::FILE* out) : out_(out) {
#if defined(SYNC_FILE_RANGE_WRITE) && defined(S_ISREG)
    struct stat st {};
    regular_ = ::fstat(fileno(out), &st) == 0 && S_ISREG(st.st_mode);
#endif
  }

  // After `bytes` more were written to the stream; false when pushing them
  // out of its buffer failed.
  bool Written(std::size_t bytes) {
    written_ += bytes;
    if (!regular_ || written_ - handed_ < kWritebackBytes) return true;
    if (std::fflush(out_) != 0) return false;
#if defined(SYNC_FILE_RANGE_WRITE) && defined(S_ISREG)
    // The whole file's dirty pages (those already on their way are passed
    // over); an error only means that they go to the disk later.
    ::sync_file_range(fileno(out_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    handed_ = written_;
    return true;
  }

 private:
  std::FILE* out_;
  bool regular_ = false;
  std::uint64_t written_ = 0;  // bytes written by this stream
  std::uint64_t handed_ = 0;   // of them, handed to the disk
};

unsigned ThreadCount(unsigned asked) { return asked != 0 ? asked : DefaultThreads(); }

}  // namespace

unsigned DefaultThreads() {
  unsigned cpus = std::thread::hardware_concurrency();
#ifdef CPU_COUNT
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    cpus = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
  return std::clamp(cpus, 1u, kMaxThreads);
}

namespace {

// A header's fields: split at the data's separator when the header holds
// it (blanks when the data has none and the header none of its own), else
// at the header's own.
std::vector<std::string> HeaderFields(const std::string& line, char dataSep) {
  const char* b = line.data();
  const char* e = b + line.size();
  const char own = DetectSeparator(b, e);
  const bool holds = dataSep != 0 ? std::memchr(b, dataSep, line.size()) != nullptr : own == 0;
  std::vector<std::string> fields;
  StoreFields(b, e, holds ? dataSep : own, fields);
  return fields;
}

// TransformStream and TransformToRecords: text to `out`, or records to
// `sink` when it is not null.
Result Run(std::FILE* in, std::FILE* out, RecordSink* sink, const PlaneTransform& t,
           const Options& options, const StreamBuffers& buffers, const Progress& progress,
           std::uint64_t totalBytes) {
  const Job job{t, MakeInverse(t), options.inverse, std::clamp(options.decimals, 0, kMaxDecimals),
                sink != nullptr};
  const Sizes sizes(buffers);
  Layout layout;
  // One column for both is no layout at all; the commands refuse it first.
  if (options.xColumn > 0 && options.yColumn > 0 && options.xColumn != options.yColumn) {
    layout.wantX = options.xColumn - 1;
    layout.wantY = options.yColumn - 1;
  }
  Reader reader(in, sizes);
  Result r;

  // Records: the sink's Begin, once the layout is known or, for a file
  // without data lines, at its end.
  bool begun = false;
  std::string headerLine;
  bool haveHeader = false;
  auto begin = [&] {
    begun = true;
    RecordLayout l;
    if (layout.known) {
      l.xColumn = layout.x;
      l.yColumn = layout.y;
      l.idColumn = IdColumn(layout);
      l.separator = layout.sep != 0 ? layout.sep : ' ';
      l.decimalComma = layout.decimalComma;
    } else if (layout.wantX >= 0) {
      l.xColumn = layout.wantX;
      l.yColumn = layout.wantY;
      l.idColumn = layout.wantX != 0 && layout.wantY != 0 ? 0 : -1;
    }
    if (haveHeader) {
      const char sep =
          layout.known ? layout.sep
                       : DetectSeparator(headerLine.data(), headerLine.data() + headerLine.size());
      l.header = HeaderFields(headerLine, sep);
    }
    if (sink->Begin(l)) return true;
    r.outcome = Outcome::CannotWrite;
    return false;
  };

  // A chunk with a refused line: the run ends at that line.
  auto refuse = [&](const Chunk& c) {
    r.outcome = Outcome::BadLine;
    r.line = r.lines + c.faultLine;
    r.fault = c.fault;
    r.text = c.faultText;
    r.columns = c.faultColumns;
    r.decimalCommaHint = c.faultHint;
  };
  // Hands a part's records to the sink, their line numbers made the file's.
  auto hand = [&](Chunk& c) {
    if (c.sawHeader) {
      haveHeader = true;
      headerLine = c.header.front();
    }
    if (!begun && layout.known && !begin()) return false;
    if (c.recordCount == 0) return true;
    for (std::size_t i = 0; i < c.recordCount; ++i) c.records[i].line += r.lines;
    if (sink->Records(std::span<const PointRecord>(c.records.data(), c.recordCount))) return true;
    r.outcome = Outcome::CannotWrite;
    return false;
  };
  // Writes a worked chunk in file order, part by part: the parts after the
  // first, for which its output buffer had no room, are worked here with
  // `own`. Up to a refused line everything before it is written. False when
  // the run ends here.
  std::optional<Writeback> writeback;
  if (out != nullptr) writeback.emplace(out);
  auto write = [&](Chunk& c, Layout& own) {
    for (;;) {
      if (sink != nullptr) {
        if (!hand(c)) return false;
      } else if (c.outSize != 0 && (std::fwrite(c.out.get(), 1, c.outSize, out) != c.outSize ||
                                    !writeback->Written(c.outSize))) {
        r.outcome = Outcome::CannotWrite;
        return false;
      }
      const bool refused = c.fault != LineFault::None;
      if (refused) refuse(c);
      r.lines += c.lines;
      r.points += c.points;
      if (refused) return false;
      if (c.done == c.size) break;
      ProcessChunk(c, own, job, sizes, false, c.done);
    }
    if (progress && !progress(c.endOffset, totalBytes)) {
      r.outcome = Outcome::Cancelled;
      return false;
    }
    return true;
  };
  // The end of a run that reached the end of the file.
  auto finish = [&] {
    if (sink != nullptr && r.outcome == Outcome::Done && !begun) begin();
    return r;
  };

  // Until the layout is known (the first data line), line by line here.
  bool fileStart = true;
  bool last = false;
  {
    Chunk c;
    while (!layout.known && !last) {
      if (!reader.Fill(c)) {
        r.outcome = Outcome::CannotRead;
        return r;
      }
      ProcessChunk(c, layout, job, sizes, fileStart, 0);
      fileStart = false;
      last = c.last;
      if (!write(c, layout)) return r;
    }
  }
  if (last) return finish();

  // The rest: read here, worked by the threads, written here in file order.
  // The layout is known: the lines never change it.
  OrderedPipeline<Chunk> pipeline(ThreadCount(options.threads));
  const auto run = pipeline.Run(
      [&](Chunk& c) {
        if (last) return Produced::End;
        if (!reader.Fill(c)) return Produced::Failed;
        last = c.last;
        return Produced::Item;
      },
      [&](Chunk& c) {
        Layout own = layout;
        ProcessChunk(c, own, job, sizes, false, 0);
        return true;
      },
      [&](Chunk& c) {
        Layout own = layout;
        return write(c, own);
      });
  if (run.stop == PipelineStop::ProducerFailed) r.outcome = Outcome::CannotRead;
  return finish();
}

}  // namespace

Result TransformStream(std::FILE* in, std::FILE* out, const PlaneTransform& t,
                       const Options& options, const Progress& progress, std::uint64_t totalBytes) {
  return TransformStream(in, out, t, options, StreamBuffers{}, progress, totalBytes);
}

Result TransformStream(std::FILE* in, std::FILE* out, const PlaneTransform& t,
                       const Options& options, const StreamBuffers& buffers,
                       const Progress& progress, std::uint64_t totalBytes) {
  return Run(in, out, nullptr, t, options, buffers, progress, totalBytes);
}

Result TransformToRecords(std::FILE* in, const PlaneTransform& t, const Options& options,
                          RecordSink& sink, const Progress& progress, std::uint64_t totalBytes) {
  return TransformToRecords(in, t, options, sink, StreamBuffers{}, progress, totalBytes);
}

Result TransformToRecords(std::FILE* in, const PlaneTransform& t, const Options& options,
                          RecordSink& sink, const StreamBuffers& buffers, const Progress& progress,
                          std::uint64_t totalBytes) {
  return Run(in, nullptr, &sink, t, options, buffers, progress, totalBytes);
}

namespace {

// An output that exists: what the replacement keeps of it.
struct ExistingOutput {
  bool exists = false;
  bool regular = false;
#ifdef COORDCONV_POSIX
  struct stat st {};
#else
  std::filesystem::perms permissions = std::filesystem::perms::none;
#endif
};

ExistingOutput Examine(const std::filesystem::path& path) {
  ExistingOutput e;
#ifdef COORDCONV_POSIX
  e.exists = ::stat(path.c_str(), &e.st) == 0;
  e.regular = e.exists && S_ISREG(e.st.st_mode);
#else
  std::error_code ec;
  const std::filesystem::file_status s = std::filesystem::status(path, ec);
  e.exists = !ec && std::filesystem::exists(s);
  e.regular = e.exists && std::filesystem::is_regular_file(s);
  e.permissions = s.permissions();
#endif
  return e;
}

// Whether the user may write the existing file, as opening it for writing
// in place would find (root may write a read-only file).
bool MayWrite(const std::filesystem::path& path) {
#ifdef COORDCONV_POSIX
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#else
  (void)path;
  return true;
#endif
}

// The end of the chain of symbolic links that starts at `path` (`path`
// itself when it is no link), whether it exists or not; none for a chain of
// more than 40 links (a loop).
std::optional<std::filesystem::path> EndOfLinks(std::filesystem::path path) {
  namespace fs = std::filesystem;
  for (int link = 0; link < 40; ++link) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

#ifdef COORDCONV_POSIX
// The temporary files to remove when a signal ends the process: one slot for
// each TransformFile at work, holding its temporary file's path or null.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSignalCount = std::size(kEndingSignals);
constexpr std::size_t kTempSlots = 16;
static_assert(std::atomic<const char*>::is_always_lock_free);
std::atomic<const char*> gTemps[kTempSlots];
struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount];
std::mutex gGuardMutex;
int gGuards = 0;

// Removes the temporary files, then lets the signal do what it did before
// (end the process, as a rule): the earlier action is put back and the
// signal raised again, to be taken when this handler returns.
extern "C" void RemoveTempsOnSignal(int signal) {
  const int savedErrno = errno;
  for (std::atomic<const char*>& slot : gTemps)
    if (const char* path = slot.load()) ::unlink(path);
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (kEndingSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
  ::raise(signal);
  errno = savedErrno;
}

// Holds a temporary file's path where the signal handler finds it, from the
// file's creation until it is renamed or removed. The handler is installed
// while any guard lives, for the signals that are not ignored.
class TempGuard {
 public:
  explicit TempGuard(const std::string& path) {
    const std::lock_guard lock(gGuardMutex);
    if (gGuards++ == 0) Install();
    for (std::atomic<const char*>& slot : gTemps) {
      const char* empty = nullptr;
      if (slot.compare_exchange_strong(empty, path.c_str())) {
        slot_ = &slot;
        break;
      }
    }
  }
  TempGuard(const TempGuard&) = delete;
  TempGuard& operator=(const TempGuard&) = delete;
  ~TempGuard() { Release(); }

  // Once the file is renamed or removed.
  void Release() {
    const std::lock_guard lock(gGuardMutex);
    if (released_) return;
    released_ = true;
    if (slot_ != nullptr) slot_->store(nullptr);
    if (--gGuards == 0) Restore();
  }

 private:
  static void Install() {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      gInstalled[i] = false;
      struct sigaction current {};
      if (::sigaction(kEndingSignals[i], nullptr, &current) != 0) continue;
      if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTempsOnSignal;
      sigemptyset(&action.sa_mask);
      for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
      action.sa_flags = SA_RESTART;
      gInstalled[i] = ::sigaction(kEndingSignals[i], &action, &gPrevious[i]) == 0;
    }
  }
  static void Restore() {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      struct sigaction current {};
      if (gInstalled[i] && ::sigaction(kEndingSignals[i], nullptr, &current) == 0 &&
          (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == RemoveTempsOnSignal)
        ::sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
      gInstalled[i] = false;
    }
  }

  std::atomic<const char*>* slot_ = nullptr;
  bool released_ = false;
};
#else
class TempGuard {
 public:
  explicit TempGuard(const std::string&) {}
  void Release() {}
};
#endif

// Creates the temporary file `path` (none when it exists), with the owner
// (where the user may set it) and the permissions of the existing output.
std::FILE* CreateTemp(const std::string& path, const ExistingOutput& existing) {
#ifdef COORDCONV_POSIX
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        existing.exists ? S_IRUSR | S_IWUSR : 0666);
  if (fd < 0) return nullptr;
  if (existing.exists) {
    // Root keeps the owner; anyone keeps a group he belongs to. The mode
    // after the owner, whose change clears the set-user-ID bit.
    if (::fchown(fd, existing.st.st_uid, existing.st.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), existing.st.st_gid);
    (void)::fchmod(fd, existing.st.st_mode & 07777);
  }
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  return out;
#else
  std::FILE* out = std::fopen(path.c_str(), "wbx");
  if (out != nullptr && existing.exists) {
    std::error_code ec;
    std::filesystem::permissions(path, existing.permissions, ec);
  }
  return out;
#endif
}

}  // namespace

Result TransformFile(const std::filesystem::path& points, const std::filesystem::path& output,
                     const PlaneTransform& t, const Options& options, const Progress& progress) {
  namespace fs = std::filesystem;
  Result r;
  const bool fromStdin = points == "-";
  std::FILE* in = fromStdin ? stdin : std::fopen(points.c_str(), "rb");
  if (in == nullptr) {
    r.outcome = Outcome::CannotRead;
    return r;
  }
  auto closeIn = [&] {
    if (!fromStdin) std::fclose(in);
  };
  auto cannotWrite = [&] {
    closeIn();
    r.outcome = Outcome::CannotWrite;
    return r;
  };
  std::error_code ec;
  const std::uintmax_t size = fromStdin ? 0 : fs::file_size(points, ec);
  const std::uint64_t total = ec ? 0 : static_cast<std::uint64_t>(size);

  if (output.empty() || output == "/dev/stdout") {
    r = TransformStream(in, stdout, t, options, progress, total);
    closeIn();
    if (std::fflush(stdout) != 0 && r.outcome == Outcome::Done) r.outcome = Outcome::CannotWrite;
    return r;
  }

  // An output that is not a regular file (through links): a device or a
  // FIFO is written directly, a folder refused.
  const ExistingOutput named = Examine(output);
  if (named.exists && !named.regular) {
    std::error_code dir;
    if (fs::is_directory(output, dir)) return cannotWrite();
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) return cannotWrite();
    r = TransformStream(in, out, t, options, progress, total);
    closeIn();
    const bool flushed = std::fflush(out) == 0;
    const bool closed = std::fclose(out) == 0;
    if (!(flushed && closed) && r.outcome == Outcome::Done) r.outcome = Outcome::CannotWrite;
    return r;
  }

  // The file replaced: the end of a chain of links, not the link. One that
  // the user may not write is refused, as writing it in place would be.
  const std::optional<fs::path> target = EndOfLinks(output);
  if (!target) return cannotWrite();
  const ExistingOutput existing = Examine(*target);
  if (existing.exists && (!existing.regular || !MayWrite(*target))) return cannotWrite();

  std::string temp;
  std::FILE* out = nullptr;
  std::random_device random;
  for (int attempt = 0; attempt < 16 && out == nullptr; ++attempt) {
    char suffix[16];
    const auto end = std::to_chars(suffix, suffix + sizeof suffix, random() & 0xFFFFFF, 16).ptr;
    temp = target->string() + "." + std::string(suffix, end) + ".tmp";
    out = CreateTemp(temp, existing);
    if (out == nullptr && errno != EEXIST) break;
  }
  if (out == nullptr) return cannotWrite();
  TempGuard guard(temp);

  r = TransformStream(in, out, t, options, progress, total);
  closeIn();
  bool ok = r.outcome == Outcome::Done && std::fflush(out) == 0;
#ifdef COORDCONV_HAVE_FSYNC
  ok = ok && ::fsync(fileno(out)) == 0;
#endif
  ok = (std::fclose(out) == 0) && ok;
  if (ok) {
    fs::rename(temp, *target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(temp, ec);
    if (r.outcome == Outcome::Done) r.outcome = Outcome::CannotWrite;
  }
  guard.Release();
  return r;
}

}  // namespace coordconv::pointfile
