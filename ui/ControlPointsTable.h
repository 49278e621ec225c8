// The table of the control-points window: one row per control point of the
// file, whatever its role, with its coordinates, its role and the figures of
// the fit; and the delegate that edits the role with a combo box.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QChar>
#include <QStyledItemDelegate>

#include "adjust/ControlBlock.h"
#include "adjust/Solution.h"
#include "outcome/Expected.h"
#include "output/AnalysisLines.h"

namespace coordconv {

class ControlPointsSession;

// Why a number typed into the table or the σ field was refused.
enum class EntryFault {
  NotNumber,    // not a number
  NotFinite,    // infinite or not a number
  NotPositive,  // a σ that is zero or negative
};

class ControlPointsModel : public QAbstractTableModel {
 public:
  enum Column {
    kId,
    kKnownX,
    kKnownY,
    kMeasuredX,
    kMeasuredY,
    kRole,
    kVx,
    kVy,
    kV,
    kRedundancyX,
    kRedundancyY,
    kTauX,
    kTauY,
    kLooX,
    kLooY,
    kSigma,
    kWx,
    kWy,
    kBlunderX,
    kBlunderY,
    kMdbX,
    kMdbY,
    kColumns
  };
  // The value a column sorts by: the figure itself, not its text; none for
  // an empty cell, which sorts after every figure.
  static constexpr int kSortRole = Qt::UserRole;
  // Which mark a row carries, as a Mark.
  static constexpr int kMarkRole = Qt::UserRole + 1;
  enum class Mark { None, Suspect, Weak, Check, Excluded };

  explicit ControlPointsModel(QObject* parent);

  // Shows the session's points and its last fit, numbers with the given
  // decimal separator: the same rows with their figures renewed, or, for
  // `newFile` or when points came or went, rows made anew. A fit of the
  // points before their latest changes gives each point the figures of the
  // point with its identifier. Contract: the session outlives the model,
  // and Show is called after every change of the session.
  void Show(const ControlPointsSession& session, QChar decimalSeparator, bool newFile);

  // What an edit of a role asks for: the row's index among the control
  // points and the role. The model does not change the role itself; the
  // owner does, and calls Show.
  using RoleRequest = std::function<void(std::size_t index, Role role)>;
  void SetRoleRequest(RoleRequest request) { request_ = std::move(request); }
  // What an edit of a point's identifier or coordinates asks for: the
  // point as edited, everything else as it was. Returns whether the edit
  // was taken.
  using PointRequest = std::function<bool(std::size_t index, const ControlPair& point)>;
  void SetPointRequest(PointRequest request) { pointRequest_ = std::move(request); }
  // What an edit of a point's own a-priori sigma asks for (none: the
  // field emptied), in the same way.
  using SigmaRequest = std::function<void(std::size_t index, std::optional<double> sigma)>;
  void SetSigmaRequest(SigmaRequest request) { sigmaRequest_ = std::move(request); }
  // What a σ typed into a point's cell and refused tells, with its fault.
  using SigmaRefusal = std::function<void(EntryFault fault)>;
  void SetSigmaRefusal(SigmaRefusal refusal) { sigmaRefusal_ = std::move(refusal); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  // What the solution says of one control point.
  struct Figures {
    const PointAnalysis* fit = nullptr;       // in the fit
    const CheckPointResult* check = nullptr;  // a check point
    const NewPointAnalysis* left = nullptr;   // left out, transformed as a new point
  };
  // The σ a point takes in the fit: its own, else the common one; and
  // whether it is its own.
  std::optional<double> SigmaOf(int row, bool* own = nullptr) const;
  Mark MarkOf(int row) const;
  std::optional<double> Value(int row, int column) const;
  QVariant Text(int row, int column) const;

  const ControlPointsSession* session_ = nullptr;
  std::vector<Figures> figures_;  // one per row
  QChar decimal_ = u'.';
  RoleRequest request_;
  SigmaRequest sigmaRequest_;
  SigmaRefusal sigmaRefusal_;
  PointRequest pointRequest_;
};

// A standard deviation as typed: empty is none; otherwise a positive
// finite number, with a point or a comma before the decimals.
Expected<std::optional<double>, EntryFault> ParseSigma(const QString& text);

// A coordinate as typed: a finite number, with a point or a comma before
// the decimals.
Expected<double, EntryFault> ParseCoordinate(const QString& text);

// Edits a role with a combo box of the three roles, its list open; choosing
// one commits it at once, so that the fit follows without leaving the cell.
class RoleDelegate : public QStyledItemDelegate {
 public:
  explicit RoleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
};

}  // namespace coordconv
