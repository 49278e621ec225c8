#include "state/NumberSyntax.h"

namespace coordconv::detail {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves `i` past the digits that stand there and counts them.
std::size_t SkipDigits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}

}  // namespace

std::optional<std::size_t> NumberStart(std::string_view text, NumberForm form) {
  const bool plus = !text.empty() && text[0] == '+';
  std::size_t i = plus || (!text.empty() && text[0] == '-') ? 1 : 0;
  std::size_t digits = SkipDigits(text, i);
  if (form == NumberForm::Decimal) {
    if (i < text.size() && text[i] == '.') {
      ++i;
      digits += SkipDigits(text, i);
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
      if (SkipDigits(text, i) == 0) return std::nullopt;
    }
  } else if (digits == 0) {
    return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return plus ? 1 : 0;
}

}  // namespace coordconv::detail
