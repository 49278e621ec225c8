#include "commands/ControlPointsSession.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

#include <QFile>
#include <QMetaObject>
#include <QSaveFile>
#include <QThreadPool>

#include "adjust/Solve.h"
#include "commands/CommandTexts.h"
#include "commands/ComputeTransformation.h"
#include "commands/ControlBlockOf.h"
#include "files/OutputTarget.h"
#include "files/SameFile.h"
#include "input/InputFile.h"
#include "output/AnalysisLines.h"

namespace coordconv {
namespace {

QString SigmaText(double sigma) { return QString::number(sigma, 'g', 12); }

bool SamePlace(const ControlPair& a, const ControlPair& b) {
  return a.id == b.id && a.X == b.X && a.Y == b.Y && a.x == b.x && a.y == b.y;
}

bool SamePoints(const std::vector<ControlPair>& a, const std::vector<ControlPair>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SamePlace);
}

bool SameNewPoints(const std::vector<NewPoint>& a, const std::vector<NewPoint>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const NewPoint& p, const NewPoint& q) {
                      return p.id == q.id && p.x == q.x && p.y == q.y;
                    });
}

}  // namespace

QString EditRefusalText(const EditRefusal& refusal) {
  switch (refusal.fault) {
    case EditFault::NotOpen:
      return command_texts::NotOpen();
    case EditFault::NoSuchPoint:
      return command_texts::NoSuchPoint();
    case EditFault::ZeroIdentifier:
      return command_texts::ZeroIdentifier();
    case EditFault::TakenIdentifier:
      return command_texts::TakenIdentifier(refusal.id);
    case EditFault::NotFinite:
      return command_texts::CoordinateNotFinite();
    case EditFault::BadSigma:
      return command_texts::BadSigma();
  }
  return {};
}

// A point added, deleted, or replaced by another (moved or edited).
class ControlPointsSession::PointStep : public Command {
 public:
  enum class Kind { Add, Delete, Replace };
  PointStep(ControlPointsSession& session, Kind kind, std::size_t index, ControlPair before,
            ControlPair after, QString text)
      : Command(std::move(text)),
        session_(session),
        kind_(kind),
        index_(index),
        before_(std::move(before)),
        after_(std::move(after)) {}

  void Redo() override {
    switch (kind_) {
      case Kind::Add:
        session_.InsertPoint(index_, after_);
        break;
      case Kind::Delete:
        session_.ErasePoint(index_);
        break;
      case Kind::Replace:
        session_.PutPoint(index_, after_);
        break;
    }
  }
  void Undo() override {
    switch (kind_) {
      case Kind::Add:
        session_.ErasePoint(index_);
        break;
      case Kind::Delete:
        session_.InsertPoint(index_, before_);
        break;
      case Kind::Replace:
        session_.PutPoint(index_, before_);
        break;
    }
  }

 private:
  ControlPointsSession& session_;
  Kind kind_;
  std::size_t index_;
  ControlPair before_, after_;
};

// The new points, before and after (they are few: a copy of them all).
class ControlPointsSession::NewPointStep : public Command {
 public:
  NewPointStep(ControlPointsSession& session, std::vector<NewPoint> before,
               std::vector<NewPoint> after, QString text)
      : Command(std::move(text)),
        session_(session),
        before_(std::move(before)),
        after_(std::move(after)) {}
  void Redo() override { session_.PutNewPoints(after_); }
  void Undo() override { session_.PutNewPoints(before_); }

 private:
  ControlPointsSession& session_;
  std::vector<NewPoint> before_, after_;
};

// The roles of all points, before and after.
class ControlPointsSession::RolesStep : public Command {
 public:
  RolesStep(ControlPointsSession& session, std::vector<Role> before, std::vector<Role> after,
            QString text)
      : Command(std::move(text)),
        session_(session),
        before_(std::move(before)),
        after_(std::move(after)) {}
  void Redo() override { session_.PutRoles(after_); }
  void Undo() override { session_.PutRoles(before_); }

 private:
  ControlPointsSession& session_;
  std::vector<Role> before_, after_;
};

// The a-priori standard deviations, the uniform one and the points' own,
// before and after.
class ControlPointsSession::SigmasStep : public Command {
 public:
  struct Sigmas {
    std::optional<double> uniform;
    std::vector<std::optional<double>> points;
  };
  SigmasStep(ControlPointsSession& session, Sigmas before, Sigmas after, QString text)
      : Command(std::move(text)),
        session_(session),
        before_(std::move(before)),
        after_(std::move(after)) {}
  void Redo() override { session_.PutSigmas(after_.uniform, after_.points); }
  void Undo() override { session_.PutSigmas(before_.uniform, before_.points); }

 private:
  ControlPointsSession& session_;
  Sigmas before_, after_;
};

ControlPointsSession::ControlPointsSession() : pool_(std::make_unique<QThreadPool>()) {
  pool_->setMaxThreadCount(1);
}

ControlPointsSession::~ControlPointsSession() {
  // Nothing queued computes any more; the one under way is waited for, and
  // its result, never posted, goes with the session.
  wanted_ = std::numeric_limits<std::uint64_t>::max();
  pool_->waitForDone();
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
  title_ = read.Title;
  ownFormat_ = read.Block == nullptr;
  block_ = std::move(*block);
  asRead_ = std::make_shared<const ControlBlock>(block_);
  saved_ = block_.control;
  savedNew_ = block_.newPoints;
  history_.Clear();
  // The last fit was another file's.
  solution_.reset();
  failure_.reset();
  Changed(Change::File);
  return outcome;
}

void ControlPointsSession::OpenEmpty(const QString& title, const QString& crs) {
  open_ = true;
  inputFile_.clear();
  referenceFile_.clear();
  crs_ = crs;
  title_ = title;
  ownFormat_ = false;
  block_ = ControlBlock{};
  asRead_ = std::make_shared<const ControlBlock>(block_);
  saved_.clear();
  savedNew_.clear();
  history_.Clear();
  solution_.reset();
  failure_.reset();
  Changed(Change::File);
}

void ControlPointsSession::SetModel(Model model) {
  model_ = model;
  Changed(Change::Points);
}

std::optional<EditRefusal> ControlPointsSession::Refusal(const ControlPair& point,
                                                         std::optional<std::size_t> self) const {
  if (!open_) return EditRefusal{EditFault::NotOpen};
  if (point.id == 0) return EditRefusal{EditFault::ZeroIdentifier, 0};
  for (std::size_t i = 0; i < block_.control.size(); ++i)
    if (i != self && block_.control[i].id == point.id)
      return EditRefusal{EditFault::TakenIdentifier, point.id};
  for (const NewPoint& p : block_.newPoints)
    if (p.id == point.id) return EditRefusal{EditFault::TakenIdentifier, point.id};
  for (const double v : {point.X, point.Y, point.x, point.y})
    if (!std::isfinite(v)) return EditRefusal{EditFault::NotFinite};
  if (point.sigma && (!(*point.sigma > 0.0) || !std::isfinite(*point.sigma)))
    return EditRefusal{EditFault::BadSigma};
  return std::nullopt;
}

Expected<std::size_t, EditRefusal> ControlPointsSession::AddPoint(const ControlPair& point) {
  if (const auto refused = Refusal(point, std::nullopt)) return Unexpected{*refused};
  const std::size_t index = block_.control.size();
  history_.Push(std::make_unique<PointStep>(*this, PointStep::Kind::Add, index, ControlPair{},
                                            point, command_texts::AddStep(point.id)));
  return index;
}

Expected<std::size_t, EditRefusal> ControlPointsSession::MovePoint(std::size_t index, Side side,
                                                                   double first, double second) {
  if (!open_) return Unexpected{EditRefusal{EditFault::NotOpen}};
  if (index >= block_.control.size()) return Unexpected{EditRefusal{EditFault::NoSuchPoint}};
  ControlPair moved = block_.control[index];
  (side == Side::Known ? moved.X : moved.x) = first;
  (side == Side::Known ? moved.Y : moved.y) = second;
  if (const auto refused = Refusal(moved, index)) return Unexpected{*refused};
  if (SamePlace(moved, block_.control[index])) return index;
  history_.Push(std::make_unique<PointStep>(*this, PointStep::Kind::Replace, index,
                                            block_.control[index], moved,
                                            command_texts::MoveStep(moved.id)));
  return index;
}

Expected<std::size_t, EditRefusal> ControlPointsSession::EditPoint(std::size_t index,
                                                                   const ControlPair& point) {
  if (!open_) return Unexpected{EditRefusal{EditFault::NotOpen}};
  if (index >= block_.control.size()) return Unexpected{EditRefusal{EditFault::NoSuchPoint}};
  if (const auto refused = Refusal(point, index)) return Unexpected{*refused};
  const ControlPair& now = block_.control[index];
  if (SamePlace(point, now) && point.role == now.role && point.sigma == now.sigma) return index;
  history_.Push(std::make_unique<PointStep>(*this, PointStep::Kind::Replace, index, now, point,
                                            command_texts::EditStep(now.id)));
  return index;
}

Expected<std::size_t, EditRefusal> ControlPointsSession::DeletePoint(std::size_t index) {
  if (!open_) return Unexpected{EditRefusal{EditFault::NotOpen}};
  if (index >= block_.control.size()) return Unexpected{EditRefusal{EditFault::NoSuchPoint}};
  const ControlPair& gone = block_.control[index];
  history_.Push(std::make_unique<PointStep>(*this, PointStep::Kind::Delete, index, gone,
                                            ControlPair{}, command_texts::DeleteStep(gone.id)));
  return index;
}

std::vector<Role> ControlPointsSession::Roles() const {
  std::vector<Role> roles;
  roles.reserve(block_.control.size());
  for (const ControlPair& p : block_.control) roles.push_back(p.role);
  return roles;
}

void ControlPointsSession::SetRoles(const std::vector<Role>& roles, const QString& text) {
  if (!open_) return;
  std::vector<Role> before = Roles();
  std::vector<Role> after = before;
  for (std::size_t i = 0; i < after.size() && i < roles.size(); ++i) after[i] = roles[i];
  if (after == before) return;
  history_.Push(std::make_unique<RolesStep>(*this, std::move(before), std::move(after), text));
}

void ControlPointsSession::SetRole(std::size_t index, Role role) {
  if (!open_ || index >= block_.control.size() || block_.control[index].role == role) return;
  std::vector<Role> roles = Roles();
  roles[index] = role;
  SetRoles(roles, command_texts::RoleStep(block_.control[index].id, RoleName(role)));
}

void ControlPointsSession::SetSigma(std::optional<double> sigma) {
  if (!open_ || block_.sigma == sigma) return;
  SigmasStep::Sigmas before{block_.sigma, PointSigmas()};
  SigmasStep::Sigmas after{sigma, before.points};
  history_.Push(std::make_unique<SigmasStep>(
      *this, std::move(before), std::move(after),
      sigma ? command_texts::SigmaStep(SigmaText(*sigma)) : command_texts::NoSigmaStep()));
}

std::vector<std::optional<double>> ControlPointsSession::PointSigmas() const {
  std::vector<std::optional<double>> sigmas;
  sigmas.reserve(block_.control.size());
  for (const ControlPair& p : block_.control) sigmas.push_back(p.sigma);
  return sigmas;
}

void ControlPointsSession::SetPointSigmas(const std::vector<std::optional<double>>& sigmas) {
  if (!open_) return;
  SigmasStep::Sigmas before{block_.sigma, PointSigmas()};
  SigmasStep::Sigmas after = before;
  for (std::size_t i = 0; i < after.points.size() && i < sigmas.size(); ++i)
    after.points[i] = sigmas[i];
  if (after.points == before.points) return;
  history_.Push(std::make_unique<SigmasStep>(*this, std::move(before), std::move(after),
                                             command_texts::PointSigmasStep()));
}

void ControlPointsSession::SetPointSigma(std::size_t index, std::optional<double> sigma) {
  if (!open_ || index >= block_.control.size() || block_.control[index].sigma == sigma) return;
  SigmasStep::Sigmas before{block_.sigma, PointSigmas()};
  SigmasStep::Sigmas after = before;
  after.points[index] = sigma;
  const std::int32_t id = block_.control[index].id;
  history_.Push(
      std::make_unique<SigmasStep>(*this, std::move(before), std::move(after),
                                   sigma ? command_texts::PointSigmaStep(id, SigmaText(*sigma))
                                         : command_texts::PointNoSigmaStep(id)));
}

bool ControlPointsSession::IsModified() const {
  return open_ &&
         (!SamePoints(block_.control, saved_) || !SameNewPoints(block_.newPoints, savedNew_));
}

std::optional<EditRefusal> ControlPointsSession::NewPointRefusal(
    const NewPoint& point, std::optional<std::size_t> self) const {
  if (!open_) return EditRefusal{EditFault::NotOpen};
  if (point.id == 0) return EditRefusal{EditFault::ZeroIdentifier, 0};
  for (const ControlPair& p : block_.control)
    if (p.id == point.id) return EditRefusal{EditFault::TakenIdentifier, point.id};
  for (std::size_t i = 0; i < block_.newPoints.size(); ++i)
    if (i != self && block_.newPoints[i].id == point.id)
      return EditRefusal{EditFault::TakenIdentifier, point.id};
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return EditRefusal{EditFault::NotFinite};
  return std::nullopt;
}

Expected<std::size_t, EditRefusal> ControlPointsSession::AddNewPoint(const NewPoint& point) {
  if (const auto refused = NewPointRefusal(point, std::nullopt)) return Unexpected{*refused};
  std::vector<NewPoint> after = block_.newPoints;
  after.push_back(point);
  const std::size_t index = after.size() - 1;
  history_.Push(std::make_unique<NewPointStep>(*this, block_.newPoints, std::move(after),
                                               command_texts::AddStep(point.id)));
  return index;
}

Expected<std::size_t, EditRefusal> ControlPointsSession::MoveNewPoint(std::size_t index, double x,
                                                                      double y) {
  if (!open_) return Unexpected{EditRefusal{EditFault::NotOpen}};
  if (index >= block_.newPoints.size()) return Unexpected{EditRefusal{EditFault::NoSuchPoint}};
  NewPoint moved = block_.newPoints[index];
  moved.x = x;
  moved.y = y;
  if (const auto refused = NewPointRefusal(moved, index)) return Unexpected{*refused};
  if (moved.x == block_.newPoints[index].x && moved.y == block_.newPoints[index].y) return index;
  std::vector<NewPoint> after = block_.newPoints;
  after[index] = moved;
  history_.Push(std::make_unique<NewPointStep>(*this, block_.newPoints, std::move(after),
                                               command_texts::MoveStep(moved.id)));
  return index;
}

Expected<std::size_t, EditRefusal> ControlPointsSession::DeleteNewPoint(std::size_t index) {
  if (!open_) return Unexpected{EditRefusal{EditFault::NotOpen}};
  if (index >= block_.newPoints.size()) return Unexpected{EditRefusal{EditFault::NoSuchPoint}};
  std::vector<NewPoint> after = block_.newPoints;
  const std::int32_t id = after[index].id;
  after.erase(after.begin() + static_cast<std::ptrdiff_t>(index));
  history_.Push(std::make_unique<NewPointStep>(*this, block_.newPoints, std::move(after),
                                               command_texts::DeleteStep(id)));
  return index;
}

void ControlPointsSession::PutNewPoints(std::vector<NewPoint> points) {
  block_.newPoints = std::move(points);
  Changed(Change::Points);
}

void ControlPointsSession::PutPoint(std::size_t index, const ControlPair& point) {
  block_.control[index] = point;
  Changed(Change::Points);
}

void ControlPointsSession::InsertPoint(std::size_t index, const ControlPair& point) {
  block_.control.insert(block_.control.begin() + static_cast<std::ptrdiff_t>(index), point);
  Changed(Change::Points);
}

void ControlPointsSession::ErasePoint(std::size_t index) {
  block_.control.erase(block_.control.begin() + static_cast<std::ptrdiff_t>(index));
  Changed(Change::Points);
}

void ControlPointsSession::PutRoles(const std::vector<Role>& roles) {
  for (std::size_t i = 0; i < block_.control.size() && i < roles.size(); ++i)
    block_.control[i].role = roles[i];
  Changed(Change::Points);
}

void ControlPointsSession::PutSigmas(std::optional<double> uniform,
                                     const std::vector<std::optional<double>>& points) {
  block_.sigma = uniform;
  for (std::size_t i = 0; i < block_.control.size() && i < points.size(); ++i)
    block_.control[i].sigma = points[i];
  Changed(Change::Points);
}

ControlPointsSession::Fit ControlPointsSession::Compute(std::uint64_t generation, Model model,
                                                        const ControlBlock& block) {
  Fit fit;
  fit.generation = generation;
  auto solved = Solve(model, block);
  if (solved)
    fit.solution = std::move(*solved);
  else
    fit.failure = solved.error();
  return fit;
}

void ControlPointsSession::Changed(Change change) {
  ++generation_;
  Refit();
  Tell(change);
  // Refitted at once, the fit is new too.
  if (!inWorker_ && change != Change::File) Tell(Change::Fit);
}

void ControlPointsSession::Refit() {
  if (!open_) {
    Apply(Fit{generation_, std::nullopt, std::nullopt});
    return;
  }
  if (!inWorker_) {
    Apply(Compute(generation_, model_, block_));
    return;
  }
  wanted_ = generation_;
  // The worker computes on its own copy of the points.
  pool_->start([this, generation = generation_, model = model_, block = block_] {
    // A refit superseded before it starts is skipped.
    if (wanted_.load() != generation) return;
    if (probe_) probe_();
    Fit fit = Compute(generation, model, block);
    {
      const std::lock_guard lock(readyMutex_);
      // One superseded while it ran is dropped.
      if (wanted_.load() != generation) return;
      ready_ = std::make_unique<Fit>(std::move(fit));
    }
    QMetaObject::invokeMethod(
        &receiver_, [this] { TakeReady(); }, Qt::QueuedConnection);
  });
}

void ControlPointsSession::TakeReady() {
  std::unique_ptr<Fit> fit;
  {
    const std::lock_guard lock(readyMutex_);
    fit = std::move(ready_);
  }
  // Applied only while it is the fit of the points now set.
  if (fit == nullptr || fit->generation != generation_) return;
  Apply(std::move(*fit));
  Tell(Change::Fit);
}

void ControlPointsSession::Apply(Fit&& fit) {
  solution_ = std::move(fit.solution);
  failure_ = fit.failure;
  fitGeneration_ = fit.generation;
}

void ControlPointsSession::Settle() {
  if (!Refitting() || !inWorker_) return;
  pool_->waitForDone();
  TakeReady();
}

void ControlPointsSession::SetRefitInWorker(bool inWorker) {
  if (inWorker_ == inWorker) return;
  Settle();
  inWorker_ = inWorker;
}

const std::optional<Solution>& ControlPointsSession::Current() {
  Settle();
  return solution_;
}

std::optional<SolveFailure> ControlPointsSession::Failure() {
  Settle();
  return failure_;
}

int ControlPointsSession::AddListener(std::function<void(Change)> listener) {
  listeners_.emplace_back(nextKey_, std::move(listener));
  return nextKey_++;
}

void ControlPointsSession::RemoveListener(int key) {
  std::erase_if(listeners_, [key](const auto& l) { return l.first == key; });
}

void ControlPointsSession::Tell(Change change) {
  const auto listeners = listeners_;
  for (const auto& [key, listener] : listeners) listener(change);
}

Expected<Snooping, SnoopRefusal> ControlPointsSession::Snoop() {
  if (!open_) return Unexpected{SnoopRefusal::NotOpen};
  auto snooped = coordconv::Snoop(model_, block_);
  if (!snooped) return Unexpected{SnoopRefusal::NoSolution};
  std::vector<Role> before = Roles();
  std::vector<Role> after;
  after.reserve(snooped->block.control.size());
  for (const ControlPair& p : snooped->block.control) after.push_back(p.role);
  // The step is taken here, with the snooping's own fit.
  for (std::size_t i = 0; i < block_.control.size() && i < after.size(); ++i)
    block_.control[i].role = after[i];
  ++generation_;
  Apply(Fit{generation_, snooped->solution, std::nullopt});
  if (after != before)
    history_.Push(std::make_unique<RolesStep>(*this, std::move(before), std::move(after),
                                              command_texts::SnoopingStep()),
                  true);
  Tell(Change::Points);
  Tell(Change::Fit);
  return std::move(*snooped);
}

Expected<void, ReportRefusal> ControlPointsSession::WriteReport(ProgramState& s, Windowing& w) {
  const std::optional<Solution>& solution = Current();
  if (!solution) {
    w.MessageBox(QString::fromUtf16(kNoSolutionText));
    return Unexpected{ReportRefusal::NoSolution};
  }
  // The points and their solution become the state's, accepted: while
  // they are the file's, as a processing command reads the file; once
  // edited, as the points now are.
  ProgramState adopted = s;
  adopted.InputFileName = inputFile_;
  adopted.FileChosen[1] = true;
  adopted.Title = title_;
  const bool asRead = SamePoints(block_.control, asRead_->control) &&
                      SameNewPoints(block_.newPoints, asRead_->newPoints);
  if (asRead && ownFormat_) {
    PutPointTable(*asRead_, adopted);
    adopted.Block.reset();
  } else if (asRead) {
    PutPointTable(ControlBlock{}, adopted);
    adopted.Block = asRead_;
  } else {
    PutPointTable(block_, adopted);
    adopted.Block = std::make_shared<const ControlBlock>(block_);
  }
  adopted.TransformKind = static_cast<std::int16_t>(PropertiesOf(model_).transformKind);
  AdoptSolution(std::make_shared<const Solution>(*solution), adopted);
  adopted.SolutionAccepted = true;
  const Expected<void, ReportRefusal> outcome = coordconv::WriteReport(adopted, w);
  // Only OutputStarted changes when nothing is written, as for the main
  // window's report command.
  if (outcome)
    s = std::move(adopted);
  else if (outcome.error() != ReportRefusal::NoSolution)
    s.OutputStarted = adopted.OutputStarted;
  return outcome;
}

Expected<void, SaveRefusal> ControlPointsSession::SaveAsInput(const QString& path) {
  if (SameFile(path, inputFile_) || (!referenceFile_.isEmpty() && SameFile(path, referenceFile_)))
    return Unexpected{SaveRefusal::SameAsInput};
  QByteArray bytes;
  if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
    bytes = ComposeCsvInputFile(block_);
  } else {
    // The records of an own file: two for each point in the fit, one for
    // each other point.
    std::size_t records = block_.newPoints.size();
    for (const ControlPair& p : block_.control) records += p.role == Role::Control ? 2 : 1;
    if (records > static_cast<std::size_t>(kMaxRecords))
      return Unexpected{SaveRefusal::BeyondPointTable};
    bytes = ComposeInputFile(title_, block_);
  }
  // A FIFO or a device is written into, never replaced by a file; a file
  // in one step.
  if (const TargetKind kind = ExamineOutput(path).kind; IsStream(kind)) {
    QFile stream(path);
    if (!stream.open(QIODevice::WriteOnly) || stream.write(bytes) != bytes.size() ||
        !stream.flush())
      return Unexpected{SaveRefusal::CannotWrite};
  } else {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Unexpected{SaveRefusal::CannotWrite};
    if (file.write(bytes) != bytes.size() || !file.flush()) {
      file.cancelWriting();
      file.commit();
      return Unexpected{SaveRefusal::CannotWrite};
    }
    if (!file.commit()) return Unexpected{SaveRefusal::CannotWrite};
  }
  saved_ = block_.control;
  savedNew_ = block_.newPoints;
  history_.SetClean();
  return {};
}

}  // namespace coordconv
