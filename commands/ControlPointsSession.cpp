#include "commands/ControlPointsSession.h"

#include <cstddef>
#include <memory>
#include <utility>

#include <QSaveFile>

#include "commands/ComputeTransformation.h"
#include "commands/ControlBlockOf.h"
#include "output/InputFile.h"
#include "state/SameFile.h"

namespace coordconv {

QString SameAsInputFileText() {
  return QStringLiteral(
      " Το νέο αρχείο εισόδου δεν μπορεί να γραφτεί πάνω στο ίδιο το αρχείο εισόδου");
}

QString BeyondPointTableSaveText() {
  return QStringLiteral(
             " Τα σημεία δεν χωρούν σε αρχείο εισόδου της μορφής του προγράμματος, που δέχεται "
             "έως %1 εγγραφές· αποθήκευσέ τα ως αρχείο CSV, με όνομα που τελειώνει σε .csv")
      .arg(kMaxRecords);
}

ReadOutcome ControlPointsSession::Open(const QString& inputFile, Windowing& w) {
  ProgramState read;
  read.InputFileName = inputFile;
  read.FileChosen[1] = true;
  ReadOutcome outcome = ReadControlFile(read, w, RecordLimit::Unlimited);
  return Adopt(std::move(read), std::move(outcome), w, inputFile, QString());
}

ReadOutcome ControlPointsSession::OpenLists(const QString& reference, const QString& measured,
                                            Windowing& w) {
  ProgramState read;
  read.InputFileName = measured;
  read.FileChosen[1] = true;
  ReadOutcome outcome = ReadControlLists(read, w, reference, measured, RecordLimit::Unlimited);
  return Adopt(std::move(read), std::move(outcome), w, measured, reference);
}

ReadOutcome ControlPointsSession::Adopt(ProgramState&& read, ReadOutcome outcome, Windowing& w,
                                        const QString& inputFile, const QString& referenceFile) {
  if (!outcome) return outcome;
  // The refusals of a processing command that come after the read.
  if (const std::int32_t id = FirstTripledIdentifier(read.PointId, RecordCountOf(read)); id != 0) {
    w.MessageBox(RepeatedPointMessage(id));
    return {ReadOutcome::Refused};
  }
  auto block = ControlBlockOf(read);
  if (!block) {
    w.MessageBox(QString::fromUtf16(kRejectedSolutionText));
    return {ReadOutcome::Refused};
  }
  open_ = true;
  inputFile_ = inputFile;
  referenceFile_ = referenceFile;
  crs_ = outcome.crs;
  read_ = std::move(read);
  block_ = std::move(*block);
  Refit();
  return outcome;
}

void ControlPointsSession::SetModel(Model model) {
  model_ = model;
  Refit();
}

std::vector<Role> ControlPointsSession::Roles() const {
  std::vector<Role> roles;
  roles.reserve(block_.control.size());
  for (const ControlPair& p : block_.control) roles.push_back(p.role);
  return roles;
}

void ControlPointsSession::SetRoles(const std::vector<Role>& roles) {
  for (std::size_t i = 0; i < block_.control.size() && i < roles.size(); ++i)
    block_.control[i].role = roles[i];
  Refit();
}

void ControlPointsSession::SetRole(std::size_t index, Role role) {
  if (index >= block_.control.size()) return;
  block_.control[index].role = role;
  Refit();
}

void ControlPointsSession::SetSigma(std::optional<double> sigma) {
  block_.sigma = sigma;
  Refit();
}

std::vector<std::optional<double>> ControlPointsSession::PointSigmas() const {
  std::vector<std::optional<double>> sigmas;
  sigmas.reserve(block_.control.size());
  for (const ControlPair& p : block_.control) sigmas.push_back(p.sigma);
  return sigmas;
}

void ControlPointsSession::SetPointSigmas(const std::vector<std::optional<double>>& sigmas) {
  for (std::size_t i = 0; i < block_.control.size() && i < sigmas.size(); ++i)
    block_.control[i].sigma = sigmas[i];
  Refit();
}

void ControlPointsSession::SetPointSigma(std::size_t index, std::optional<double> sigma) {
  if (index >= block_.control.size()) return;
  block_.control[index].sigma = sigma;
  Refit();
}

void ControlPointsSession::Refit() {
  solution_.reset();
  failure_.reset();
  if (!open_) return;
  auto solved = Solve(model_, block_);
  if (solved)
    solution_ = std::move(*solved);
  else
    failure_ = solved.error();
}

std::optional<Snooping> ControlPointsSession::Snoop() {
  if (!open_) return std::nullopt;
  auto snooped = coordconv::Snoop(model_, block_);
  if (!snooped) return std::nullopt;
  block_ = snooped->block;
  solution_ = snooped->solution;
  failure_.reset();
  return std::move(*snooped);
}

ReportOutcome ControlPointsSession::WriteReport(ProgramState& s, Windowing& w) const {
  if (!solution_) {
    w.MessageBox(QString::fromUtf16(kNoSolutionText));
    return ReportOutcome::NoSolution;
  }
  // The file and its solution become the state's, accepted.
  ProgramState adopted = s;
  adopted.InputFileName = inputFile_;
  adopted.FileChosen[1] = true;
  adopted.PointId = read_.PointId;
  adopted.PointX = read_.PointX;
  adopted.PointY = read_.PointY;
  adopted.Title = read_.Title;
  adopted.ControlCount = read_.ControlCount;
  adopted.NewPointCount = read_.NewPointCount;
  adopted.Block = read_.Block;
  adopted.TransformKind = static_cast<std::int16_t>(PropertiesOf(model_).transformKind);
  AdoptSolution(std::make_shared<const Solution>(*solution_), adopted);
  adopted.SolutionAccepted = true;
  const ReportOutcome outcome = coordconv::WriteReport(adopted, w);
  // Only OutputStarted changes when nothing is written, as for the main
  // window's report command.
  if (outcome == ReportOutcome::Written)
    s = std::move(adopted);
  else if (outcome == ReportOutcome::NoOutputFile || outcome == ReportOutcome::WriteFailed)
    s.OutputStarted = adopted.OutputStarted;
  return outcome;
}

ControlPointsSession::SaveOutcome ControlPointsSession::SaveAsInput(const QString& path) const {
  if (SameFile(path, inputFile_) || (!referenceFile_.isEmpty() && SameFile(path, referenceFile_)))
    return SaveOutcome::SameAsInput;
  QByteArray bytes;
  if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
    bytes = ComposeCsvInputFile(block_);
  } else {
    // The records of an own file: two for each point in the fit, one for
    // each other point.
    std::size_t records = block_.newPoints.size();
    for (const ControlPair& p : block_.control) records += p.role == Role::Control ? 2 : 1;
    if (records > static_cast<std::size_t>(kMaxRecords)) return SaveOutcome::BeyondPointTable;
    bytes = ComposeInputFile(read_.Title, block_);
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return SaveOutcome::CannotWrite;
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.cancelWriting();
    file.commit();
    return SaveOutcome::CannotWrite;
  }
  return file.commit() ? SaveOutcome::Saved : SaveOutcome::CannotWrite;
}

}  // namespace coordconv
