// The batch command's arguments split into options and positionals, as each
// of its forms reads them.
#include <gtest/gtest.h>

#include <QStringList>

#include "batch/Arguments.h"

namespace coordconv {
namespace {

// Each item as text: "P:x" a positional, "O:--name" or "O:--name=value" an
// option, "U:" an unknown argument, "N:" an option without its value.
QStringList Split(const QStringList& args) {
  QStringList items;
  for (const Argument& a : SplitArguments(args, {QStringLiteral("--flag"), QStringLiteral("-h")},
                                          {QStringLiteral("--name"), QStringLiteral("--other")})) {
    switch (a.kind) {
      case Argument::Kind::Positional:
        items.append(QStringLiteral("P:") + a.text);
        break;
      case Argument::Kind::Option:
        items.append(QStringLiteral("O:") + a.text + (a.value ? u'=' + *a.value : QString()));
        break;
      case Argument::Kind::Unknown:
        items.append(QStringLiteral("U:") + a.text);
        break;
      case Argument::Kind::NoValue:
        items.append(QStringLiteral("N:") + a.text);
        break;
    }
  }
  return items;
}

TEST(SplitArguments, OptionsValuesAndPositionals) {
  struct Case {
    QStringList args;
    QStringList items;
    const char* why;
  };
  const Case cases[] = {
      {{}, {}, "nothing"},
      {{"in", "--flag", "out"}, {"P:in", "O:--flag", "P:out"}, "a flag between positionals"},
      {{"-h"}, {"O:-h"}, "a short flag"},
      {{"--name", "v", "in"}, {"O:--name=v", "P:in"}, "the value as the next argument"},
      {{"--name=v=w"}, {"O:--name=v=w"}, "the value after the first '='"},
      {{"--name="}, {"O:--name="}, "an empty value after '='"},
      {{"--name", "--flag"}, {"O:--name=--flag"}, "the next argument taken whatever it is"},
      {{"--name", "--"}, {"O:--name=--"}, "even \"--\""},
      {{"-", "--", "--flag", "-x"}, {"P:-", "P:--flag", "P:-x"}, "\"-\" and all after \"--\""},
      {{"--", "--"}, {"P:--"}, "a second \"--\" is a positional"},
      {{"in", "--flag=1", "--name", "v"}, {"P:in", "U:--flag=1"}, "a flag takes no value"},
      {{"--nam", "v"}, {"U:--nam"}, "no abbreviations"},
      {{"-=x"}, {"U:-=x"}, "no name before '='"},
      {{"--other", "a", "--name"}, {"O:--other=a", "N:--name"}, "no value at the end"},
      {{"--name=v", "--bad", "--name"}, {"O:--name=v", "U:--bad"}, "reading stops at a fault"},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.args), c.items) << c.why;
}

TEST(KindOf, TheThreeModels) {
  EXPECT_EQ(KindOf(QStringLiteral("similarity")), 1);
  EXPECT_EQ(KindOf(QStringLiteral("affine")), 2);
  EXPECT_EQ(KindOf(QStringLiteral("bilinear")), 3);
  for (const char* other : {"", "Affine", "affine ", "conformal"})
    EXPECT_EQ(KindOf(QString::fromLatin1(other)), 0) << other;
}

}  // namespace
}  // namespace coordconv
