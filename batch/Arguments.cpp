#include "batch/Arguments.h"

#include <QByteArray>

#include "batch/BatchTexts.h"
#include "exchange/Exchange.h"
#include "files/OutputTarget.h"
#include "files/SameFile.h"

namespace coordconv {

Arguments SplitArguments(const QStringList& args, const QStringList& flags,
                         const QStringList& valued) {
  Arguments out;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (optionsEnded || !a.startsWith(u'-') || a == QStringLiteral("-")) {
      out.positional.append(a);
      continue;
    }
    if (a == QStringLiteral("--")) {
      optionsEnded = true;
      continue;
    }
    if (flags.contains(a)) {
      out.options.append({a, std::nullopt});
      continue;
    }
    QString name = a;
    std::optional<QString> value;
    if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
      name = a.left(eq);
      value = a.mid(eq + 1);
    }
    if (!valued.contains(name)) {
      out.unknown = a;
      break;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        out.noValue = name;
        break;
      }
      value = args[++i];
    }
    out.options.append({name, value});
  }
  return out;
}

std::optional<QString> RepeatedOption(const Arguments& read, const QStringList& lists) {
  QStringList seen;
  for (const Option& o : read.options) {
    if (!o.value || lists.contains(o.name)) continue;
    if (seen.contains(o.name)) return o.name;
    seen.append(o.name);
  }
  return std::nullopt;
}

bool OptionsOnce(const Arguments& read, const QStringList& lists) {
  const std::optional<QString> twice = RepeatedOption(read, lists);
  if (twice) Complain(RepeatedOptionText(*twice));
  return !twice;
}

void Complain(const QString& text, std::FILE* stream) {
  const QByteArray bytes = MessageLine(text).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

std::optional<SharedFile> FirstSharedFile(const QList<CommandFile>& inputs,
                                          const QList<CommandFile>& outputs) {
  QList<CommandFile> earlier;
  for (const CommandFile& f : inputs)
    if (!f.path.isEmpty()) earlier.append(f);
  for (const CommandFile& output : outputs) {
    if (output.path.isEmpty()) continue;
    for (const CommandFile& other : earlier)
      if (SameFile(other.path, output.path)) return SharedFile{other, output};
    earlier.append(output);
  }
  return std::nullopt;
}

bool OutputsApart(const QList<CommandFile>& inputs, const QList<CommandFile>& outputs) {
  const std::optional<SharedFile> shared = FirstSharedFile(inputs, outputs);
  if (!shared) return true;
  Complain(SameFileText(shared->earlier.name, shared->output.name, shared->output.holds,
                        shared->earlier.holds));
  return false;
}

bool SeekableTarget(const QString& path, const QString& format) {
  const TargetKind kind = ExamineOutput(path).kind;
  if (!IsStream(kind)) return true;
  Complain(StreamRefusedText(path, kind == TargetKind::Fifo, format));
  return false;
}

bool GisTargetAllowed(const QString& path) {
  const std::optional<exchange::LayersFormat> format = exchange::LayersFormatOf(path);
  return !format || exchange::Streams(*format) ||
         SeekableTarget(exchange::WrittenPath(*format, path), exchange::FormatName(*format));
}

}  // namespace coordconv
