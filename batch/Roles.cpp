#include "batch/Roles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "adjust/ControlBlock.h"
#include "batch/BatchTexts.h"

namespace coordconv {
namespace {

std::optional<std::vector<std::int32_t>> IdList(const QString& text) {
  std::vector<std::int32_t> ids;
  for (const QString& field : text.split(u',')) {
    const std::string t = field.trimmed().toStdString();
    std::int32_t id = 0;
    const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, t.data() + t.size(), id);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || id == 0)
      return std::nullopt;
    ids.push_back(id);
  }
  return ids;
}

// A positive finite number, the whole text.
std::optional<double> PositiveNumber(const QString& text) {
  const std::string t = text.toStdString();
  double v = 0.0;
  const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, t.data() + t.size(), v);
  if (t.empty() || first == t.data() + t.size() || ec != std::errc() ||
      end != t.data() + t.size() || !std::isfinite(v) || !(v > 0.0))
    return std::nullopt;
  return v;
}

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

QStringList RoleFlags() { return {QStringLiteral("--snoop")}; }

QStringList RoleValuedOptions() {
  return {QStringLiteral("--exclude"), QStringLiteral("--check"), QStringLiteral("--sigma")};
}

QStringList RoleListOptions() { return {QStringLiteral("--exclude"), QStringLiteral("--check")}; }

RoleOption TakeRoleOption(const Option& option, RoleRequest& roles) {
  if (option.name == QStringLiteral("--snoop")) {
    roles.snoop = true;
    return RoleOption::Taken;
  }
  if (option.name == QStringLiteral("--sigma")) {
    const QString text = option.value.value_or(QString());
    roles.sigma = PositiveNumber(text);
    if (!roles.sigma) {
      Complain(SigmaText(text));
      return RoleOption::Refused;
    }
    return RoleOption::Taken;
  }
  const bool exclude = option.name == QStringLiteral("--exclude");
  if (!exclude && option.name != QStringLiteral("--check")) return RoleOption::NotOne;
  const auto ids = IdList(option.value.value_or(QString()));
  if (!ids) {
    Complain(IdentifierListText(option.name, option.value.value_or(QString())));
    return RoleOption::Refused;
  }
  std::vector<std::int32_t>& to = exclude ? roles.excluded : roles.check;
  const std::vector<std::int32_t>& other = exclude ? roles.check : roles.excluded;
  for (const std::int32_t id : *ids) {
    if (Contains(other, id)) {
      Complain(ExcludedAndCheckText(id));
      return RoleOption::Refused;
    }
    if (!Contains(to, id)) to.push_back(id);
  }
  return RoleOption::Taken;
}

bool RolesNameControlPoints(const ProgramState& s, const RoleRequest& roles) {
  if (const auto unknown = FirstUnknownControlPoint(s, roles)) {
    Complain(NoSuchControlPointText(*unknown, s.InputFileName));
    return false;
  }
  return true;
}

bool EveryPointHasASigma(const ProgramState& s, const RoleRequest& roles) {
  if (const auto without = FirstPointWithoutSigma(s, roles)) {
    Complain(PointWithoutSigmaText(without->id, without->line, s.InputFileName));
    return false;
  }
  return true;
}

bool ListsHaveAPointInCommon(const ProgramState& s, const QString& reference,
                             const QString& measured) {
  if (!s.Block || !s.Block->control.empty()) return true;
  Complain(NoCommonPointText(reference, measured));
  return false;
}

}  // namespace coordconv
