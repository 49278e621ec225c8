// The JSON writer against Qt's own indented documents: the layout of empty
// and nested containers, the order of the keys, numbers at the edges of
// their forms, and the escapes of strings.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "output/JsonWriter.h"

namespace coordconv {
namespace {

std::string Written(const std::function<void(JsonWriter&)>& write) {
  std::string out;
  JsonWriter w([&out](std::string_view bytes) {
    out += bytes;
    return true;
  });
  write(w);
  EXPECT_TRUE(w.Finish());
  return out;
}

std::string Qt(const QJsonObject& o) { return QJsonDocument(o).toJson().toStdString(); }

// Strings whose escapes differ: quotes, backslashes, every kind of control
// character, DEL, Greek, a character beyond the BMP and a lone surrogate.
TEST(JsonWriterTest, StringsAsQtEscapesThem) {
  const QString texts[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("\"quoted\" \\ back"),
      QStringLiteral("\b\f\n\r\t"),
      QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f),
      QStringLiteral("Μετατροπή συντεταγμένων → 😀"),
      QString(QChar(0xd800)) + QStringLiteral("x") + QChar(0xdc00),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    QJsonObject o;
    o[u"s"] = text;
    EXPECT_EQ(Written([&](JsonWriter& w) {
                WriteObject(w, {{"s", [&](JsonWriter& w) { w.String(text); }}});
              }),
              Qt(o));
  }
}

// Numbers in their shortest form, the forms with an exponent, whole numbers
// (as integers up to 2^53, where a double holds every one), integers of 64
// bits, and nulls for what is not finite.
TEST(JsonWriterTest, NumbersAsQtWritesThem) {
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           0.1,
                           1e-4,
                           1e-5,
                           123456789012.5,
                           1e15,
                           9007199254740992.0,
                           9007199254740994.0,
                           1.8e16,
                           18014398509481984.0,
                           1e16,
                           1e21,
                           -1e21,
                           5e-324,
                           1.7976931348623157e308,
                           -2.5e-7,
                           481250.0,
                           0.0026935016686917435,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const double v : values) {
    SCOPED_TRACE(v);
    QJsonObject o;
    o[u"v"] = v;
    EXPECT_EQ(Written([&](JsonWriter& w) {
                WriteObject(w, {{"v", [&](JsonWriter& w) { w.Number(v); }}});
              }),
              Qt(o));
  }
  QJsonObject o;
  o[u"max"] = std::numeric_limits<qint64>::max();
  o[u"min"] = std::numeric_limits<qint64>::min();
  EXPECT_EQ(
      Written([](JsonWriter& w) {
        WriteObject(
            w,
            {{"min", [](JsonWriter& w) { w.Integer(std::numeric_limits<std::int64_t>::min()); }},
             {"max", [](JsonWriter& w) { w.Integer(std::numeric_limits<std::int64_t>::max()); }}});
      }),
      Qt(o));
}

// Empty and nested containers, and members given out of the order of
// their keys.
TEST(JsonWriterTest, ContainersAsQtLaysThemOut) {
  QJsonObject inner;
  inner[u"b"] = true;
  inner[u"a"] = QJsonValue();
  QJsonArray nested;
  nested.append(QJsonArray());
  nested.append(QJsonArray{1, 2});
  nested.append(QJsonObject());
  nested.append(inner);
  QJsonObject o;
  o[u"z"] = QJsonArray();
  o[u"nested"] = nested;
  o[u"X"] = QJsonObject();
  o[u"a_b"] = false;
  o[u"a0"] = 1;
  const std::string written = Written([](JsonWriter& w) {
    WriteObject(w, {{"z",
                     [](JsonWriter& w) {
                       w.BeginArray();
                       w.EndArray();
                     }},
                    {"nested",
                     [](JsonWriter& w) {
                       w.BeginArray();
                       w.BeginArray();
                       w.EndArray();
                       w.BeginArray();
                       w.Integer(1);
                       w.Integer(2);
                       w.EndArray();
                       WriteObject(w, {});
                       WriteObject(w, {{"b", [](JsonWriter& w) { w.Bool(true); }},
                                       {"a", [](JsonWriter& w) { w.Null(); }}});
                       w.EndArray();
                     }},
                    {"X", [](JsonWriter& w) { WriteObject(w, {}); }},
                    {"a_b", [](JsonWriter& w) { w.Bool(false); }},
                    {"a0", [](JsonWriter& w) { w.Integer(1); }}});
  });
  EXPECT_EQ(written, Qt(o));
}

// A sink that refuses stops the writing, and Finish says so.
TEST(JsonWriterTest, RefusingSinkFails) {
  JsonWriter w([](std::string_view) { return false; });
  WriteObject(w, {{"a", [](JsonWriter& w) { w.Integer(1); }}});
  EXPECT_FALSE(w.Finish());
}

}  // namespace
}  // namespace coordconv
