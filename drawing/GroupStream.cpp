#include "drawing/GroupStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace coordconv::drawing {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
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
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The first '\n' in [p, end), or none. DXF lines are short: a byte at a
// time first, memchr for the rest of a long one.
const char* NextNewline(const char* p, const char* end) {
  const char* const shortEnd = end - p > 16 ? p + 16 : end;
  for (; p < shortEnd; ++p)
    if (*p == '\n') return p;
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
  int v = 0;
  while (p < end && *p >= '0' && *p <= '9' && p - digits < 9) v = v * 10 + (*p++ - '0');
  if (p == digits) return false;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  if (p != end) return false;
  code = negative ? -v : v;
  return true;
}

}  // namespace

std::string_view Record::RawValue(std::size_t i) const {
  const Group& g = groups_[i];
  return std::string_view(bytes_).substr(g.valueBegin, g.valueEnd - g.valueBegin);
}

std::string_view Record::Value(std::size_t i) const { return Trimmed(RawValue(i)); }

std::optional<double> Record::Number(std::size_t i) const { return ParseNumber(Value(i)); }

std::optional<long long> Record::Integer(std::size_t i) const {
  const std::string_view v = Value(i);
  long long n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

std::size_t Record::Find(int code, std::size_t from) const {
  for (std::size_t i = from; i < groups_.size(); ++i)
    if (groups_[i].code == code) return i;
  return groups_.size();
}

std::size_t Record::BodyEnd() const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].code >= 1000) return i;
  return groups_.size();
}

std::string_view Record::Bytes(std::size_t first, std::size_t last) const {
  if (first >= last) return {};
  const std::uint32_t b = groups_[first].begin;
  return std::string_view(bytes_).substr(b, groups_[last - 1].end - b);
}

void Record::AppendRaw(int code, std::string_view codeLine, std::string_view valueLine) {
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
  Group g;
  g.code = code;
  g.begin = static_cast<std::uint32_t>(bytes_.size());
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code);
  (void)ec;
  const std::size_t width = static_cast<std::size_t>(end - digits);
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
  const Group& o = other.groups_[i];
  Group g;
  g.code = o.code;
  g.begin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(other.bytes_, o.begin, o.end - o.begin);
  g.valueBegin = g.begin + (o.valueBegin - o.begin);
  g.valueEnd = g.begin + (o.valueEnd - o.begin);
  g.end = static_cast<std::uint32_t>(bytes_.size());
  groups_.push_back(g);
}

void Record::AppendReplaced(const Record& other, std::size_t i, std::string_view value) {
  const Group& o = other.groups_[i];
  Group g;
  g.code = o.code;
  g.begin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(other.bytes_, o.begin, o.valueBegin - o.begin);
  g.valueBegin = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(value);
  g.valueEnd = static_cast<std::uint32_t>(bytes_.size());
  bytes_.append(other.bytes_, o.valueEnd, o.end - o.valueEnd);
  // A last line without an ending gets none back.
  g.end = static_cast<std::uint32_t>(bytes_.size());
  groups_.push_back(g);
}

void Record::AppendNumber(const Record& other, std::size_t i, double v) {
  const std::optional<double> old = other.Number(i);
  if (old && *old == v) {
    AppendFrom(other, i);
    return;
  }
  AppendReplaced(other, i, FormatNumber(v));
}

void Record::AppendNumber(const Record& other, std::size_t i, double v, double old) {
  if (old == v)
    AppendFrom(other, i);
  else
    AppendReplaced(other, i, FormatNumber(v));
}

std::string_view Record::LineEnd() const {
  if (groups_.empty()) return "\r\n";
  const Group& g = groups_[0];
  const std::string_view codeLine =
      std::string_view(bytes_).substr(g.begin, g.valueBegin - g.begin);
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
  if (filled_ >= sizeof kBinary - 1 &&
      std::memcmp(buffer_.data(), kBinary, sizeof kBinary - 1) == 0) {
    Fail(ReadFault::Binary);
    return false;
  }
  return true;
}

bool GroupReader::Fill() {
  if (eof_) return false;
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
    filled_ -= start_;
    start_ = 0;
  }
  if (filled_ == buffer_.size()) return false;
  const std::size_t n = std::fread(buffer_.data() + filled_, 1, buffer_.size() - filled_, file_);
  if (n == 0) eof_ = true;
  filled_ += n;
  return n > 0;
}

bool GroupReader::ReadGroup(int& code, std::string_view& codeLine, std::string_view& valueLine) {
  // Both lines in the buffer at once, so that neither moves while the
  // other is read.
  std::size_t searched = start_;
  const char* first = nullptr;
  for (;;) {
    const char* base = buffer_.data();
    if (!first) {
      first = NextNewline(base + searched, base + filled_);
      if (first) searched = static_cast<std::size_t>(first - base) + 1;
    }
    const char* second = first ? NextNewline(base + searched, base + filled_) : nullptr;
    if (second || (eof_ && first && searched < filled_)) {
      const std::size_t a = static_cast<std::size_t>(first - base) + 1;
      const std::size_t b = second ? static_cast<std::size_t>(second - base) + 1 : filled_;
      codeLine = std::string_view(base + start_, a - start_);
      valueLine = std::string_view(base + a, b - a);
      done_ += b - start_;
      start_ = b;
      lineNumber_ += 2;
      break;
    }
    if (eof_) {
      // A code line without its value line.
      if (filled_ > start_) {
        ++lineNumber_;
        Fail(ReadFault::Truncated);
      }
      start_ = filled_;
      return false;
    }
    const std::size_t before = start_;
    const bool more = Fill();
    if (!more && !eof_) {
      Fail(ReadFault::TooLong);
      return false;
    }
    // Fill moved the unread bytes to the front.
    const std::size_t moved = before - start_;
    if (first) first -= moved;
    searched -= moved;
  }
  std::string_view digits = codeLine;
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

bool GroupReader::Next(Record& record) {
  record.Clear();
  if (failure_) return false;
  if (pending_) {
    record.AppendRaw(0, pendingCode_, pendingValue_);
    pending_ = false;
  }
  int code = 0;
  std::string_view codeLine, valueLine;
  while (ReadGroup(code, codeLine, valueLine)) {
    if (code == 0 && record.Size() > 0) {
      pendingCode_.assign(codeLine);
      pendingValue_.assign(valueLine);
      pending_ = true;
      return true;
    }
    record.AppendRaw(code, codeLine, valueLine);
  }
  if (failure_) return false;
  return record.Size() > 0;
}

ByteWriter::~ByteWriter() {
  if (file_) std::fclose(file_);
}

bool ByteWriter::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  buffer_.reserve(kWriteBuffer);
  return file_ != nullptr;
}

bool ByteWriter::OpenTemporary() {
  file_ = std::tmpfile();
  buffer_.reserve(kWriteBuffer);
  return file_ != nullptr;
}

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
  return std::fseek(file_, 0, SEEK_END) == 0;
}

void ByteWriter::Write(std::string_view bytes) {
  written_ += bytes.size();
  if (!file_) return;
  if (buffer_.size() + bytes.size() > kWriteBuffer) {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      failed_ = true;
    buffer_.clear();
    if (bytes.size() > kWriteBuffer) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
      return;
    }
  }
  buffer_.append(bytes);
}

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
  do {
    s.insert(s.begin(), kDigits[h & 15]);
    h >>= 4;
  } while (h);
  return s;
}

std::string FormatNumber(double v) {
  if (v == 0.0) v = 0.0;  // no "-0"
  char digits[32];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  (void)ec;
  std::string text(digits, end);
  // Integers keep a decimal point, as DXF writes its reals.
  if (text.find_first_of(".e") == std::string::npos && std::isfinite(v)) text += ".0";
  return text;
}

std::optional<double> ParseNumber(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

}  // namespace coordconv::drawing
