// The syntax of the numbers of every input format, the program's own files
// and the table formats alike: an optional sign, then for an integer digits,
// for a decimal digits with an optional "." (at least one digit in all) and
// an optional exponent ("e" or "E", an optional sign, digits). Digits are
// ASCII digits only, and nothing else may stand before, between or after.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace coordconv::detail {

enum class NumberForm { Integer, Decimal };

// When `text` is a number of `form`, the offset at which std::from_chars is
// to read it: past a leading "+", which from_chars does not take, at a "-",
// which it does. None when `text` is not such a number.
std::optional<std::size_t> NumberStart(std::string_view text, NumberForm form);

}  // namespace coordconv::detail
