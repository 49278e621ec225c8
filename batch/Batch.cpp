#include "batch/Batch.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "batch/TerminalWindowing.h"
#include "output/Results.h"
#include "output/WriteReport.h"
#include "state/ProgramState.h"
#include "state/ReadControlFile.h"
#include "state/SameFile.h"

namespace coordconv {
namespace {

constexpr char kUsage[] =
    "usage: coordconv2d-batch --model similarity|affine|bilinear [--answer TEXT] [--append] "
    "INPUT REPORT\n"
    "\n"
    "Reads the control points of INPUT, fits the chosen transformation by least\n"
    "squares, prints the results on standard output and writes the report to\n"
    "REPORT, as the windows' processing and report commands do.\n"
    "\n"
    "  --model KIND    similarity, affine or bilinear\n"
    "  --answer TEXT   the answer to the acceptance question; exactly n or N\n"
    "                  rejects, any other text (or none) accepts\n"
    "  --append        append the report to REPORT instead of emptying it\n"
    "  --help          print this text\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 report written; 1 solution rejected, no report; 2 usage\n"
    "error; 3 input file refused; 4 report not written.\n";

struct Options {
  std::int16_t kind = 0;
  QString answer;
  bool append = false;
  QString input;
  QString report;
};

enum class Parsed { Run, Help, Version, Error };

std::int16_t KindOf(const QString& name) {
  if (name == QStringLiteral("similarity")) return 1;
  if (name == QStringLiteral("affine")) return 2;
  if (name == QStringLiteral("bilinear")) return 3;
  return 0;
}

void Complain(const QString& text) {
  const QByteArray bytes = QStringLiteral("coordconv2d-batch: %1\n").arg(text).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

Parsed Parse(const QStringList& args, Options& o) {
  QStringList positional;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (optionsEnded || !a.startsWith(u'-') || a == QStringLiteral("-")) {
      positional.append(a);
      continue;
    }
    if (a == QStringLiteral("--")) {
      optionsEnded = true;
      continue;
    }
    if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) return Parsed::Help;
    if (a == QStringLiteral("--version")) return Parsed::Version;
    if (a == QStringLiteral("--append")) {
      o.append = true;
      continue;
    }
    // The options that take a value: "--name VALUE" or "--name=VALUE".
    QString name = a;
    std::optional<QString> value;
    if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
      name = a.left(eq);
      value = a.mid(eq + 1);
    }
    if (name != QStringLiteral("--model") && name != QStringLiteral("--answer")) {
      Complain(QStringLiteral("unknown option %1").arg(a));
      return Parsed::Error;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        Complain(QStringLiteral("%1 needs a value").arg(name));
        return Parsed::Error;
      }
      value = args[++i];
    }
    if (name == QStringLiteral("--answer")) {
      o.answer = *value;
    } else {
      o.kind = KindOf(*value);
      if (o.kind == 0) {
        Complain(QStringLiteral("unknown model %1").arg(*value));
        return Parsed::Error;
      }
    }
  }
  if (o.kind == 0) {
    Complain(QStringLiteral("--model is required"));
    return Parsed::Error;
  }
  if (positional.size() != 2 || positional[0].isEmpty() || positional[1].isEmpty()) {
    Complain(QStringLiteral("an INPUT and a REPORT file are required"));
    return Parsed::Error;
  }
  o.input = positional[0];
  o.report = positional[1];
  if (SameFile(o.input, o.report)) {
    Complain(
        QStringLiteral("INPUT and REPORT are the same file; the report would replace the "
                       "points"));
    return Parsed::Error;
  }
  return Parsed::Run;
}

}  // namespace

int RunBatch(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));

  Options o;
  switch (Parse(args, o)) {
    case Parsed::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Parsed::Version:
      std::fputs("coordconv2d-batch " COORDCONV_VERSION "\n", stdout);
      return 0;
    case Parsed::Error:
      std::fputs(kUsage, stderr);
      return 2;
    case Parsed::Run:
      break;
  }

  // One processing command followed by one report command, as in the main
  // window: the two files chosen, the file read, the model computed, the
  // report written.
  ProgramState s;
  s.InputFileName = o.input;
  s.FileChosen[1] = true;
  s.OutputFileName = o.report;
  s.FileChosen[2] = true;
  s.OutputStarted = o.append;

  TerminalWindowing w(o.answer, stdout, stderr);
  if (!ReadControlFile(s, w)) return 3;
  s.TransformKind = o.kind;
  std::int16_t Status = 1;
  ComputeTransformation(s, w, Status);
  w.Flush();
  if (Status != 0) return 1;
  switch (WriteReport(s, w)) {
    case ReportOutcome::Written:
      return 0;
    case ReportOutcome::WriteFailed:
      return 4;
    case ReportOutcome::NoOutputFile:
    case ReportOutcome::NoSolution:
      break;
  }
  return 4;
}

}  // namespace coordconv
