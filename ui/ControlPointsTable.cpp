#include "ui/ControlPointsTable.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_map>

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLocale>
#include <QTimer>

#include "commands/ControlPointsSession.h"
#include "output/AnalysisLines.h"
#include "ui/ControlPointsTexts.h"

namespace coordconv {
namespace {

constexpr Role kRoles[] = {Role::Control, Role::Check, Role::Excluded};

const QColor kSuspectBackground(0xf6, 0xc6, 0xc6);
const QColor kSuspectText(0x8b, 0x10, 0x10);
const QColor kWeakBackground(0xff, 0xe4, 0xbd);
const QColor kCheckText(0x00, 0x69, 0x5c);
const QColor kExcludedText(0x80, 0x80, 0x80);

static_assert(std::size(points_texts::kColumnTexts) == ControlPointsModel::kColumns);

QString Utf16(const char16_t* text) { return QString::fromUtf16(text); }

QString MarkTip(ControlPointsModel::Mark mark) {
  switch (mark) {
    case ControlPointsModel::Mark::Suspect:
      return points_texts::SuspectTip();
    case ControlPointsModel::Mark::Weak:
      return points_texts::WeakTip();
    case ControlPointsModel::Mark::Check:
      return points_texts::CheckTip();
    case ControlPointsModel::Mark::Excluded:
      return points_texts::ExcludedTip();
    case ControlPointsModel::Mark::None:
      break;
  }
  return {};
}

}  // namespace

ControlPointsModel::ControlPointsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ControlPointsModel::Show(const ControlPointsSession& session, QChar decimalSeparator,
                              bool newFile) {
  const auto& control = session.Block().control;
  const bool samePoints = !newFile && session_ == &session && figures_.size() == control.size() &&
                          decimal_ == decimalSeparator;
  if (!samePoints) beginResetModel();
  session_ = &session;
  decimal_ = decimalSeparator;
  figures_.assign(control.size(), Figures{});
  if (const auto& s = session.LastFit()) {
    if (!session.Refitting()) {
      for (const PointAnalysis& p : s->points)
        if (p.index < figures_.size()) figures_[p.index].fit = &p;
      for (const CheckPointResult& c : s->checkPoints)
        if (c.index < figures_.size()) figures_[c.index].check = &c;
    }
    // The points left out by their identifiers, as the solution lists them
    // among the new points.
    std::unordered_map<std::int32_t, std::size_t> rows;
    for (std::size_t i = 0; i < control.size(); ++i)
      if (control[i].role == Role::Excluded) rows.emplace(control[i].id, i);
    for (const NewPointAnalysis& np : s->newPoints)
      if (np.kind == NewPointAnalysis::Kind::Excluded)
        if (const auto at = rows.find(np.id); at != rows.end()) figures_[at->second].left = &np;
    if (session.Refitting()) {
      std::unordered_map<std::int32_t, std::size_t> byId;
      for (std::size_t i = 0; i < control.size(); ++i) byId.emplace(control[i].id, i);
      for (const PointAnalysis& p : s->points)
        if (const auto at = byId.find(p.id); at != byId.end()) figures_[at->second].fit = &p;
      for (const CheckPointResult& c : s->checkPoints)
        if (const auto at = byId.find(c.id); at != byId.end()) figures_[at->second].check = &c;
    }
  }
  if (!samePoints) {
    endResetModel();
  } else if (!figures_.empty()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
  }
}

int ControlPointsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(figures_.size());
}

int ControlPointsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

ControlPointsModel::Mark ControlPointsModel::MarkOf(int row) const {
  const ControlPair& p = session_->Block().control[static_cast<std::size_t>(row)];
  const Figures& f = figures_[static_cast<std::size_t>(row)];
  if (p.role == Role::Check) return Mark::Check;
  if (p.role == Role::Excluded) return Mark::Excluded;
  if (f.fit != nullptr && f.fit->suspect) return Mark::Suspect;
  if (f.fit != nullptr && f.fit->Weak()) return Mark::Weak;
  return Mark::None;
}

std::optional<double> ControlPointsModel::Value(int row, int column) const {
  const ControlPair& p = session_->Block().control[static_cast<std::size_t>(row)];
  const Figures& f = figures_[static_cast<std::size_t>(row)];
  switch (column) {
    case kId:
      return p.id;
    case kKnownX:
      return p.X;
    case kKnownY:
      return p.Y;
    case kMeasuredX:
      return p.x;
    case kMeasuredY:
      return p.y;
    case kRole:
      return static_cast<double>(p.role);
    case kSigma:
      return SigmaOf(row);
    default:
      break;
  }
  if (f.left != nullptr && std::isfinite(f.left->X) && std::isfinite(f.left->Y)) {
    // A point left out shows its discrepancy from the fit as a check
    // point does: transformed minus known.
    const double dX = f.left->X - p.X, dY = f.left->Y - p.Y;
    if (column == kVx) return dX;
    if (column == kVy) return dY;
    if (column == kV) return std::hypot(dX, dY);
    return std::nullopt;
  }
  if (f.check != nullptr) {
    // A check point shows its discrepancy where the others show residuals.
    if (column == kVx) return f.check->dX;
    if (column == kVy) return f.check->dY;
    if (column == kV) return std::hypot(f.check->dX, f.check->dY);
    return std::nullopt;
  }
  if (f.fit == nullptr) return std::nullopt;
  const PointAnalysis& a = *f.fit;
  switch (column) {
    case kVx:
      return a.vx;
    case kVy:
      return a.vy;
    case kV:
      return std::hypot(a.vx, a.vy);
    case kRedundancyX:
      return a.redundancyX;
    case kRedundancyY:
      return a.redundancyY;
    case kTauX:
      return a.tauX;
    case kTauY:
      return a.tauY;
    case kLooX:
      return a.looX;
    case kLooY:
      return a.looY;
    case kWx:
      return a.wX;
    case kWy:
      return a.wY;
    case kBlunderX:
      return a.blunderX;
    case kBlunderY:
      return a.blunderY;
    case kMdbX:
      return a.mdbX;
    case kMdbY:
      return a.mdbY;
    default:
      return std::nullopt;
  }
}

std::optional<double> ControlPointsModel::SigmaOf(int row, bool* own) const {
  const ControlPair& p = session_->Block().control[static_cast<std::size_t>(row)];
  if (own != nullptr) *own = p.sigma.has_value();
  return p.sigma ? p.sigma : session_->Block().sigma;
}

QVariant ControlPointsModel::Text(int row, int column) const {
  const ControlPair& p = session_->Block().control[static_cast<std::size_t>(row)];
  if (column == kId) return QString::number(p.id);
  if (column == kRole) return points_texts::WindowRoleName(p.role);
  const std::optional<double> v = Value(row, column);
  if (!v) return {};
  // A standard deviation as it was given, to its last digit.
  if (column == kSigma) return QString::number(*v, 'g', 12).replace(u'.', decimal_);
  // A figure of the fit too large for its column in four significant
  // digits and a power of ten.
  if (column >= kVx && std::isfinite(*v) && std::abs(*v) >= 1e6)
    return QString::number(*v, 'g', 4).replace(u'.', decimal_);
  const int decimals = column == kTauX || column == kTauY || column == kWx || column == kWy ? 2 : 3;
  return FixedNumber(*v, decimals, decimal_);
}

QVariant ControlPointsModel::data(const QModelIndex& index, int role) const {
  if (session_ == nullptr || !index.isValid() || index.row() >= rowCount() ||
      index.column() >= kColumns ||
      static_cast<std::size_t>(index.row()) >= session_->Block().control.size())
    return {};
  const int row = index.row(), column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return Text(row, column);
    case Qt::EditRole:
      // The cell of a point without a σ of its own edits as empty.
      if (column == kSigma) {
        const auto& own = session_->Block().control[static_cast<std::size_t>(row)].sigma;
        return own ? QString::number(*own, 'g', 12).replace(u'.', decimal_) : QString();
      }
      if (column == kRole)
        return static_cast<int>(session_->Block().control[static_cast<std::size_t>(row)].role);
      // A coordinate to its last digit, so that an edit left as it is
      // changes nothing.
      if (column >= kKnownX && column <= kMeasuredY)
        if (const std::optional<double> v = Value(row, column))
          return QString::number(*v, 'g', QLocale::FloatingPointShortest).replace(u'.', decimal_);
      return Text(row, column);
    case kSortRole: {
      const std::optional<double> v = Value(row, column);
      return v ? QVariant(*v) : QVariant();
    }
    case kMarkRole:
      return static_cast<int>(MarkOf(row));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(column == kRole ? Qt::AlignLeft | Qt::AlignVCenter
                                                 : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      switch (MarkOf(row)) {
        case Mark::Suspect:
          return QBrush(kSuspectBackground);
        case Mark::Weak:
          return QBrush(kWeakBackground);
        default:
          return {};
      }
    case Qt::ForegroundRole:
      if (bool own = true; column == kSigma && SigmaOf(row, &own) && !own)
        return QBrush(kExcludedText);
      switch (MarkOf(row)) {
        case Mark::Suspect:
          return QBrush(kSuspectText);
        case Mark::Check:
          return QBrush(kCheckText);
        case Mark::Excluded:
          return QBrush(kExcludedText);
        default:
          return {};
      }
    case Qt::FontRole:
      if (MarkOf(row) == Mark::Check ||
          (column == kSigma && !session_->Block().control[static_cast<std::size_t>(row)].sigma &&
           session_->Block().sigma)) {
        QFont italic;
        italic.setItalic(true);
        return italic;
      }
      return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
      QString tip = MarkTip(MarkOf(row));
      if (column == kRole)
        tip += (tip.isEmpty() ? QString() : QStringLiteral(" ")) + points_texts::RoleEditTip();
      if (bool own = true; column == kSigma && SigmaOf(row, &own))
        tip += (tip.isEmpty() ? QString() : QStringLiteral(" ")) +
               (own ? points_texts::OwnSigmaTip() : points_texts::CommonSigmaTip());
      if (column == kSigma)
        tip += (tip.isEmpty() ? QString() : QStringLiteral(" ")) + points_texts::SigmaEditTip();
      if (column >= kId && column <= kMeasuredY)
        tip +=
            (tip.isEmpty() ? QString() : QStringLiteral(" ")) + points_texts::CoordinateEditTip();
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
      return {};
  }
}

QVariant ControlPointsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole) return Utf16(points_texts::kColumnTexts[section].header);
  if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
    return Utf16(points_texts::kColumnTexts[section].tip);
  return {};
}

Qt::ItemFlags ControlPointsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && (index.column() <= kRole || index.column() == kSigma))
    f |= Qt::ItemIsEditable;
  return f;
}

Expected<std::optional<double>, EntryFault> ParseSigma(const QString& text) {
  if (text.trimmed().isEmpty()) return std::optional<double>();
  const Expected<double, EntryFault> v = ParseCoordinate(text);
  if (!v) return Unexpected{v.error()};
  if (!(*v > 0.0)) return Unexpected{EntryFault::NotPositive};
  return std::optional<double>(*v);
}

Expected<double, EntryFault> ParseCoordinate(const QString& text) {
  QString t = text.trimmed();
  t.replace(u',', u'.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return Unexpected{EntryFault::NotNumber};
  if (!std::isfinite(v)) return Unexpected{EntryFault::NotFinite};
  return v;
}

bool ControlPointsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (session_ == nullptr || role != Qt::EditRole || !index.isValid() ||
      index.row() >= rowCount() ||
      static_cast<std::size_t>(index.row()) >= session_->Block().control.size())
    return false;
  if (index.column() >= kId && index.column() <= kMeasuredY) {
    const auto row = static_cast<std::size_t>(index.row());
    ControlPair point = session_->Block().control[row];
    if (index.column() == kId) {
      bool ok = false;
      const int id = value.toString().trimmed().toInt(&ok);
      if (!ok) return false;
      point.id = id;
    } else {
      const Expected<double, EntryFault> v = ParseCoordinate(value.toString());
      if (!v) return false;
      double* const fields[] = {&point.X, &point.Y, &point.x, &point.y};
      *fields[index.column() - kKnownX] = *v;
    }
    return pointRequest_ && pointRequest_(row, point);
  }
  if (index.column() == kSigma) {
    const Expected<std::optional<double>, EntryFault> parsed = ParseSigma(value.toString());
    if (!parsed) {
      if (sigmaRefusal_) sigmaRefusal_(parsed.error());
      return false;
    }
    const std::optional<double>& sigma = *parsed;
    const auto row = static_cast<std::size_t>(index.row());
    if (session_->Block().control[row].sigma != sigma && sigmaRequest_) sigmaRequest_(row, sigma);
    return true;
  }
  if (index.column() != kRole) return false;
  bool ok = false;
  const int wanted = value.toInt(&ok);
  if (!ok) return false;
  for (const Role r : kRoles)
    if (static_cast<int>(r) == wanted) {
      const auto row = static_cast<std::size_t>(index.row());
      if (session_->Block().control[row].role != r && request_) request_(row, r);
      return true;
    }
  return false;
}

QWidget* RoleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("RoleEditor"));
  box->setAccessibleName(points_texts::RoleEditorName());
  for (const Role r : kRoles) box->addItem(points_texts::WindowRoleName(r), static_cast<int>(r));
  // The list opens with the editor, once the editor stands in its cell, so
  // that one click or the arrows and Enter choose; a role chosen is the
  // edit's end, and the fit follows at once.
  QTimer::singleShot(0, box, [box] {
    if (box->isVisible()) box->showPopup();
  });
  connect(box, &QComboBox::activated, this, [this, box](int) {
    auto* self = const_cast<RoleDelegate*>(this);
    emit self->commitData(box);
    emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
  });
  return box;
}

void RoleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* box = static_cast<QComboBox*>(editor);
  const int at = box->findData(index.data(Qt::EditRole).toInt());
  if (at >= 0) box->setCurrentIndex(at);
}

void RoleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  auto* box = static_cast<QComboBox*>(editor);
  model->setData(index, box->currentData(), Qt::EditRole);
}

}  // namespace coordconv
