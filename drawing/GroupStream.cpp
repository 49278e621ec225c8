/*
 * Reads a DXF file as groups of two lines, a code and a value, gathers them into records that
 * begin at code 0, and writes bytes out through a buffer. The reader lends each record its bytes:
 * groups are offsets from the record's first byte, and the pointer aims into the read buffer,
 * which a later read may move or reallocate, so a lent record has to be used or copied before the
 * next one is asked for. The append methods build a new record group by group, copying source
 * bytes wherever a value is unchanged so that its formatting survives. Failures stick: a reader
 * that has failed yields no more records, and a writer reports a failed write when it is closed.
 */
#include "drawing/GroupStream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace coordconv::drawing {
namespace {

// The read buffer: grown past this only for a record longer than it, and
// no group (its two lines) longer than this.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::size_t kLongestGroup = kBufferSize;
constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The line without its ending.
std::string_view WithoutEnding(std::string_view line) {
  // The order matters: "ab\r\n" loses its '\n' first, which brings the '\r' to the end. At most
  // one of each goes, so spaces and further returns stay part of the value.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The first '\n' in [p, end), or none. DXF lines are short: eight bytes at
// a time (the lowest byte that equals '\n' found by the carry-free test
// for a zero byte), memchr for the rest of a long one.
const char* NextNewline(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    constexpr std::uint64_t kNewlines = kOnes * '\n';
    // At most 32 bytes go by words, and the check for eight remaining bytes keeps each load inside
    // the range.
    for (int k = 0; k < 4 && end - p >= 8; ++k, p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t x = word ^ kNewlines;
      // The XOR turns a newline byte into zero, and the subtraction then sets its high bit. A
      // borrow can falsely mark only bytes above a true zero, so the lowest mark is right.
      const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
      // On little-endian machines the lowest byte comes first in memory. A newline at byte 2 marks
      // bit 23, and 23 >> 3 gives 2.
      if (zero) return p + (std::countr_zero(zero) >> 3);
    }
  }
  return p < end ? static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))
                 : nullptr;
}

// A group code: digits with spaces around them and the line's ending; false
// for anything else.
bool ParseCode(std::string_view line, int& code) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  const char* digits = p;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
    digits = p;
  }
  // Nine digits at most, so the value cannot overflow an int. A tenth digit stays unread and makes
  // the end check below refuse the line.
  int v = 0;
  while (p < end && *p >= '0' && *p <= '9' && p - digits < 9) v = v * 10 + (*p++ - '0');
  if (p == digits) return false;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  if (p != end) return false;
  code = negative ? -v : v;
  return true;
}

}  // namespace

// A copy owns its bytes even when the source is lent, so it outlives the reader's next move of its
// buffer. The groups carry over unchanged because their offsets count from the record's first
// byte.
Record& Record::operator=(const Record& other) {
  if (this == &other) return *this;
  lent_ = nullptr;
  lentSize_ = 0;
  bytes_.assign(other.Data(), other.ByteSize());
  groups_ = other.groups_;
  return *this;
}

std::string_view Record::Value(std::size_t i) const { return Trimmed(RawValue(i)); }

// Parses on first use and keeps the outcome in the group: 0 is not tried yet, 1 a number, 2 not a
// number.
std::optional<double> Record::Number(std::size_t i) const {
  const Group& g = groups_[i];
  if (g.parsed == 0) {
    const std::optional<double> v = ParseNumber(Value(i));
    g.parsed = v ? 1 : 2;
    if (v) g.number = *v;
  }
  return g.parsed == 1 ? std::optional<double>(g.number) : std::nullopt;
}

// The whole trimmed value must be an integer: "12" gives 12, while "12.0", "+12", an empty value
// and one out of range give none.
std::optional<long long> Record::Integer(std::size_t i) const {
  const std::string_view v = Value(i);
  long long n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// Codes from 1000 up are DXF extended data, so the entity's own groups are those before this
// index; without extended data it is the group count.
std::size_t Record::BodyEnd() const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].code >= 1000) return i;
  return groups_.size();
}

// Groups lie back to back, so the range [first, last) is one unbroken view.
std::string_view Record::Bytes(std::size_t first, std::size_t last) const {
  if (first >= last) return {};
  const std::uint32_t b = groups_[first].begin;
  return std::string_view(Data() + b, groups_[last - 1].end - b);
}

void Record::EndLastLine() {
  // Only the file's last line can lack its ending; a group after it needs
  // one, or the two would run into one line.
  if (groups_.empty() || groups_.back().end != groups_.back().valueEnd) return;
  // LineEnd returns a view of a literal, not of bytes_, so the append cannot invalidate it.
  const std::string_view end = LineEnd();
  bytes_.append(end);
  groups_.back().end = static_cast<std::uint32_t>(bytes_.size());
}

void Record::AppendRaw(int code, std::string_view codeLine, std::string_view valueLine) {
  Own();
  EndLastLine();
  Group g;
  g.code = code;
  g.begin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(codeLine);
  g.valueBegin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(valueLine);
  g.end = static_cast<std::uint32_t>(bytes_.size());
  g.valueEnd = g.valueBegin + static_cast<std::uint32_t>(WithoutEnding(valueLine).size());
  groups_.push_back(g);
}

void Record::Append(int code, std::string_view value, std::string_view lineEnd) {
  Own();
  EndLastLine();
  Group g;
  g.code = code;
  g.begin = static_cast<std::uint32_t>(bytes_.size());
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code);
  (void)ec;
  const std::size_t width = static_cast<std::size_t>(end - digits);
  // Short codes are padded to three columns: 5 becomes "  5" and 70 becomes " 70", while 1000
  // stays as it is.
  if (width < 3) bytes_.append(3 - width, ' ');
  bytes_.append(digits, width);
  bytes_.append(lineEnd);
  g.valueBegin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(value);
  g.valueEnd = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(lineEnd);
  g.end = static_cast<std::uint32_t>(bytes_.size());
  groups_.push_back(g);
}

void Record::AppendFrom(const Record& other, std::size_t i) {
  Own();
  EndLastLine();
  const Group& o = other.groups_[i];
  Group g;
  g.code = o.code;
  g.begin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(other.Data() + o.begin, o.end - o.begin);
  // Offsets are moved to the new place: a group at 40 with its value at 45, copied to 100, has its
  // value at 105. The parsed number comes along, as the text is the same.
  g.valueBegin = g.begin + (o.valueBegin - o.begin);
  g.valueEnd = g.begin + (o.valueEnd - o.begin);
  g.end = static_cast<std::uint32_t>(bytes_.size());
  g.parsed = o.parsed;
  g.number = o.number;
  groups_.push_back(g);
}

// Keeps the source's code line and line ending and swaps only the value, including any spaces
// around it. The cached number is not carried over, since it belongs to the old text.
void Record::AppendReplaced(const Record& other, std::size_t i, std::string_view value) {
  Own();
  EndLastLine();
  const Group& o = other.groups_[i];
  const char* const from = other.Data();
  Group g;
  g.code = o.code;
  g.begin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(from + o.begin, o.valueBegin - o.begin);
  g.valueBegin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(value);
  g.valueEnd = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(from + o.valueEnd, o.end - o.valueEnd);
  // A last line without an ending gets none back.
  g.end = static_cast<std::uint32_t>(bytes_.size());
  groups_.push_back(g);
}

// A number that already equals v keeps its spelling, so "1.50" stays "1.50" for v = 1.5. A value
// that does not parse is replaced.
void Record::AppendNumber(const Record& other, std::size_t i, double v) {
  const std::optional<double> old = other.Number(i);
  if (old && *old == v) {
    AppendFrom(other, i);
    return;
  }
  char text[32];
  AppendReplaced(other, i, std::string_view(text, FormatNumberInto(v, text)));
}

// The caller vouches for `old`: it is not checked against the group, which is copied as it stands
// when the two are equal.
void Record::AppendNumber(const Record& other, std::size_t i, double v, double old) {
  if (old == v) {
    AppendFrom(other, i);
    return;
  }
  char text[32];
  AppendReplaced(other, i, std::string_view(text, FormatNumberInto(v, text)));
}

std::string_view Record::LineEnd() const {
  if (groups_.empty()) return "\r\n";
  const Group& g = groups_[0];
  const std::string_view codeLine(Data() + g.begin, g.valueBegin - g.begin);
  // The first code line decides for the whole record: a '\r' just before its last byte means
  // "\r\n".
  return codeLine.size() >= 2 && codeLine[codeLine.size() - 2] == '\r' ? "\r\n" : "\n";
}

GroupReader::~GroupReader() {
  if (file_) std::fclose(file_);
}

bool GroupReader::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    Fail(ReadFault::CannotOpen);
    return false;
  }
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long size = std::ftell(file_);
    total_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    std::fseek(file_, 0, SEEK_SET);
  }
  buffer_.resize(kBufferSize);
  Fill();
  static constexpr char kBinary[] = "AutoCAD Binary DXF";
  // The length check comes first, so a file shorter than the signature is read as text; the - 1
  // leaves out the literal's terminating zero.
  if (filled_ >= sizeof kBinary - 1 &&
      std::memcmp(buffer_.data(), kBinary, sizeof kBinary - 1) == 0) {
    Fail(ReadFault::Binary);
    return false;
  }
  return true;
}

// Makes room and reads more. It keeps the bytes from record_ on, because the groups gathered so
// far count from there, but pointers into the buffer must be taken afresh afterwards.
bool GroupReader::Fill() {
  if (eof_) return false;
  if (record_ > 0) {
    // What came before the current record is no longer needed.
    std::memmove(buffer_.data(), buffer_.data() + record_, filled_ - record_);
    // All three positions shift together: with record_ 700, start_ 900 and filled_ 1000 they
    // become 0, 200 and 300.
    filled_ -= record_;
    start_ -= record_;
    record_ = 0;
  }
  // A record longer than the buffer: a larger one.
  if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  // The resize above guarantees room here. A full buffer would otherwise request zero bytes and be
  // mistaken for the end of the file.
  const std::size_t n = std::fread(buffer_.data() + filled_, 1, buffer_.size() - filled_, file_);
  if (n == 0) eof_ = true;
  filled_ += n;
  return n > 0;
}

// Finds the group at start_ and counts its lines and bytes, but leaves start_ for the caller to
// advance. That lets Next read a group and leave it for the following record.
bool GroupReader::ReadGroup(int& code, std::size_t& valueBegin, std::size_t& end) {
  // The first group takes the long way, where a byte order mark is removed.
  if (lineNumber_ > 0) {
    // A code line as DXF writes it (spaces, digits, its ending), read as
    // its end is found; anything else the long way below.
    const char* const base = buffer_.data();
    const char* const last = base + filled_;
    const char* p = base + start_;
    while (p < last && *p == ' ') ++p;
    const char* const digits = p;
    int v = 0;
    while (p < last && p - digits < 9 && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    const bool some = p > digits;
    if (p < last && *p == '\r') ++p;
    if (some && p < last && *p == '\n') {
      const char* const second = NextNewline(p + 1, last);
      // The last value may lack its newline, but only at the end of the file and with at least one
      // byte. A group that is too long also falls through, so that the loop below reports it.
      if ((second || (eof_ && p + 1 < last)) &&
          (second ? second + 1 : last) - (base + start_) <= std::ptrdiff_t{kLongestGroup}) {
        code = v;
        valueBegin = static_cast<std::size_t>(p - base) + 1;
        end = second ? static_cast<std::size_t>(second - base) + 1 : filled_;
        lineNumber_ += 2;
        done_ += end - start_;
        return true;
      }
    }
  }
  // Both lines in the buffer at once. The scan starts again after a fill,
  // which moves the bytes: once a buffer at most.
  for (;;) {
    const char* const base = buffer_.data();
    const char* const last = base + filled_;
    const char* const first = NextNewline(base + start_, last);
    const char* const second = first ? NextNewline(first + 1, last) : nullptr;
    if (second || (eof_ && first && first + 1 < last)) {
      valueBegin = static_cast<std::size_t>(first - base) + 1;
      end = second ? static_cast<std::size_t>(second - base) + 1 : filled_;
      break;
    }
    // No group is longer than kLongestGroup, whatever the buffer holds.
    if (filled_ - start_ >= kLongestGroup) {
      Fail(ReadFault::TooLong);
      return false;
    }
    if (eof_) {
      // A code line without its value line.
      if (filled_ > start_) {
        // Counts the lone code line, so that the line number stands on it.
        ++lineNumber_;
        Fail(ReadFault::Truncated);
      }
      start_ = filled_;
      return false;
    }
    Fill();
  }
  // Needed besides the check in the loop: a buffer grown for a long record can hold a complete
  // group that exceeds the limit.
  if (end - start_ > kLongestGroup) {
    Fail(ReadFault::TooLong);
    return false;
  }
  std::string_view digits(buffer_.data() + start_, valueBegin - start_);
  done_ += end - start_;
  lineNumber_ += 2;
  if (lineNumber_ == 2) {
    digits = Trimmed(digits);
    if (digits.substr(0, 3) == "\xEF\xBB\xBF") digits.remove_prefix(3);
  }
  if (!ParseCode(digits, code)) {
    --lineNumber_;
    Fail(ReadFault::BadCode);
    return false;
  }
  return true;
}

// A record runs up to the next group with code 0. That group has to be read to find the end, so it
// is held as pending and opens the record of the following call.
bool GroupReader::Next(Record& record) {
  record.Clear();
  if (failure_) return false;
  // The record's bytes stay where they are read; the groups are counted
  // from its first byte.
  record_ = start_;
  std::vector<Group>& groups = record.groups_;
  const auto add = [&](int code, std::size_t valueBegin, std::size_t end) {
    Group g;
    g.code = code;
    g.begin = static_cast<std::uint32_t>(start_ - record_);
    g.valueBegin = static_cast<std::uint32_t>(valueBegin - record_);
    std::size_t valueEnd = end;
    // Both checks against valueBegin keep an empty value from reaching back into the code line.
    if (valueEnd > valueBegin && buffer_[valueEnd - 1] == '\n') --valueEnd;
    if (valueEnd > valueBegin && buffer_[valueEnd - 1] == '\r') --valueEnd;
    g.valueEnd = static_cast<std::uint32_t>(valueEnd - record_);
    g.end = static_cast<std::uint32_t>(end - record_);
    groups.push_back(g);
    start_ = end;
  };
  if (pending_) {
    // The pending group was already counted when it was read and its bytes still lie at start_, so
    // only its offsets are added.
    add(0, start_ + pendingValue_, start_ + pendingEnd_);
    pending_ = false;
  }
  int code = 0;
  std::size_t valueBegin = 0, end = 0;
  while (ReadGroup(code, valueBegin, end)) {
    if (code == 0 && !groups.empty()) {
      // The first group of the next record: read, left where it is.
      pending_ = true;
      pendingValue_ = valueBegin - start_;
      pendingEnd_ = end - start_;
      break;
    }
    add(code, valueBegin, end);
  }
  // A failure drops the whole record, including the groups already gathered.
  if (failure_) {
    groups.clear();
    return false;
  }
  if (groups.empty()) return false;
  // Set only now, after the last possible Fill, which could have moved the bytes. The length stops
  // at start_ and so leaves out the pending group.
  record.lent_ = buffer_.data() + record_;
  record.lentSize_ = start_ - record_;
  return true;
}

// Does not write what is still in buffer_; Close does that and reports the result, so it has to
// come first.
ByteWriter::~ByteWriter() {
  if (file_) std::fclose(file_);
}

bool ByteWriter::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  buffer_.reserve(kWriteBuffer);
  return file_ != nullptr;
}

bool ByteWriter::OpenTemporary() {
  // A tmpfile stream can be read as well as written, which CopyTo needs; the "wb" stream of Open
  // is write-only.
  file_ = std::tmpfile();
  buffer_.reserve(kWriteBuffer);
  return file_ != nullptr;
}

// Appends the bytes [from, to) of this file to `out`. The buffer is written out first so that the
// range includes recent writes; a write failure of `out` shows in its own Close.
bool ByteWriter::CopyTo(ByteWriter& out, std::uint64_t from, std::uint64_t to) {
  if (!file_ || failed_) return false;
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    failed_ = true;
  buffer_.clear();
  if (failed_ || std::fflush(file_) != 0 || to < from ||
      std::fseek(file_, static_cast<long>(from), SEEK_SET) != 0)
    return false;
  std::vector<char> chunk(kWriteBuffer);
  for (std::uint64_t left = to - from; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    if (std::fread(chunk.data(), 1, n, file_) != n) return false;
    out.Write(std::string_view(chunk.data(), n));
    left -= n;
  }
  // Back to the end, so that later writes append; a stream also needs repositioning between a read
  // and a write.
  return std::fseek(file_, 0, SEEK_END) == 0;
}

void ByteWriter::Write(std::string_view bytes) {
  // Counted even without an open file, so a writer that was not opened still measures the output.
  written_ += bytes.size();
  if (!file_) return;
  if (buffer_.size() + bytes.size() > kWriteBuffer) {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      failed_ = true;
    buffer_.clear();
    // A block larger than the buffer goes straight to the file, in order, because the buffer was
    // emptied just before.
    if (bytes.size() > kWriteBuffer) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
      return;
    }
  }
  buffer_.append(bytes);
}

// May be called again: without a file it only repeats the verdict. fclose is checked too, since
// the last bytes may fail there.
bool ByteWriter::Close() {
  if (!file_) return !failed_;
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    failed_ = true;
  buffer_.clear();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

std::string FormatHandle(std::uint64_t h) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  // Digits come lowest first and are put in front: 0x1A3 grows as "3", "A3", "1A3". The loop runs
  // at least once, so zero gives "0".
  do {
    s.insert(s.begin(), kDigits[h & 15]);
    h >>= 4;
  } while (h);
  return s;
}

// Writes the shortest text that reads back as v and returns its length; no terminating zero is
// added.
std::size_t FormatNumberInto(double v, char (&text)[32]) {
  if (v == 0.0) v = 0.0;  // no "-0"
  // Room for ".0" after the longest (24 characters).
  const auto [end, ec] = std::to_chars(text, text + sizeof text - 2, v);
  (void)ec;
  std::size_t n = static_cast<std::size_t>(end - text);
  // Integers keep a decimal point, as DXF writes its reals.
  bool integer = std::isfinite(v);
  // "5" becomes "5.0", while "0.25" and "1e+30" stay as they are, as do infinities and NaN.
  for (std::size_t k = 0; k < n && integer; ++k) integer = text[k] != '.' && text[k] != 'e';
  if (integer) {
    text[n++] = '.';
    text[n++] = '0';
  }
  return n;
}

std::string FormatNumber(double v) {
  char text[32];
  return std::string(text, FormatNumberInto(v, text));
}

std::optional<double> ParseNumber(std::string_view text) {
  text = Trimmed(text);
  // from_chars takes no leading '+', so "+1.5" needs it removed.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Leftover text refuses the whole value: "1.5x" gives none, not 1.5.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

}  // namespace coordconv::drawing
