/*
 * Builds an R2000 DXF text in one memory buffer and hands it to the file piece by piece. Open
 * writes the header and the fixed tables and leaves the ENTITIES section open, Add appends the
 * records of one point, and Commit closes the section and finishes the file, so they run in that
 * order. The handle counter next_ runs through all of it: each record takes the next number, and
 * the header's $HANDSEED must end up above them all. A failed write sets failed_, which stays set
 * and makes the later calls return false.
 */
#include "drawing/PointDrawing.h"

#include <charconv>
#include <filesystem>

namespace coordconv::drawing {
namespace {

// Add empties the buffer once it holds 2^20 bytes, so memory stays near one mebibyte plus the
// records of a single point.
constexpr std::size_t kFlushAt = std::size_t{1} << 20;
// $HANDSEED is written at this width and filled in at the end.
constexpr int kSeedWidth = 16;
// The seed of a drawing written into a FIFO or a device, which cannot go
// back to write the true one.
constexpr std::uint64_t kStreamSeed = std::uint64_t{1} << 32;

// The handles of the drawing's own tables and blocks.
constexpr std::string_view kTablesAndBlocks =
    "  0\r\nSECTION\r\n  2\r\nTABLES\r\n"
    "  0\r\nTABLE\r\n  2\r\nLTYPE\r\n  5\r\n5\r\n100\r\nAcDbSymbolTable\r\n 70\r\n1\r\n"
    "  0\r\nLTYPE\r\n  5\r\n14\r\n330\r\n5\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
    "AcDbLinetypeTableRecord\r\n  2\r\nCONTINUOUS\r\n 70\r\n0\r\n  3\r\nSolid line\r\n"
    " 72\r\n65\r\n 73\r\n0\r\n 40\r\n0.0\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nLAYER\r\n  5\r\n2\r\n100\r\nAcDbSymbolTable\r\n 70\r\n2\r\n"
    "  0\r\nLAYER\r\n  5\r\n10\r\n330\r\n2\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
    "AcDbLayerTableRecord\r\n  2\r\n0\r\n 70\r\n0\r\n 62\r\n7\r\n  6\r\nCONTINUOUS\r\n"
    "  0\r\nLAYER\r\n  5\r\n11\r\n330\r\n2\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
    "AcDbLayerTableRecord\r\n  2\r\nPOINTS\r\n 70\r\n0\r\n 62\r\n7\r\n  6\r\nCONTINUOUS\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nSTYLE\r\n  5\r\n3\r\n100\r\nAcDbSymbolTable\r\n 70\r\n1\r\n"
    "  0\r\nSTYLE\r\n  5\r\n12\r\n330\r\n3\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
    "AcDbTextStyleTableRecord\r\n  2\r\nSTANDARD\r\n 70\r\n0\r\n 40\r\n0.0\r\n 41\r\n1.0\r\n"
    " 50\r\n0.0\r\n 71\r\n0\r\n 42\r\n1.0\r\n  3\r\ntxt\r\n  4\r\n\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nAPPID\r\n  5\r\n4\r\n100\r\nAcDbSymbolTable\r\n 70\r\n1\r\n"
    "  0\r\nAPPID\r\n  5\r\n13\r\n330\r\n4\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
    "AcDbRegAppTableRecord\r\n  2\r\nACAD\r\n 70\r\n0\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nBLOCK_RECORD\r\n  5\r\n6\r\n100\r\nAcDbSymbolTable\r\n 70\r\n2\r\n"
    "  0\r\nBLOCK_RECORD\r\n  5\r\n1F\r\n330\r\n6\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
    "AcDbBlockTableRecord\r\n  2\r\n*Model_Space\r\n"
    "  0\r\nBLOCK_RECORD\r\n  5\r\n1B\r\n330\r\n6\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
    "AcDbBlockTableRecord\r\n  2\r\n*Paper_Space\r\n"
    "  0\r\nENDTAB\r\n"
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n"
    "  0\r\nBLOCK\r\n  5\r\n20\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\n"
    "AcDbBlockBegin\r\n  2\r\n*Model_Space\r\n 70\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"
    " 30\r\n0.0\r\n  3\r\n*Model_Space\r\n  1\r\n\r\n"
    "  0\r\nENDBLK\r\n  5\r\n21\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\n"
    "AcDbBlockEnd\r\n"
    "  0\r\nBLOCK\r\n  5\r\n1C\r\n330\r\n1B\r\n100\r\nAcDbEntity\r\n 67\r\n1\r\n  8\r\n0\r\n"
    "100\r\nAcDbBlockBegin\r\n  2\r\n*Paper_Space\r\n 70\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"
    " 30\r\n0.0\r\n  3\r\n*Paper_Space\r\n  1\r\n\r\n"
    "  0\r\nENDBLK\r\n  5\r\n1D\r\n330\r\n1B\r\n100\r\nAcDbEntity\r\n 67\r\n1\r\n  8\r\n0\r\n"
    "100\r\nAcDbBlockEnd\r\n"
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";

// Starts by ending the ENTITIES section that kTablesAndBlocks leaves open, so the two texts must
// change together. The handle C, like those in the tables (the largest is 21), lies below 0x100,
// where next_ starts, so it cannot meet a point's handle.
constexpr std::string_view kObjects =
    "  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nOBJECTS\r\n"
    "  0\r\nDICTIONARY\r\n  5\r\nC\r\n330\r\n0\r\n100\r\nAcDbDictionary\r\n281\r\n1\r\n"
    "  0\r\nENDSEC\r\n"
    "  0\r\nEOF\r\n";

// Upper-case hexadecimal without a prefix, zeros in front up to `width`: 256 gives 100, and at
// width 16 it gives 0000000000000100. A number longer than `width` is not cut. 64 bits need at
// most 16 digits, so the conversion cannot run out of room.
std::string Hex(std::uint64_t h, int width = 0) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, h, 16);
  (void)ec;
  std::string s(digits, end);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

// Commit sets file_ to null, so this acts only on a drawing left unfinished. For a FIFO or a
// device part_ is the target itself, which must not be removed.
PointDrawingWriter::~PointDrawingWriter() {
  if (file_) {
    std::fclose(file_);
    if (!stream_) std::remove(part_.c_str());
  }
}

// One group is two lines, the code right-aligned in three columns and then the value: 5 becomes
// two blanks and 5, 330 stays as it is. The value goes in unchanged, so it must be a single line,
// or the pairing of the lines after it shifts.
void PointDrawingWriter::Group(int code, std::string_view value) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code);
  (void)ec;
  const std::size_t width = static_cast<std::size_t>(end - digits);
  if (width < 3) buffer_.append(3 - width, ' ');
  buffer_.append(digits, width);
  buffer_.append("\r\n");
  buffer_.append(value);
  buffer_.append("\r\n");
}

// The buffer is cleared after a failure too, so it cannot grow while the caller goes on. Success
// means only that the C library took the bytes; what it still holds is checked by fclose in
// Commit.
bool PointDrawingWriter::Flush() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    failed_ = true;
  buffer_.clear();
  return !failed_;
}

// next_ is the first handle not yet given, which is the value that the seed needs at the end.
std::string PointDrawingWriter::NextHandle() { return Hex(next_++); }

bool PointDrawingWriter::Open(const std::string& path) {
  path_ = path;
  std::error_code ec;
  // A path that does not exist or cannot be queried is treated as an ordinary file.
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  stream_ = !ec && (std::filesystem::is_fifo(st) || std::filesystem::is_character_file(st) ||
                    std::filesystem::is_block_file(st));
  part_ = stream_ ? path : path + ".part";
  // Binary mode keeps the line ends as written and makes the position taken below a plain byte
  // offset.
  file_ = std::fopen(part_.c_str(), "wb");
  if (!file_) return false;
  Put("  0\r\nSECTION\r\n  2\r\nHEADER\r\n");
  Group(9, "$ACADVER");
  Group(1, "AC1015");
  Group(9, "$DWGCODEPAGE");
  Group(3, "ANSI_1253");
  Group(9, "$HANDSEED");
  Put("  5\r\n");
  // The text so far must leave buffer_ before ftell, which knows nothing of bytes still waiting
  // there. For a FIFO the position is of no use, and Commit does not seek in one.
  if (!Flush()) return false;
  seedAt_ = std::ftell(file_);
  // The zeros hold the place of the seed: Commit writes exactly kSeedWidth digits over them, so
  // nothing after them moves.
  Put(stream_ ? Hex(kStreamSeed, kSeedWidth) : std::string(kSeedWidth, '0'));
  Put("\r\n  0\r\nENDSEC\r\n");
  Put(kTablesAndBlocks);
  return Flush();
}

// True means that the point is queued, and a write error may show only at a later Add or at
// Commit. A labelled point takes two handles, the first one 100 for its POINT and 101 for its
// TEXT; without a label it takes one.
bool PointDrawingWriter::Add(std::string_view label, std::string_view X, std::string_view Y) {
  if (failed_) return false;
  Group(0, "POINT");
  Group(5, NextHandle());
  // The owner is the block record of *Model_Space, which has the handle 1F in kTablesAndBlocks.
  Group(330, "1F");
  Group(100, "AcDbEntity");
  Group(8, "POINTS");
  Group(100, "AcDbPoint");
  Group(10, X);
  Group(20, Y);
  Group(30, "0.0");
  if (!label.empty()) {
    Group(0, "TEXT");
    Group(5, NextHandle());
    Group(330, "1F");
    Group(100, "AcDbEntity");
    Group(8, "POINTS");
    Group(100, "AcDbText");
    Group(10, X);
    Group(20, Y);
    Group(30, "0.0");
    Group(40, "1.0");
    Group(1, label);
    Group(100, "AcDbText");
  }
  if (buffer_.size() >= kFlushAt) return Flush();
  return true;
}

// Works once: without an open file, or after an earlier Commit, it returns false.
bool PointDrawingWriter::Commit() {
  if (!file_) return false;
  Put(kObjects);
  bool ok = Flush();
  if (stream_) {
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    // The seed already sent holds only while the handles given stay below it.
    return ok && !failed_ && next_ < kStreamSeed;
  }
  // The seed after every handle given.
  if (ok && std::fseek(file_, seedAt_, SEEK_SET) == 0) {
    const std::string seed = Hex(next_, kSeedWidth);
    ok = std::fwrite(seed.data(), 1, seed.size(), file_) == seed.size();
  } else {
    ok = false;
  }
  // Closing writes out what the C library still holds, so its result counts, and it comes before
  // the rename so that only a complete file takes the name `path`.
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  if (!ok || std::rename(part_.c_str(), path_.c_str()) != 0) {
    std::remove(part_.c_str());
    return false;
  }
  return true;
}

}  // namespace coordconv::drawing
