#include "drawing/Drawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "drawing/Dimension.h"
#include "drawing/Entities.h"
#include "drawing/GroupStream.h"

namespace coordconv::drawing {
namespace {

// How often a pass tells its progress.
constexpr std::uint64_t kRecordsPerProgress = 4096;

constexpr std::size_t kNamedHandles = 10;

bool StartsWithName(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) !=
        std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

std::uint64_t HexValue(std::string_view s) {
  std::uint64_t v = 0;
  for (const char ch : s) {
    const int d = std::isdigit(static_cast<unsigned char>(ch))
                      ? ch - '0'
                      : std::toupper(static_cast<unsigned char>(ch)) - 'A' + 10;
    if (d < 0 || d > 15) break;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  return v;
}

// What a block's entities are to the map.
enum class BlockRole { Keep, Paper, Transformed };

struct Refusals {
  std::vector<std::string> handles, types;
  std::uint64_t count = 0;
  void Add(const Record& r) {
    if (handles.size() < kNamedHandles) {
      handles.emplace_back(HandleOf(r));
      types.emplace_back(r.Type());
    }
    ++count;
  }
};

// What one pass learns, and what the second needs of the first.
struct PassState {
  std::set<std::string> dimensionBlocks;  // the blocks of model space's dimensions
  // Of those whose text is their measurement: the measurement.
  std::map<std::string, DimensionText> dimensionTexts;
  DimensionStyles dimensionStyles;
  std::uint64_t handleSeed = 0;
  std::uint64_t largestHandle = 0;  // of the drawing's own
  std::uint64_t newSeed = 0;        // the second pass: the seed after every new handle
  Refusals refused, noImage;
  std::uint64_t entities = 0;
  // A pass that learns and writes at once holds the header back until the
  // end: the header, and how many bytes came before it.
  Record header;
  bool haveHeader = false;
  std::uint64_t headerAt = 0;
  // A second header section after the one held: the one pass cannot
  // write it with the values found at the end.
  bool headerAgain = false;
};

// The header with the extents and the handle seed of the image.
void RewriteHeader(const Record& in, const EntityContext& c, const PassState& s, bool writing,
                   Record& out) {
  std::string_view variable;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    const int code = in.Code(i);
    if (code == 9) {
      variable = in.Value(i);
      out.AppendFrom(in, i);
      continue;
    }
    const bool min = variable == "$EXTMIN", max = variable == "$EXTMAX";
    const std::optional<double> v = in.Number(i);
    const bool point = variable == "$LIMMIN" || variable == "$LIMMAX" || variable == "$INSBASE";
    const bool paired = i + 1 < in.Size() && in.Code(i + 1) == 20 && in.Number(i + 1);
    const double y = paired ? in.Number(i + 1).value_or(0.0) : 0.0;
    if (writing && point && code == 10 && v && paired && std::abs(*v) < 1e20 &&
        std::abs(y) < 1e20) {
      // A point of model space: its image (as it was when it has none).
      const std::optional<curves::Point2> q = c.map->Apply({*v, y});
      if (q && std::isfinite(q->x) && std::isfinite(q->y)) {
        out.AppendNumber(in, i, q->x, *v);
        out.AppendNumber(in, i + 1, q->y, y);
      } else {
        out.AppendFrom(in, i);
        out.AppendFrom(in, i + 1);
      }
      ++i;
    } else if (writing && (min || max) && (code == 10 || code == 20) && v && std::abs(*v) < 1e20 &&
               c.extents.any) {
      const double value = code == 10 ? (min ? c.extents.minX : c.extents.maxX)
                                      : (min ? c.extents.minY : c.extents.maxY);
      out.AppendNumber(in, i, value);
    } else if (writing && variable == "$HANDSEED" && code == 5 && s.newSeed != s.handleSeed) {
      out.AppendReplaced(in, i, FormatHandle(s.newSeed));
    } else {
      out.AppendFrom(in, i);
    }
  }
}

void ReadHeader(const Record& in, EntityContext& c, PassState& s) {
  std::string_view variable;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    if (in.Code(i) == 9) {
      variable = in.Value(i);
    } else if (variable == "$ACADVER" && in.Code(i) == 1) {
      const std::string_view v = in.Value(i);
      c.r12 = v <= std::string_view("AC1009") && v.size() == 6;
    } else if (variable == "$HANDSEED" && in.Code(i) == 5) {
      s.handleSeed = HexValue(in.Value(i));
    }
  }
}

// A dimension of model space whose text is its measurement (no text of
// its own, or one holding "<>"): its measurement before and after the map.
void NoteDimensionText(const Record& in, const EntityContext& c, PassState& s) {
  const std::size_t body = in.BodyEnd(), name = in.Find(2), text = in.Find(1);
  if (name >= body || !c.dimensionMeasured ||
      (text < body && !in.Value(text).empty() &&
       in.Value(text).find("<>") == std::string_view::npos))
    return;
  s.dimensionTexts[std::string(in.Value(name))] =
      ShownMeasurement(in, s.dimensionStyles, *c.dimensionMeasured);
}

// Whether every coordinate, length, angle and extrusion of the entity's own
// groups (codes 10 to 59 and 210 to 239) reads as a number: the entities'
// code takes one that does not as a default and writes its image over it.
bool NumbersRead(const Record& r) {
  const std::size_t body = r.BodyEnd();
  for (std::size_t i = 0; i < body; ++i) {
    const int code = r.Code(i);
    if (((code >= 10 && code <= 59) || (code >= 210 && code <= 239)) && !r.Number(i)) return false;
  }
  return true;
}

bool InPaperSpace(const Record& r) {
  for (std::size_t i = 0; i < r.Size() && r.Code(i) < 1000; ++i)
    if (r.Code(i) == 67) return r.Integer(i).value_or(0) == 1;
  return false;
}

// One pass over the drawing; `writer` open on the output in the second.
// `learn`: the first pass's part (the handles, the header's seed, the
// dimensions' blocks); with a writer as well, the header is held in `s`.
bool Pass(const DrawingRequest& request, PassState& s, EntityContext& c, ByteWriter* writer,
          DrawingFailure& failure, bool learn) {
  GroupReader reader;
  if (!reader.Open(request.input)) {
    failure.fault = reader.Failed() && reader.Failed()->fault == ReadFault::Binary
                        ? DrawingFault::Binary
                        : DrawingFault::CannotRead;
    return false;
  }
  const bool writing = writer != nullptr && !learn;
  Record in, out;
  std::string section;
  BlockRole block = BlockRole::Keep;
  bool followerPaper = false;  // the space of the POLYLINE or INSERT whose records follow
  std::uint64_t records = 0;
  while (reader.Next(in)) {
    if (request.progress && ++records % kRecordsPerProgress == 0 && reader.Total() > 0 &&
        !request.progress(static_cast<double>(reader.Done()) /
                          static_cast<double>(reader.Total()))) {
      failure = DrawingFailure{};
      failure.fault = DrawingFault::Cancelled;
      return false;
    }
    out.Clear();
    const std::string_view type = in.Type();
    bool hold = false;
    if (learn)
      if (const std::string_view h = HandleOf(in); !h.empty())
        s.largestHandle = std::max(s.largestHandle, HexValue(h));
    if (type == "SECTION") {
      const std::size_t name = in.Find(2);
      section = name < in.Size() ? std::string(in.Value(name)) : std::string();
      if (section == "HEADER") {
        if (learn) ReadHeader(in, c, s);
        if (learn && writer && s.haveHeader) {
          s.headerAgain = true;  // written as it is, the pass's result not used
        } else if (learn && writer) {
          // New handles after the seed (the header's own group 5, which
          // counts among the drawing's handles); checked against the
          // others at the end.
          c.nextHandle = s.handleSeed + 1;
          s.header = in;
          s.haveHeader = true;
          s.headerAt = writer->Written();
          hold = true;
        } else {
          RewriteHeader(in, c, s, writing, out);
        }
      }
    } else if (type == "ENDSEC") {
      section.clear();
    } else if (section == "ENTITIES" ||
               (section == "BLOCKS" && type != "BLOCK" && type != "ENDBLK")) {
      const bool follower = type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
      bool paper = section == "ENTITIES" ? (follower ? followerPaper : InPaperSpace(in))
                                         : block == BlockRole::Paper;
      if (type == "POLYLINE" || type == "INSERT") followerPaper = paper;
      if (section == "BLOCKS" && block == BlockRole::Keep) {
        // a block definition, kept as it is
      } else if (paper) {
        if (type == "VIEWPORT") FollowView(in, c, out);
      } else {
        const bool model = section == "ENTITIES";
        if (model && type == "DIMENSION" && learn) {
          const std::size_t name = in.Find(2);
          if (name < in.Size()) s.dimensionBlocks.emplace(in.Value(name));
        }
        const EntityOutcome o = learn && !NumbersRead(in) ? EntityOutcome::NotTransformed
                                                          : TransformEntity(in, c, model, out);
        if (model && type == "DIMENSION" && !writing && o == EntityOutcome::Done)
          NoteDimensionText(in, c, s);
        if (o == EntityOutcome::NotTransformed) s.refused.Add(in);
        if (o == EntityOutcome::NoImage) s.noImage.Add(in);
        if (o == EntityOutcome::Done && model && type != "SEQEND") ++s.entities;
        if (o != EntityOutcome::Done) out.Clear();
      }
    } else if (section == "BLOCKS" && type == "BLOCK") {
      const std::size_t n = in.Find(2);
      const std::string_view name = n < in.Size() ? in.Value(n) : std::string_view();
      block = StartsWithName(name, "*Paper_Space")         ? BlockRole::Paper
              : StartsWithName(name, "*Model_Space")       ? BlockRole::Transformed
              : s.dimensionBlocks.count(std::string(name)) ? BlockRole::Transformed
                                                           : BlockRole::Keep;
      const auto text = s.dimensionTexts.find(std::string(name));
      c.dimensionText = text != s.dimensionTexts.end() ? &text->second : nullptr;
    } else if (section == "BLOCKS" && type == "ENDBLK") {
      block = BlockRole::Keep;
      c.dimensionText = nullptr;
    } else if (section == "TABLES") {
      if (type == "DIMSTYLE") NoteDimensionStyle(in, s.dimensionStyles);
      FollowView(in, c, out);
    } else if (section == "OBJECTS" && type == "GEODATA") {
      s.refused.Add(in);
    }
    if (writer && !hold) writer->Write(out.Size() > 0 ? out.AllBytes() : in.AllBytes());
  }
  if (const std::optional<ReadFailure>& f = reader.Failed()) {
    failure.fault = f->fault == ReadFault::CannotOpen ? DrawingFault::CannotRead
                    : f->fault == ReadFault::Binary   ? DrawingFault::Binary
                                                      : DrawingFault::Malformed;
    failure.line = f->line;
    return false;
  }
  const Refusals* r = s.refused.count > 0 ? &s.refused : s.noImage.count > 0 ? &s.noImage : nullptr;
  if (r) {
    failure.fault = r == &s.refused ? DrawingFault::Refused : DrawingFault::NoImage;
    failure.handles = r->handles;
    failure.types = r->types;
    failure.count = r->count;
    return false;
  }
  return true;
}

DrawingFailure Failed(DrawingFault fault) {
  DrawingFailure f;
  f.fault = fault;
  return f;
}

}  // namespace

bool LooksLikeDxf(const std::string& path) {
  GroupReader reader;
  if (!reader.Open(path)) return reader.Failed() && reader.Failed()->fault == ReadFault::Binary;
  Record r;
  while (reader.Next(r)) {
    if (r.Size() == 0) return false;
    if (r.Code(0) == 999) continue;  // a comment
    return r.Code(0) == 0 && r.Type() == "SECTION";
  }
  return false;
}

namespace {

using Written = Expected<DrawingWritten, DrawingFailure>;

// The drawing in one pass where it can be: the image of everything after
// the header written into an anonymous file as it is read, then the header
// with the new extents and seed, and the rest after it, into `part`. None
// when the second pass is needed after all: model space has dimensions
// (their blocks come first) or new handles after the seed could meet the
// drawing's own.
// When it returns none after a whole pass, `learned` says so and `s` and
// `c` hold what the first of two passes would have found.
std::optional<Written> OnePass(const DrawingRequest& request, const std::string& part, PassState& s,
                               EntityContext& c, bool& learned) {
  DrawingFailure failure;
  ByteWriter body;
  if (!body.OpenTemporary()) return std::nullopt;
  if (!Pass(request, s, c, &body, failure, true)) {
    // What the dimensions' blocks refuse is known only on the way round.
    if (!s.dimensionBlocks.empty() && failure.fault != DrawingFault::Cancelled) return std::nullopt;
    return Written(Unexpected{failure});
  }
  // (Also when the temporary file could not hold it: a small temporary
  // folder.)
  if (!s.dimensionBlocks.empty() || (c.handlesMade > 0 && s.largestHandle > s.handleSeed) ||
      s.headerAgain || !body.Good()) {
    learned = true;
    return std::nullopt;
  }
  s.newSeed = c.handlesMade > 0 ? c.nextHandle + c.handlesMade : s.handleSeed;
  ByteWriter writer;
  if (!writer.Open(part)) return Written(Unexpected{Failed(DrawingFault::CannotWrite)});
  bool copied = body.CopyTo(writer, 0, s.haveHeader ? s.headerAt : 0);
  if (s.haveHeader) {
    Record header;
    RewriteHeader(s.header, c, s, true, header);
    writer.Write(header.AllBytes());
  }
  copied = copied && body.CopyTo(writer, s.haveHeader ? s.headerAt : 0, body.Written());
  const bool closed = writer.Close();
  body.Close();
  if (!copied || !closed) {
    std::remove(part.c_str());
    return Written(Unexpected{Failed(DrawingFault::CannotWrite)});
  }
  if (std::rename(part.c_str(), request.output.c_str()) != 0) {
    std::remove(part.c_str());
    return Written(Unexpected{Failed(DrawingFault::CannotWrite)});
  }
  return Written(DrawingWritten{s.entities, c.handlesMade});
}

}  // namespace

Expected<DrawingWritten, DrawingFailure> TransformDrawing(const DrawingRequest& request) {
  // Into a file: one pass where it can be. (A FIFO or a device is written
  // from start to end, after a first pass that finds the header's values.)
  DrawingFailure failure;
  EntityContext context;
  context.map = request.map;
  context.tolerance = request.tolerance;
  const std::optional<Jacobian> j = request.map->JacobianAt({0.0, 0.0});
  if (j) context.linear = *j;
  const EntityContext fresh = context;
  PassState state;
  bool learned = false;
  if (const std::string part = TemporaryPathOf(request.output); part != request.output)
    if (std::optional<Written> done = OnePass(request, part, state, context, learned))
      return std::move(*done);
  if (!learned) {
    state = PassState{};
    context = fresh;
    if (!Pass(request, state, context, nullptr, failure, true)) return Unexpected{failure};
  }
  // The blocks of model space's dimensions come before the dimensions: when
  // there are any, the first pass again with their names, so that what
  // they refuse and the handles they need are known before anything is
  // written.
  if (!state.dimensionBlocks.empty()) {
    PassState again;
    again.dimensionBlocks = state.dimensionBlocks;
    again.dimensionTexts = state.dimensionTexts;
    context = EntityContext{};
    context.map = request.map;
    context.tolerance = request.tolerance;
    if (j) context.linear = *j;
    if (!Pass(request, again, context, nullptr, failure, true)) return Unexpected{failure};
    state = std::move(again);
  }

  // The second pass with what the first found.
  EntityContext second;
  second.map = request.map;
  second.linear = context.linear;
  second.tolerance = request.tolerance;
  second.r12 = context.r12;
  second.extents = context.extents;
  // New handles follow every handle of the drawing, whatever its seed says.
  second.nextHandle = std::max(state.handleSeed, state.largestHandle + 1);
  PassState written;
  written.dimensionBlocks = state.dimensionBlocks;
  written.dimensionTexts = state.dimensionTexts;
  written.handleSeed = state.handleSeed;
  written.newSeed =
      context.handlesMade > 0 ? second.nextHandle + context.handlesMade : state.handleSeed;
  // The second pass writes from start to end: into a FIFO or a device
  // itself, never replacing it; else into a file beside the target that
  // takes its place at the end.
  const std::string part = TemporaryPathOf(request.output);
  const bool stream = part == request.output;
  ByteWriter writer;
  if (!writer.Open(part)) return Unexpected{Failed(DrawingFault::CannotWrite)};
  const std::uint64_t made = context.handlesMade;
  const bool passed = Pass(request, written, second, &writer, failure, false);
  const bool closed = writer.Close();
  if (!passed || !closed) {
    if (!stream) std::remove(part.c_str());
    if (passed) failure.fault = DrawingFault::CannotWrite;
    return Unexpected{failure};
  }
  if (!stream && std::rename(part.c_str(), request.output.c_str()) != 0) {
    std::remove(part.c_str());
    return Unexpected{Failed(DrawingFault::CannotWrite)};
  }
  return DrawingWritten{state.entities, made};
}

std::string TemporaryPathOf(const std::string& output) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(output, ec);
  if (!ec && (std::filesystem::is_fifo(st) || std::filesystem::is_character_file(st) ||
              std::filesystem::is_block_file(st)))
    return output;
  return output + ".part";
}

}  // namespace coordconv::drawing
