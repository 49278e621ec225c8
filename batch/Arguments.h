// The batch command's arguments, read the same way by each of its forms:
// options ("--name", "--name VALUE", "--name=VALUE") and positionals, and
// the command's messages on standard error. Which options a form accepts and
// what they mean stays with the form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace coordconv {

// One option: its name and, for one that takes a value, the value.
struct Option {
  QString name;
  std::optional<QString> value;
};

struct Arguments {
  QList<Option> options;  // in the order given
  QStringList positional;
  // Where reading stopped, if it did; `options` holds those before it.
  std::optional<QString> unknown;  // an option the form does not know, as written
  std::optional<QString> noValue;  // the name of an option left at the end without its value
};

// Reads `args` in order. "--" ends the options; after it, and for "-" and
// every argument that does not start with '-', the argument is a
// positional. An argument equal to one of `flags` is an option without a
// value. One whose name (before the first '=', if any) is one of `valued` is
// an option with the value after the '=' or, without one, the next argument.
// Reading stops at anything else that starts with '-', and at a valued
// option at the end without its value: a form that takes the options in
// order and then the fault complains of the first fault it meets.
Arguments SplitArguments(const QStringList& args, const QStringList& flags,
                         const QStringList& valued);

// The first option with a value given more than once, but for those of
// `lists`, whose values add up (--exclude 3 --exclude 5): the name of the
// second, as the command refuses it.
std::optional<QString> RepeatedOption(const Arguments& read, const QStringList& lists);

// RepeatedOption's refusal: complains, "--model is given twice...", when an
// option is given twice; true when none is.
bool OptionsOnce(const Arguments& read, const QStringList& lists);

// Writes "coordconv2d-batch: TEXT" and a new line to `stream`.
void Complain(const QString& text, std::FILE* stream = stderr);

// A file that a form of the command reads or writes: the name its usage
// gives it ("INPUT", "REPORT", "--plot FILE"), what it holds, as the
// complaint says it ("the points", "the report"), and its path.
struct CommandFile {
  QString name;
  QString holds;
  QString path;  // empty: none given, or a standard stream
};

// Two files of a command that are one: an output and the input, or the
// output before it, that it names.
struct SharedFile {
  CommandFile earlier;
  CommandFile output;
};

// The first output, in the order given, that names one of `inputs` or an
// output before it: the same file once links, "." and ".." are resolved, or
// another name of it (SameFile). Files without a path are passed over.
std::optional<SharedFile> FirstSharedFile(const QList<CommandFile>& inputs,
                                          const QList<CommandFile>& outputs);

// Whether every output of a command is a file of its own, neither one of
// its inputs nor another output (FirstSharedFile finds none). Otherwise it
// complains, "INPUT and REPORT are the same file; the report would replace
// the points", and returns false: a usage error, found before anything is
// read or written. Every output a form writes belongs in `outputs`.
bool OutputsApart(const QList<CommandFile>& inputs, const QList<CommandFile>& outputs);

// Whether an output in a format that its writer must seek in (`format`
// names it: "GeoPackage") may be written at `path`: not when the path,
// through its links, names a FIFO or a device. Otherwise it complains and
// returns false; the command then ends with exit status 4 before it reads
// anything.
bool SeekableTarget(const QString& path, const QString& format);

// SeekableTarget for an output of a GIS format (by the extension of
// `path`; DXF, GeoJSON and KML stream, and any other name passes).
bool GisTargetAllowed(const QString& path);

}  // namespace coordconv
