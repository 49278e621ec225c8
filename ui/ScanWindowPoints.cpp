// The digitizing window's points: a click's point asked for and added, a
// marker's moved, the selected ones deleted, the known points read, and the
// points saved (ScanWindow.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "adjust/ModelRegistry.h"
#include "commands/ControlPointsSession.h"
#include "input/GcpFile.h"
#include "input/ReadControlFile.h"
#include "output/AnalysisLines.h"
#include "ui/ControlPointsTable.h"
#include "ui/DigitizingTexts.h"
#include "ui/QtWindowing.h"
#include "ui/ScanTiles.h"
#include "ui/ScanWindow.h"
#include "ui/UiTexts.h"

namespace coordconv {

std::int32_t ScanWindow::NextIdentifier() const {
  std::int32_t last = 0;
  for (const ControlPair& p : session_.Block().control) last = std::max(last, p.id);
  for (const NewPoint& p : session_.Block().newPoints) last = std::max(last, p.id);
  return last < std::numeric_limits<std::int32_t>::max() ? last + 1 : 0;
}

std::optional<ScanWindow::PointEntry> ScanWindow::AskWithDialog(double x, double y,
                                                                const PointEntry& proposal,
                                                                bool newPoint) {
  const QChar d = windowing_.DecimalSeparator();
  QDialog dialog(this);
  dialog.setWindowTitle(newPoint ? digitizing_texts::NewPointDialogTitle()
                                 : digitizing_texts::PointDialogTitle());
  auto* form = new QFormLayout(&dialog);
  const int decimals = tiles_ && tiles_->Info().geotransform ? 3 : 2;
  form->addRow(new QLabel(
      digitizing_texts::MeasuredAt(FixedNumber(x, decimals, d), FixedNumber(y, decimals, d)),
      &dialog));
  auto* id = new QLineEdit(QString::number(proposal.id), &dialog);
  auto* known = new QLineEdit(proposal.X ? FixedNumber(*proposal.X, 3, d) : QString(), &dialog);
  auto* knownY = new QLineEdit(proposal.Y ? FixedNumber(*proposal.Y, 3, d) : QString(), &dialog);
  auto* sigma = new QLineEdit(&dialog);
  // An identifier of the known points fills in their coordinates.
  connect(id, &QLineEdit::textEdited, &dialog, [&, known, knownY](const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) return;
    for (const ControlPair& k : known_)
      if (k.id == n) {
        known->setText(FixedNumber(k.X, 3, d));
        knownY->setText(FixedNumber(k.Y, 3, d));
      }
  });
  form->addRow(digitizing_texts::IdentifierCaption(), id);
  if (newPoint) {
    known->hide();
    knownY->hide();
    sigma->hide();
    if (proposal.X && proposal.Y)
      form->addRow(new QLabel(digitizing_texts::TransformedAt(FixedNumber(*proposal.X, 3, d),
                                                              FixedNumber(*proposal.Y, 3, d)),
                              &dialog));
  } else {
    form->addRow(digitizing_texts::KnownXCaption(), known);
    form->addRow(digitizing_texts::KnownYCaption(), knownY);
    form->addRow(digitizing_texts::SigmaCaption(), sigma);
    if (proposal.X) form->addRow(new QLabel(digitizing_texts::PredictedNote(), &dialog));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(ui_texts::Ok());
  buttons->button(QDialogButtonBox::Cancel)->setText(ui_texts::Cancel());
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  PointEntry entry;
  auto* error = new QLabel(&dialog);
  error->setStyleSheet(QStringLiteral("color: #b00020"));
  form->addRow(error);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    bool ok = false;
    const int n = id->text().trimmed().toInt(&ok);
    const auto X = ParseCoordinate(known->text().trimmed());
    const auto Y = ParseCoordinate(knownY->text().trimmed());
    const auto s = ParseSigma(sigma->text().trimmed());
    if (!ok || n == 0) {
      error->setText(digitizing_texts::IdentifierCaption());
      id->setFocus();
    } else if (newPoint) {
      entry = {n, std::nullopt, std::nullopt, std::nullopt};
      dialog.accept();
    } else if (!X) {
      error->setText(digitizing_texts::KnownXCaption());
      known->setFocus();
    } else if (!Y) {
      error->setText(digitizing_texts::KnownYCaption());
      knownY->setFocus();
    } else if (!s) {
      error->setText(digitizing_texts::SigmaCaption());
      sigma->setFocus();
    } else {
      entry = {n, *X, *Y, *s};
      dialog.accept();
    }
  });
  QLineEdit* first = newPoint ? id : known;
  first->setFocus();
  first->selectAll();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return entry;
}

std::optional<TransformedPoint> ScanWindow::Predicted(double x, double y) const {
  const auto& fit = session_.LastFit();
  if (!fit) return std::nullopt;
  const Transformation& t = fit->transformation;
  const TransformModel& model = ModelOf(t.model);
  if (model.BeyondHorizon(t, x, y)) return std::nullopt;
  const TransformedPoint p = model.Evaluate(t, x, y);
  if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return std::nullopt;
  return p;
}

ScanWindow::PointEntry ScanWindow::ProposalAt(const exchange::MeasuredPoint& m) {
  // Points digitized with no file open begin a session of their own.
  if (!session_.IsOpen()) session_.OpenEmpty(QFileInfo(path_).fileName());
  PointEntry proposal;
  proposal.id = NextIdentifier();
  if (const auto p = Predicted(m.x, m.y)) {
    proposal.X = p->X;
    proposal.Y = p->Y;
  }
  return proposal;
}

void ScanWindow::AddNewPointAt(exchange::ScanPlace place) {
  if (tiles_ == nullptr) return;
  const exchange::MeasuredPoint m = exchange::MeasuredOf(tiles_->Info(), place.column, place.row);
  const PointEntry proposal = ProposalAt(m);
  const std::optional<PointEntry> entry = ask_(m.x, m.y, proposal, true);
  if (!entry) return;
  const auto added = session_.AddNewPoint({entry->id, m.x, m.y});
  if (!added) {
    status_->setText(digitizing_texts::PointRefused(EditRefusalText(added.error())));
    return;
  }
  status_->setText(digitizing_texts::PointAdded(entry->id));
}

void ScanWindow::MoveNewPointTo(std::size_t index, exchange::ScanPlace place) {
  if (tiles_ == nullptr) return;
  const exchange::MeasuredPoint m = exchange::MeasuredOf(tiles_->Info(), place.column, place.row);
  const auto moved = session_.MoveNewPoint(index, m.x, m.y);
  if (!moved) status_->setText(EditRefusalText(moved.error()));
  ShowMarkers();
}

void ScanWindow::AddPointAt(exchange::ScanPlace place) {
  if (tiles_ == nullptr) return;
  const exchange::MeasuredPoint m = exchange::MeasuredOf(tiles_->Info(), place.column, place.row);
  PointEntry proposal = ProposalAt(m);
  if (!known_.empty()) {
    // The known point it is likely to be: the unused one nearest to the
    // prediction, or with no fit yet the first unused one.
    std::set<std::int32_t> used;
    for (const ControlPair& c : session_.Block().control) used.insert(c.id);
    const ControlPair* best = nullptr;
    double nearest = std::numeric_limits<double>::infinity();
    for (const ControlPair& k : known_) {
      if (used.count(k.id) > 0) continue;
      const double distance = proposal.X ? std::hypot(k.X - *proposal.X, k.Y - *proposal.Y) : 0.0;
      if (best == nullptr || distance < nearest) {
        best = &k;
        nearest = distance;
      }
      if (!proposal.X) break;
    }
    if (best != nullptr) proposal = {best->id, best->X, best->Y, std::nullopt};
  }
  const std::optional<PointEntry> entry = ask_(m.x, m.y, proposal, false);
  if (!entry || !entry->X || !entry->Y) return;
  ControlPair point;
  point.id = entry->id;
  point.X = *entry->X;
  point.Y = *entry->Y;
  point.x = m.x;
  point.y = m.y;
  point.sigma = entry->sigma;
  const auto added = session_.AddPoint(point);
  if (!added) {
    status_->setText(digitizing_texts::PointRefused(EditRefusalText(added.error())));
    return;
  }
  status_->setText(digitizing_texts::PointAdded(point.id));
  SelectRow(*added);
}

void ScanWindow::MovePointTo(std::size_t index, exchange::ScanPlace place) {
  if (tiles_ == nullptr) return;
  const exchange::MeasuredPoint m = exchange::MeasuredOf(tiles_->Info(), place.column, place.row);
  const auto moved = session_.MovePoint(index, Side::Measured, m.x, m.y);
  if (!moved) status_->setText(EditRefusalText(moved.error()));
  ShowMarkers();
}

void ScanWindow::DeleteSelected() {
  std::set<std::size_t> rows;
  for (const QModelIndex& i : table_->selectionModel()->selectedRows())
    rows.insert(static_cast<std::size_t>(i.row()));
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) (void)session_.DeletePoint(*it);
  std::set<std::size_t> newRows;
  for (const QModelIndex& i : newTable_->selectionModel()->selectedRows())
    newRows.insert(static_cast<std::size_t>(i.row()));
  for (auto it = newRows.rbegin(); it != newRows.rend(); ++it) (void)session_.DeleteNewPoint(*it);
}

bool ScanWindow::LoadKnownPoints(const QString& path) {
  auto read = ReadKnownPoints(path, windowing_);
  if (!read) return false;
  known_ = std::move(*read);
  status_->setText(
      digitizing_texts::KnownRead(static_cast<int>(known_.size()), QFileInfo(path).fileName()));
  return true;
}

bool ScanWindow::SavePoints(const QString& path) {
  if (path.endsWith(QLatin1String(".points"), Qt::CaseInsensitive)) {
    session_.Settle();
    const auto& fit = session_.LastFit();
    if (!fit) {
      windowing_.MessageBox(digitizing_texts::NoFitForGcp());
      return false;
    }
    const auto written = WriteGcpFile(*fit, path, session_.Crs());
    if (!written) {
      windowing_.MessageBox(digitizing_texts::NotSaved(path, written.error()));
      return false;
    }
  } else if (const auto saved = session_.SaveAsInput(path); !saved) {
    windowing_.MessageBox(digitizing_texts::NotSaved(path, QString()));
    return false;
  }
  status_->setText(digitizing_texts::PointsSaved(path));
  return true;
}

}  // namespace coordconv
