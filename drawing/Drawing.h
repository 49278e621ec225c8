// A whole DXF drawing under a fitted map: model space and the anonymous
// blocks of its dimensions transformed entity by entity, the views into
// model space made to follow, every other group written back as it was.
// Two passes over the input: the first finds what cannot be transformed,
// the new extents and the handles to be made; the second writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "curves/PlaneMap.h"
#include "outcome/Expected.h"

namespace coordconv::drawing {

// Whether the file begins as an ASCII or binary DXF does (a group of code
// 0 or 999 first).
bool LooksLikeDxf(const std::string& path);

struct DrawingRequest {
  std::string input;
  std::string output;
  const curves::PlaneMap* map = nullptr;
  double tolerance = 0.001;  // in the output's units
  // Told now and then how far the pass under way has come through the
  // input (each of the two passes from 0 to 1); false stops the transform,
  // which then leaves nothing.
  std::function<bool(double part)> progress;
};

enum class DrawingFault {
  CannotRead,
  Binary,     // a binary DXF
  Malformed,  // not a sequence of groups
  Refused,    // entities outside the list, a GEODATA object, a tilted plane
  NoImage,    // entities with a point the map has no image of
  CannotWrite,
  Cancelled,  // the progress said to stop
};

struct DrawingFailure {
  DrawingFault fault = DrawingFault::CannotRead;
  std::uint64_t line = 0;  // Malformed: where
  // Refused, NoImage: the first handles and their types, and how many.
  std::vector<std::string> handles;
  std::vector<std::string> types;
  std::uint64_t count = 0;
};

struct DrawingWritten {
  std::uint64_t entities = 0;  // entities transformed
  std::uint64_t made = 0;      // new entities (new handles)
};

// The drawing transformed into `output`, which is replaced only when the
// whole drawing is written; otherwise nothing is created.
Expected<DrawingWritten, DrawingFailure> TransformDrawing(const DrawingRequest& request);

// Where TransformDrawing writes `output` until it is whole: a file beside
// it (OUTPUT.part), or `output` itself when it is a FIFO or a device.
std::string TemporaryPathOf(const std::string& output);

}  // namespace coordconv::drawing
