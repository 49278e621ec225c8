// JSON written piece by piece into a sink, laid out as Qt's indented JSON
// (QJsonDocument::Indented): four blanks a level, "key": value, members of
// an object in the order of their keys, numbers as the shortest text that
// reads back as the same double and null for a value that is not finite.
// Nothing but a small buffer is held, whatever the size of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace coordconv {

class JsonWriter {
 public:
  // Takes the bytes written so far; false stops the writing.
  using Sink = std::function<bool(std::string_view)>;
  explicit JsonWriter(Sink sink) : sink_(std::move(sink)) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the object's next member; its value follows.
  void Key(std::string_view key);

  void Number(double value);
  void Number(const std::optional<double>& value);
  void Integer(std::int64_t value);
  void Bool(bool value);
  void Null();
  void String(const QString& text);

  // Ends the document with a line end and hands the rest to the sink; true
  // when every byte was taken.
  bool Finish();

 private:
  void BeforeValue();
  void Put(std::string_view bytes);
  void Flush();

  struct Level {
    bool empty = true;
    bool object = false;
  };
  Sink sink_;
  std::string buffer_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
  bool failed_ = false;
};

// A member of an object: its key and what writes its value.
struct JsonMember {
  std::string_view key;
  std::function<void(JsonWriter&)> value;
};

// Writes an object of these members, ordered by their keys.
void WriteObject(JsonWriter& w, std::vector<JsonMember> members);

// The text of a string as JSON gives it between its quotes: '"', '\' and
// the control characters escaped, the rest in UTF-8 (a lone surrogate as
// \uXXXX).
std::string JsonEscaped(const QString& text);

}  // namespace coordconv
