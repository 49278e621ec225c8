// DXF as a stream of groups: a code line and a value line each. The reader
// hands out whole records (a group of code 0 and every group up to the next
// one) and keeps the bytes of every line as they were, line endings
// included, so that a record written back unchanged is the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace coordconv::drawing {

// One group of a record: its code and where its lines lie in the record's
// bytes.
struct Group {
  int code = 0;
  std::uint32_t begin = 0;       // the code line
  std::uint32_t valueBegin = 0;  // the value line
  std::uint32_t valueEnd = 0;    // the value, without its line ending
  std::uint32_t end = 0;         // past the value line's ending
  // The value read as a number, once asked for: 0 not yet, 1 a number,
  // 2 not one.
  mutable std::uint8_t parsed = 0;
  mutable double number = 0.0;
};

// A record: the groups from one of code 0 up to the next, and their bytes.
// A record handed out by GroupReader::Next lends the reader's bytes until
// the reader's next record; a copy of it, or anything appended to it, has
// bytes of its own.
class Record {
 public:
  Record() = default;
  Record(const Record& other) { *this = other; }
  Record& operator=(const Record& other);
  Record(Record&& other) noexcept = default;
  Record& operator=(Record&& other) noexcept = default;
  ~Record() = default;

  void Clear() {
    lent_ = nullptr;
    lentSize_ = 0;
    bytes_.clear();
    groups_.clear();
  }
  std::size_t Size() const { return groups_.size(); }
  const Group& At(std::size_t i) const { return groups_[i]; }
  int Code(std::size_t i) const { return groups_[i].code; }
  // The value as written, with the spaces around it.
  std::string_view RawValue(std::size_t i) const {
    const Group& g = groups_[i];
    return std::string_view(Data() + g.valueBegin, g.valueEnd - g.valueBegin);
  }
  // The value without the spaces around it.
  std::string_view Value(std::size_t i) const;
  // The value read as a number; none when it is not one.
  std::optional<double> Number(std::size_t i) const;
  std::optional<long long> Integer(std::size_t i) const;
  // The record's type (the value of its group of code 0).
  std::string_view Type() const { return groups_.empty() ? std::string_view() : Value(0); }
  // The first group of `code` from `from` on; Size() when there is none.
  std::size_t Find(int code, std::size_t from = 0) const {
    const std::size_t n = groups_.size();
    for (std::size_t i = from; i < n; ++i)
      if (groups_[i].code == code) return i;
    return n;
  }
  // The end of an entity's own groups: its first of extended data (code
  // 1000 and above), or Size().
  std::size_t BodyEnd() const;
  // The bytes of groups [first, last).
  std::string_view Bytes(std::size_t first, std::size_t last) const;
  std::string_view AllBytes() const { return std::string_view(Data(), ByteSize()); }

  // Appends a group read from a file (its two lines as they were).
  void AppendRaw(int code, std::string_view codeLine, std::string_view valueLine);
  // Appends a new group, its lines ending as `lineEnd`.
  void Append(int code, std::string_view value, std::string_view lineEnd);
  // Appends group i of `other` as it was.
  void AppendFrom(const Record& other, std::size_t i);
  // Appends group i of `other` with a new value, its code line and line
  // ending as they were.
  void AppendReplaced(const Record& other, std::size_t i, std::string_view value);
  // Appends group i of `other` with the number `v`: as it was when it
  // already reads as `v`, else in the shortest form (FormatNumber).
  void AppendNumber(const Record& other, std::size_t i, double v);
  // The same for a group already read as `old`.
  void AppendNumber(const Record& other, std::size_t i, double v, double old);
  // The line ending of the record's first group ("\r\n" or "\n").
  std::string_view LineEnd() const;

 private:
  friend class GroupReader;
  const char* Data() const { return lent_ ? lent_ : bytes_.data(); }
  std::size_t ByteSize() const { return lent_ ? lentSize_ : bytes_.size(); }
  // Ends the last group's value line when it has no ending (the file's
  // last line), before another group is appended.
  void EndLastLine();
  // Lent bytes become the record's own before anything is appended.
  void Own() {
    if (!lent_) return;
    bytes_.assign(lent_, lentSize_);
    lent_ = nullptr;
    lentSize_ = 0;
  }

  const char* lent_ = nullptr;  // the reader's bytes, when lent
  std::size_t lentSize_ = 0;
  std::string bytes_;
  std::vector<Group> groups_;
};

// Why a file could not be read as a DXF drawing.
enum class ReadFault {
  CannotOpen,
  Binary,     // a binary DXF
  BadCode,    // a code line that is not a group code
  Truncated,  // a code line without its value line
  TooLong,    // a line longer than any DXF line can be
};

struct ReadFailure {
  ReadFault fault = ReadFault::CannotOpen;
  std::uint64_t line = 0;  // 1-based line of the file where it happened
};

// Reads the records of a DXF file one after another, in bounded memory: a
// buffer of 1 MB, grown only to hold a record longer than it.
class GroupReader {
 public:
  GroupReader() = default;
  GroupReader(const GroupReader&) = delete;
  GroupReader& operator=(const GroupReader&) = delete;
  ~GroupReader();

  bool Open(const std::string& path);
  // The next record into `record`, its bytes lent until the next call;
  // false at the end of the file or on a fault (Failed()). Whatever
  // precedes the first group of code 0 (there should be nothing) is a
  // record of its own with no group of code 0.
  bool Next(Record& record);
  const std::optional<ReadFailure>& Failed() const { return failure_; }
  // The bytes read so far and the file's size.
  std::uint64_t Done() const { return done_; }
  std::uint64_t Total() const { return total_; }

 private:
  // More of the file after the bytes still needed (from the current
  // record's first on), the buffer grown when they fill it; false at the
  // end of the file.
  bool Fill();
  // The next group: its code and where its lines lie in the buffer (the
  // code line from start_); false at the end of the file or on a fault.
  bool ReadGroup(int& code, std::size_t& valueBegin, std::size_t& end);
  void Fail(ReadFault fault) {
    if (!failure_) failure_ = ReadFailure{fault, lineNumber_};
  }

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  // The current record's first byte, the first unread byte, the end of
  // the bytes read.
  std::size_t record_ = 0, start_ = 0, filled_ = 0;
  bool eof_ = false;
  std::uint64_t lineNumber_ = 0;
  std::uint64_t done_ = 0, total_ = 0;
  std::optional<ReadFailure> failure_;
  // A group of code 0 read ahead at start_: it begins the next record.
  bool pending_ = false;
  std::size_t pendingValue_ = 0, pendingEnd_ = 0;  // from start_
};

// Writes bytes to a file through a buffer of its own.
class ByteWriter {
 public:
  ByteWriter() = default;
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;
  ~ByteWriter();
  // No file: the bytes are counted and dropped.
  bool Open(const std::string& path);
  // An anonymous temporary file, gone when it is closed or the program
  // ends, however it ends.
  bool OpenTemporary();
  void Write(std::string_view bytes);
  // The bytes written so far, and whether all of them reached the file.
  std::uint64_t Written() const { return written_; }
  bool Good() const { return file_ && !failed_; }
  // The bytes [from, to) written so far, written again into `out`.
  bool CopyTo(ByteWriter& out, std::uint64_t from, std::uint64_t to);
  // Flushes and closes; false when anything failed to be written.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  std::string buffer_;
  bool failed_ = false;
  std::uint64_t written_ = 0;
};

// A handle: hexadecimal, upper case, no leading zeros.
std::string FormatHandle(std::uint64_t h);
// A number in the shortest form that reads back as the same double.
std::string FormatNumber(double v);
// The same into `text`, which holds any; the number of characters.
std::size_t FormatNumberInto(double v, char (&text)[32]);
// A number read the way DXF writes them (no locale); none when the text is
// not one whole number.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace coordconv::drawing
