// The points of one input file and their history, apart from any window:
// the control block, a role and an a-priori standard deviation for each
// control point, the chosen model, and the fit of the points in their
// roles. Points are added, moved, edited and deleted here, and roles and
// standard deviations changed, each change one step of the session's own
// history, so that every window that shows the points shares one history.
// The fit follows every change: at once, or in a worker thread for the
// windows (SetRefitInWorker), whose results are applied on the thread that
// owns the session only while they are still those of the points.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/Snooping.h"
#include "adjust/Solution.h"
#include "commands/CommandStack.h"
#include "commands/WriteReport.h"
#include "input/ReadControlFile.h"
#include "outcome/Expected.h"
#include "state/ProgramState.h"
#include "state/Windowing.h"

class QThreadPool;

namespace coordconv {

// Why an edit of the points was refused.
enum class EditFault {
  NotOpen,          // no file is read
  NoSuchPoint,      // the index names no control point
  ZeroIdentifier,   // 0 ends a file's records and names no point
  TakenIdentifier,  // another point has the identifier already
  NotFinite,        // a coordinate is not a finite number
  BadSigma,         // a standard deviation is not positive and finite
};
struct EditRefusal {
  EditFault fault = EditFault::NotOpen;
  std::int32_t id = 0;  // the identifier refused, for ZeroIdentifier and TakenIdentifier
};
// The refusal as the windows tell it.
QString EditRefusalText(const EditRefusal& refusal);

// Why the points were not saved as an input file.
enum class SaveRefusal {
  SameAsInput,       // the path names the input file or a list read
  CannotWrite,       // the file cannot be written; it is as it was
  BeyondPointTable,  // an own file cannot hold so many records
};

// Why the data snooping gave nothing.
enum class SnoopRefusal {
  NotOpen,     // no file is read
  NoSolution,  // the points of the fit give no solution
};

// Which coordinates of a point a move changes.
enum class Side { Known, Measured };

class ControlPointsSession {
 public:
  ControlPointsSession();
  ~ControlPointsSession();
  ControlPointsSession(const ControlPointsSession&) = delete;
  ControlPointsSession& operator=(const ControlPointsSession&) = delete;

  // Reads the input file as the processing commands read it, in any of its
  // formats and of any size (RecordLimit::Unlimited), with the same refusals
  // (each one message box); the session changes only when the file is read,
  // and then its history is empty and it is not modified. Every control
  // point of an own file is then in the fit; those of a CSV or GCP file
  // have the roles and standard deviations the file gives.
  ReadOutcome Open(const QString& inputFile, Windowing& w);
  // Reads a reference list and a measured list matched by identifier
  // (ReadControlLists), as Open reads a file; InputFile() is then the
  // measured list and ReferenceFile() the reference list.
  ReadOutcome OpenLists(const QString& reference, const QString& measured, Windowing& w);
  // Begins with no points at all, as for points digitized on a scan: the
  // session is open, its history empty, with the title `title` and the
  // reference system `crs` (empty: none); no input file.
  void OpenEmpty(const QString& title, const QString& crs = QString());
  bool IsOpen() const { return open_; }
  const QString& InputFile() const { return inputFile_; }
  // The reference list of OpenLists; empty after Open.
  const QString& ReferenceFile() const { return referenceFile_; }
  // The reference system a GCP file names on its #CRS: line; empty else.
  const QString& Crs() const { return crs_; }
  // The file's title, 80 characters as the program's own reader fits it.
  const QString& Title() const { return title_; }
  const ControlBlock& Block() const { return block_; }

  // The model is a choice of the fit, not of the points: no step.
  Model CurrentModel() const { return model_; }
  void SetModel(Model model);

  // The points. Each change below is one step of History(); each returns
  // the index of the point it changed (for DeletePoint the index it had),
  // or why it was refused, the session then as it was. Identifiers stay
  // unique among the control and new points, and nonzero.
  // A control point after the others.
  Expected<std::size_t, EditRefusal> AddPoint(const ControlPair& point);
  // One pair of coordinates of point `index`.
  Expected<std::size_t, EditRefusal> MovePoint(std::size_t index, Side side, double first,
                                               double second);
  // Everything of point `index` at once: identifier, both pairs of
  // coordinates, role and standard deviation.
  Expected<std::size_t, EditRefusal> EditPoint(std::size_t index, const ControlPair& point);
  Expected<std::size_t, EditRefusal> DeletePoint(std::size_t index);
  // The new points (measured only, transformed by the fit), in the same way:
  // one after the others, one moved, one deleted; index among the new points.
  Expected<std::size_t, EditRefusal> AddNewPoint(const NewPoint& point);
  Expected<std::size_t, EditRefusal> MoveNewPoint(std::size_t index, double x, double y);
  Expected<std::size_t, EditRefusal> DeleteNewPoint(std::size_t index);

  std::vector<Role> Roles() const;
  // The roles of all points as one step; `text` names it. Contract: one
  // role per control point, in order.
  void SetRoles(const std::vector<Role>& roles, const QString& text = QString());
  void SetRole(std::size_t index, Role role);

  // The a-priori standard deviations: the uniform one of the points
  // without one of their own, and each point's own (none: unit weights, or
  // the uniform one), each change one step.
  std::optional<double> Sigma() const { return block_.sigma; }
  void SetSigma(std::optional<double> sigma);
  std::vector<std::optional<double>> PointSigmas() const;
  // Contract: one per control point, in order.
  void SetPointSigmas(const std::vector<std::optional<double>>& sigmas);
  void SetPointSigma(std::size_t index, std::optional<double> sigma);

  // The steps of the points' changes, undone and redone through the
  // session. Emptied when a file is read.
  CommandStack& History() { return history_; }
  const CommandStack& History() const { return history_; }
  // Whether the points (identifiers and coordinates, added or deleted)
  // differ from the ones last read or saved; roles and standard deviations
  // are choices of the fit and do not count.
  bool IsModified() const;

  // The fit of the points, the roles and the model now set; none when the
  // points in the fit cannot be fitted (Failure() tells why). While a refit
  // runs in the worker, both wait for it.
  const std::optional<Solution>& Current();
  std::optional<SolveFailure> Failure();

  // Refits in a worker thread from now on (or again at once). Contract:
  // the owning thread runs an event loop, through which the results come.
  void SetRefitInWorker(bool inWorker);
  // Whether the points have changed since the last fit applied, whose
  // result is on its way.
  bool Refitting() const { return open_ && fitGeneration_ != generation_; }
  // The last fit applied, without waiting: while Refitting() the fit of
  // the points as they were before the latest changes.
  const std::optional<Solution>& LastFit() const { return solution_; }
  std::optional<SolveFailure> LastFailure() const { return failure_; }
  // Waits for a refit under way and applies it.
  void Settle();
  // Called in the worker at the start of every refit there (tests and
  // benchmarks). Contract: set before the first refit in the worker.
  void SetRefitProbe(std::function<void()> probe) { probe_ = std::move(probe); }

  // What changed, for the listeners: a file read (everything anew, its fit
  // with it or on its way), the points, their roles, their standard
  // deviations or the model (rows may have come or gone; a refit follows),
  // or the fit (a new one applied).
  enum class Change { File, Points, Fit };
  // Called on the owning thread after every change. Returns a key for
  // RemoveListener.
  int AddListener(std::function<void(Change)> listener);
  void RemoveListener(int key);

  // The data snooping from the roles now set; on success the roles become
  // the ones it found, as one step of the history.
  Expected<Snooping, SnoopRefusal> Snoop();

  // The current solution's report into the state's output file, with the
  // report writer of the main window and its run (the first report of a run
  // empties the file). Writing it is the acceptance: the solution and the
  // points become the state's, as a processing command would leave them.
  Expected<void, ReportRefusal> WriteReport(ProgramState& s, Windowing& w);

  // Saves the points and their roles as an input file, never over the
  // input file (nor either list) itself; the file is replaced in one step.
  // A path that ends in ".csv" (in any case) gets a CSV control file with
  // roles and standard deviations (ComposeCsvInputFile), which reads back
  // to the same block; any other the program's own format
  // (ComposeInputFile), refused with BeyondPointTable when its records do
  // not fit the point table. Once saved the session is not modified.
  Expected<void, SaveRefusal> SaveAsInput(const QString& path);

 private:
  class PointStep;
  class NewPointStep;
  class RolesStep;
  class SigmasStep;
  std::optional<EditRefusal> NewPointRefusal(const NewPoint& point,
                                             std::optional<std::size_t> self) const;
  void PutNewPoints(std::vector<NewPoint> points);
  std::vector<NewPoint> savedNew_;
  // A fit of the points of one generation.
  struct Fit {
    std::uint64_t generation = 0;
    std::optional<Solution> solution;
    std::optional<SolveFailure> failure;
  };
  // The one place that fits: on the owning thread or in the worker.
  static Fit Compute(std::uint64_t generation, Model model, const ControlBlock& block);

  ReadOutcome Adopt(ProgramState&& read, ReadOutcome outcome, Windowing& w,
                    const QString& inputFile, const QString& referenceFile);
  std::optional<EditRefusal> Refusal(const ControlPair& point,
                                     std::optional<std::size_t> self) const;
  // The steps' changes of the block, each followed by a refit.
  void PutPoint(std::size_t index, const ControlPair& point);
  void InsertPoint(std::size_t index, const ControlPair& point);
  void ErasePoint(std::size_t index);
  void PutRoles(const std::vector<Role>& roles);
  void PutSigmas(std::optional<double> uniform, const std::vector<std::optional<double>>& points);
  // The points changed: a refit, at once or in the worker.
  void Changed(Change change);
  void Refit();
  void TakeReady();
  void Apply(Fit&& fit);
  void Tell(Change change);

  bool open_ = false;
  QString inputFile_;
  QString referenceFile_;
  QString crs_;
  QString title_;
  bool ownFormat_ = false;  // the program's own format, read into the point table
  // The block as read, which the state gets while the points are unedited.
  std::shared_ptr<const ControlBlock> asRead_;
  // The points as last read or saved, for IsModified.
  std::vector<ControlPair> saved_;
  ControlBlock block_;
  Model model_ = kDefaultModel;
  CommandStack history_;

  // The fit: the last applied, and the generation of the points it is of.
  std::optional<Solution> solution_;
  std::optional<SolveFailure> failure_;
  std::uint64_t generation_ = 0;  // of the points, roles and model now set
  std::uint64_t fitGeneration_ = 0;

  // The worker: one thread, the generation it should compute (older
  // requests are skipped, older results dropped), and the result ready.
  bool inWorker_ = false;
  QObject receiver_;  // on the owning thread, for the results
  std::unique_ptr<QThreadPool> pool_;
  std::atomic<std::uint64_t> wanted_ = 0;
  std::mutex readyMutex_;
  std::unique_ptr<Fit> ready_;
  std::function<void()> probe_;

  int nextKey_ = 0;
  std::vector<std::pair<int, std::function<void(Change)>>> listeners_;
};

}  // namespace coordconv
