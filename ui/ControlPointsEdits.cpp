#include "ui/ControlPointsWindow.h"

#include <algorithm>

#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>

#include "adjust/Solve.h"
#include "output/AnalysisLines.h"
#include "output/ModelTexts.h"
#include "ui/ControlPointsMessages.h"
#include "ui/ControlPointsTable.h"
#include "ui/ControlPointsTexts.h"
#include "ui/ProgramMessage.h"
#include "ui/QtWindowing.h"
#include "ui/UiTexts.h"

namespace coordconv {

void ControlPointsWindow::SetRole(std::size_t index, Role role) { session_.SetRole(index, role); }

void ControlPointsWindow::SetSelectedRoles(Role role) {
  std::vector<int> rows;
  for (const QModelIndex& i : table_->selectionModel()->selectedRows())
    rows.push_back(sorted_->mapToSource(i).row());
  if (rows.empty() && table_->currentIndex().isValid())
    rows.push_back(sorted_->mapToSource(table_->currentIndex()).row());
  std::vector<Role> roles = session_.Roles();
  for (const int r : rows)
    if (r >= 0 && static_cast<std::size_t>(r) < roles.size())
      roles[static_cast<std::size_t>(r)] = role;
  session_.SetRoles(roles,
                    points_texts::RolesStep(rows.size(), points_texts::WindowRoleName(role)));
}

void ControlPointsWindow::AddCommand(QAction* action) {
  if (more_ == nullptr) {
    more_ = new QPushButton(points_texts::MoreButton(), this);
    more_->setObjectName(QStringLiteral("More"));
    more_->setToolTip(points_texts::MoreTip());
    more_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    more_->setMenu(new QMenu(more_));
    outputsRow_->addWidget(more_);
    setTabOrder(save_, more_);
  }
  action->setParent(more_->menu());
  more_->menu()->addAction(action);
}

bool ControlPointsWindow::SelectPoint(std::int32_t id) {
  const std::optional<std::size_t> index = FindControlPoint(session_.Block(), id);
  if (!index) return false;
  const QModelIndex at = sorted_->mapFromSource(model_->index(static_cast<int>(*index), 0));
  table_->selectionModel()->setCurrentIndex(
      at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table_->scrollTo(at);
  return true;
}

void ControlPointsWindow::SetSigma(std::optional<double> sigma) {
  if (!session_.IsOpen()) return;
  if (session_.Sigma() == sigma) {
    ShowSigmaField();
    return;
  }
  session_.SetSigma(sigma);
}

void ControlPointsWindow::SetPointSigma(std::size_t index, std::optional<double> sigma) {
  if (sigma &&
      (*sigma < points_texts::kLeastPlausibleSigma || *sigma > points_texts::kMostPlausibleSigma) &&
      !AskProgramQuestion(
          this, points_texts::SigmaImplausible(
                    QString::number(*sigma, 'g', 12).replace(u'.', windowing_.DecimalSeparator()))))
    return;
  session_.SetPointSigma(index, sigma);
  AskCommonSigma();
}

void ControlPointsWindow::AskCommonSigma() {
  if (!session_.IsOpen() || session_.Sigma()) return;
  const auto& control = session_.Block().control;
  const auto own = static_cast<std::size_t>(std::count_if(
      control.begin(), control.end(), [](const ControlPair& p) { return p.sigma.has_value(); }));
  if (own == 0 || own == control.size()) return;
  session_.Settle();
  QInputDialog box(this);
  box.setObjectName(QStringLiteral("CommonSigmaDialog"));
  box.setWindowTitle(points_texts::CommonSigmaTitle());
  box.setInputMode(QInputDialog::TextInput);
  box.setLabelText(points_texts::CommonSigmaPrompt(own, control.size() - own));
  // The proposal: σ0 of the fit with unit weights, the points' own σ set
  // aside, in the file's units as the common σ is.
  ControlBlock unweighted = session_.Block();
  for (ControlPair& p : unweighted.control) p.sigma.reset();
  const auto fit = Solve(session_.CurrentModel(), unweighted, kFitOnly);
  box.setTextValue(
      fit && fit->sigma0
          ? QString::number(*fit->sigma0, 'g', 4).replace(u'.', windowing_.DecimalSeparator())
          : QString());
  box.setOkButtonText(points_texts::CommonSigmaTake());
  box.setCancelButtonText(ui_texts::Cancel());
  if (box.exec() != QDialog::Accepted) return;
  sigma_->setText(box.textValue());
  TakeSigmaField();
}

bool ControlPointsWindow::EditPoint(std::size_t index, const ControlPair& point) {
  const auto edited = session_.EditPoint(index, point);
  if (!edited) {
    SetStatus(EditRefusalText(edited.error()).trimmed());
    return false;
  }
  return true;
}

void ControlPointsWindow::TakeSigmaField() {
  const Expected<std::optional<double>, EntryFault> sigma = ParseSigma(sigma_->text());
  if (!sigma) {
    // The text stays as typed, to be mended, with the reason beside it.
    sigmaFault_->setText(sigma.error() == EntryFault::NotPositive ? points_texts::SigmaNotPositive()
                                                                  : points_texts::SigmaNotNumber());
    sigmaFault_->setVisible(true);
    SetStatus(points_texts::SigmaRefused());
    return;
  }
  sigmaFault_->setVisible(false);
  if (*sigma && session_.Sigma() != *sigma &&
      (**sigma < points_texts::kLeastPlausibleSigma ||
       **sigma > points_texts::kMostPlausibleSigma) &&
      !AskProgramQuestion(this, points_texts::SigmaImplausible(sigma_->text().trimmed()))) {
    ShowSigmaField();
    return;
  }
  SetSigma(*sigma);
}

void ControlPointsWindow::ShowSigmaField() {
  const std::optional<double> sigma = session_.Sigma();
  const QString text =
      sigma ? QString::number(*sigma, 'g', 12).replace(u'.', windowing_.DecimalSeparator())
            : QString();
  if (sigma_->text() != text) sigma_->setText(text);
}

void ControlPointsWindow::ShowCorrelations() {
  FillCorrelations();
  correlationWindow_->show();
  correlationWindow_->raise();
  correlationWindow_->activateWindow();
}

void ControlPointsWindow::FillCorrelations() {
  const auto& solution = session_.LastFit();
  const Solution::Correlation empty;
  const Solution::Correlation& c = solution ? solution->correlation : empty;
  const auto n = static_cast<int>(c.unknowns.size());
  correlationTable_->clear();
  correlationTable_->setRowCount(n);
  correlationTable_->setColumnCount(n);
  QStringList names;
  for (const std::string& u : c.unknowns) names.append(QString::fromStdString(u));
  // The similarity's unknowns by the coefficients of the results, which
  // write each of them twice.
  if (solution && solution->model == Model::Similarity && names.size() == 4) {
    names[2] = points_texts::SimilarityScaleName();
    names[3] = points_texts::SimilarityRotationName();
  }
  correlationTable_->setHorizontalHeaderLabels(names);
  correlationTable_->setVerticalHeaderLabels(names);
  const QChar d = windowing_.DecimalSeparator();
  for (int j = 0; j < n; ++j) {
    const auto row = static_cast<std::size_t>(j);
    for (int k = 0; k < n; ++k) {
      const auto column = static_cast<std::size_t>(k);
      if (row >= c.matrix.size() || column >= c.matrix[row].size()) continue;
      auto* item = new QTableWidgetItem(FixedNumber(c.matrix[row][column], 3, d));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      item->setToolTip(points_texts::CorrelationTip(names[j], names[k]));
      correlationTable_->setItem(j, k, item);
    }
  }
  correlationTable_->resizeColumnsToContents();
  correlations_->setEnabled(n > 0);
}

void ControlPointsWindow::RunSnooping() {
  if (!session_.IsOpen()) return;
  const QChar d = windowing_.DecimalSeparator();
  QStringList lines;
  lines.append(points_texts::SnoopingHeading(ModelTitle(session_.CurrentModel())));
  snooping_running_ = true;
  const Expected<Snooping, SnoopRefusal> snooped = session_.Snoop();
  snooping_running_ = false;
  if (!snooped) {
    lines.append(points_texts::SnoopingFailed());
    ShowSnooping(lines);
    return;
  }
  lines.append(SnoopingStepLines(*snooped, d));
  ShowSnooping(lines);
  snooping_ = *snooped;
}

}  // namespace coordconv
