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

// One argument, or the argument at which reading stopped.
struct Argument {
  enum class Kind {
    Positional,  // text: the argument
    Option,      // text: the option's name; value: its value, if it takes one
    Unknown,     // text: the argument as written (an option the form does not know)
    NoValue,     // text: the name of an option that takes a value, given none
  };
  Kind kind = Kind::Positional;
  QString text;
  std::optional<QString> value;
};

// Splits `args` in order. "--" ends the options; after it, and for "-" and
// every argument that does not start with '-', the argument is a positional.
// An argument equal to one of `flags` is an option without a value. One whose
// name (before the first '=', if any) is one of `valued` is an option with
// the value after the '=' or, without one, the next argument. Anything else
// that starts with '-' is Unknown; a valued option at the end without its
// value is NoValue; either is the last item of the list, so that a form that
// reads the list in order complains of the first fault it meets.
QList<Argument> SplitArguments(const QStringList& args, const QStringList& flags,
                               const QStringList& valued);

// The model named by --model: 1 similarity, 2 affine, 3 bilinear, 0 none
// of them.
std::int16_t KindOf(const QString& name);

// Writes "coordconv2d-batch: TEXT" and a new line to `stream`.
void Complain(const QString& text, std::FILE* stream = stderr);

}  // namespace coordconv
