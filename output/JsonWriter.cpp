#include "output/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QByteArray>
#include <QLocale>

namespace coordconv {
namespace {

// The buffer is handed to the sink when it holds this much.
constexpr std::size_t kFlushBytes = 1 << 16;

char HexDigit(unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10)); }

void AppendEscape(std::string& out, char16_t u) {
  out += "\\u";
  out += HexDigit((u >> 12) & 0xf);
  out += HexDigit((u >> 8) & 0xf);
  out += HexDigit((u >> 4) & 0xf);
  out += HexDigit(u & 0xf);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
  }
  out += static_cast<char>(0x80 | (c & 0x3f));
}

}  // namespace

std::string JsonEscaped(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()) + 8);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text[i].unicode();
    if (u < 0x80) {
      switch (u) {
        case u'"':
          out += "\\\"";
          break;
        case u'\\':
          out += "\\\\";
          break;
        case u'\b':
          out += "\\b";
          break;
        case u'\f':
          out += "\\f";
          break;
        case u'\n':
          out += "\\n";
          break;
        case u'\r':
          out += "\\r";
          break;
        case u'\t':
          out += "\\t";
          break;
        default:
          if (u < 0x20)
            AppendEscape(out, u);
          else
            out += static_cast<char>(u);
      }
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      AppendUtf8(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
      ++i;
    } else if (QChar::isSurrogate(u)) {
      AppendEscape(out, u);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

void JsonWriter::Put(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kFlushBytes) Flush();
}

void JsonWriter::Flush() {
  if (!failed_ && !buffer_.empty() && !sink_(buffer_)) failed_ = true;
  buffer_.clear();
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) Put(",\n");
  level.empty = false;
  buffer_.append(4 * levels_.size(), ' ');
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  Put("\"");
  Put(key);
  Put("\": ");
  afterKey_ = true;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  Put("{\n");
  levels_.push_back({true, true});
}

void JsonWriter::BeginArray() {
  BeforeValue();
  Put("[\n");
  levels_.push_back({true, false});
}

void JsonWriter::EndObject() {
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.empty) Put("\n");
  buffer_.append(4 * levels_.size(), ' ');
  Put("}");
}

void JsonWriter::EndArray() {
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.empty) Put("\n");
  buffer_.append(4 * levels_.size(), ' ');
  Put("]");
}

void JsonWriter::Number(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    Put("null");
    return;
  }
  // A whole number that a double holds exactly (to 2^53) as an integer,
  // "-0" as "0"; any other in Qt's own shortest form, which its JSON
  // documents use ("1e-05", "1e+21"), the C locale's whatever the
  // program's.
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (std::trunc(value) == value && std::fabs(value) <= kExactIntegers) {
    char digits[24];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value)).ptr;
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    return;
  }
  const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
  Put(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

void JsonWriter::Number(const std::optional<double>& value) {
  if (value)
    Number(*value);
  else
    Null();
}

void JsonWriter::Integer(std::int64_t value) {
  BeforeValue();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  Put(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  Put("null");
}

void JsonWriter::String(const QString& text) {
  BeforeValue();
  Put("\"");
  Put(JsonEscaped(text));
  Put("\"");
}

bool JsonWriter::Finish() {
  Put("\n");
  Flush();
  return !failed_;
}

void WriteObject(JsonWriter& w, std::vector<JsonMember> members) {
  std::sort(members.begin(), members.end(),
            [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
  w.BeginObject();
  for (const JsonMember& m : members) {
    w.Key(m.key);
    m.value(w);
  }
  w.EndObject();
}

}  // namespace coordconv
