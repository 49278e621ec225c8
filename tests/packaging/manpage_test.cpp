// The manual pages: the batch command's page documents every option its
// --help names, and both pages are roff that man(1) renders without a
// warning and whose NAME line apropos(1) can index.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QRegularExpression>
#include <QStandardPaths>

#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::RunProgram;
using testing::SourcePath;

// The long options a text names: "--model", "--xy-columns", ...
std::set<std::string> LongOptions(const QString& text) {
  std::set<std::string> options;
  static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z0-9-]*"));
  for (const QRegularExpressionMatch& m : option.globalMatch(text))
    options.insert(m.captured().toStdString());
  return options;
}

// The options the page documents: the terms of its definition lists, each a
// line that starts with the option in bold ("**--model** *MODEL*", or
// "**-h**, **--help**").
std::set<std::string> DocumentedOptions(const QString& page) {
  std::set<std::string> options;
  static const QRegularExpression term(QStringLiteral("^\\*\\*-.*$"),
                                       QRegularExpression::MultilineOption);
  for (const QRegularExpressionMatch& m : term.globalMatch(page))
    for (const std::string& o : LongOptions(m.captured())) options.insert(o);
  return options;
}

TEST(BatchManPage, DocumentsEveryOptionOfHelp) {
  const ProgramRun help = RunProgram(QStringLiteral(COORDCONV_BINARY_DIR "/coordconv2d-batch"),
                                     {QStringLiteral("--help")});
  ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
  const std::set<std::string> offered = LongOptions(QString::fromUtf8(help.out));
  // Guards the parse itself: a --help that moved or changed its form must
  // not let the comparison below pass on nothing.
  ASSERT_TRUE(offered.count("--model") && offered.count("--help") && offered.count("--version"))
      << help.out.toStdString();

  const QString page =
      QString::fromUtf8(ReadBytes(SourcePath(QStringLiteral("man/coordconv2d-batch.1.md"))));
  ASSERT_FALSE(page.isEmpty());
  const std::set<std::string> documented = DocumentedOptions(page);
  for (const std::string& o : offered)
    EXPECT_TRUE(documented.count(o))
        << o << " is offered by coordconv2d-batch --help but has no entry under OPTIONS in "
        << "man/coordconv2d-batch.1.md (a line starting **" << o << "**)";
}

class BuiltManPage : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!COORDCONV_MANPAGES) GTEST_SKIP() << "built without the manual pages";
    path_ = QStringLiteral(COORDCONV_BINARY_DIR "/man/") + QString::fromLatin1(GetParam()) +
            QStringLiteral(".1.gz");
  }
  QString path_;
};

// As lintian checks a package's pages: every warning of groff or of the
// preprocessors is a fault of the page.
TEST_P(BuiltManPage, RendersWithoutWarnings) {
  const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
  if (man.isEmpty()) GTEST_SKIP() << "man is not installed (Debian package man-db)";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("MANROFFSEQ"), QString());
  env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
  const ProgramRun render =
      RunProgram(man,
                 {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                  QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"), path_},
                 env);
  EXPECT_EQ(render.exitCode, 0);
  EXPECT_EQ(render.err.toStdString(), "");
  EXPECT_GT(render.out.size(), 1000);
}

TEST_P(BuiltManPage, HasAnIndexableNameLine) {
  const QString lexgrog = QStandardPaths::findExecutable(QStringLiteral("lexgrog"));
  if (lexgrog.isEmpty()) GTEST_SKIP() << "lexgrog is not installed (Debian package man-db)";
  const ProgramRun whatis = RunProgram(lexgrog, {path_});
  EXPECT_EQ(whatis.exitCode, 0) << whatis.out.toStdString();
  EXPECT_TRUE(whatis.out.contains(": \"" + QByteArray(GetParam()) + " - "))
      << whatis.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Packaging, BuiltManPage,
                         ::testing::Values("coordconv2d", "coordconv2d-batch"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace coordconv
