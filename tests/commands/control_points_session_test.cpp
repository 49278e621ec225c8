// The session's points and their history: points added, moved, edited and
// deleted, each undone and redone, with the fit of every state checked
// against the 100-digit reference (tests/adjust/ExactLeastSquares.h) and
// against Solve on the same block built by hand, bit for bit; the refusals
// that keep identifiers unique and nonzero; the modified state; and the
// refit in the worker thread, where a superseded refit is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "adjust/CommonForm.h"
#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/Solve.h"
#include "commands/CommandStack.h"
#include "commands/ControlPointsSession.h"
#include "commands/WriteReport.h"
#include "input/ReadControlFile.h"
#include "state/ProgramState.h"
#include "tests/adjust/ExactLeastSquares.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

// The affine fit of the points in the fit, evaluated at each of them, is
// the 100-digit least-squares fit's to 1e-6 (the known coordinates are
// national-grid metres, 4.2e6, so that is 2.4e-13 of them: the double fit
// on reduced coordinates reaches about 1e-9 m here, while a point fitted
// with the wrong coordinates moves the fit by centimetres at least).
constexpr double kValueTol = 1e-6;

void ExpectReferenceFit(const ControlBlock& block, const Solution& fit, const std::string& where) {
  std::vector<double> KX{0}, KY{0}, MX{0}, MY{0};
  for (const ControlPair& p : block.control) {
    if (p.role != Role::Control) continue;
    KX.push_back(p.X);
    KY.push_back(p.Y);
    MX.push_back(p.x);
    MY.push_back(p.y);
  }
  const int n = static_cast<int>(KX.size()) - 1;
  const testing::ExactFit e = testing::FitExact(2, n, KX.data(), KY.data(), MX.data(), MY.data());
  for (int i = 1; i <= n; ++i) {
    const double x = ApplyCommonForm(fit.A, MX[i], MY[i]);
    const double y = ApplyCommonForm(fit.B, MX[i], MY[i]);
    EXPECT_NEAR(x, static_cast<double>(testing::ApplyExact(e.A, MX[i], MY[i])), kValueTol) << where;
    EXPECT_NEAR(y, static_cast<double>(testing::ApplyExact(e.B, MX[i], MY[i])), kValueTol) << where;
  }
}

// The session's points are `block`, and its fit that of Solve on `block`,
// to the bit, and the reference's.
void ExpectState(ControlPointsSession& s, const ControlBlock& block, const std::string& where) {
  const ControlBlock& now = s.Block();
  ASSERT_EQ(now.control.size(), block.control.size()) << where;
  for (std::size_t i = 0; i < block.control.size(); ++i) {
    const ControlPair &a = now.control[i], &b = block.control[i];
    EXPECT_EQ(a.id, b.id) << where << ", row " << i;
    EXPECT_EQ(a.X, b.X) << where;
    EXPECT_EQ(a.Y, b.Y) << where;
    EXPECT_EQ(a.x, b.x) << where;
    EXPECT_EQ(a.y, b.y) << where;
    EXPECT_EQ(a.role, b.role) << where;
    EXPECT_EQ(a.sigma, b.sigma) << where;
  }
  const auto solved = Solve(Model::Affine, block);
  ASSERT_TRUE(solved) << where;
  const std::optional<Solution>& fit = s.Current();
  ASSERT_TRUE(fit.has_value()) << where;
  EXPECT_EQ(fit->A, solved->A) << where;
  EXPECT_EQ(fit->B, solved->B) << where;
  EXPECT_EQ(fit->sigma0, solved->sigma0) << where;
  ASSERT_EQ(fit->points.size(), solved->points.size()) << where;
  for (std::size_t i = 0; i < fit->points.size(); ++i) {
    EXPECT_EQ(fit->points[i].id, solved->points[i].id) << where;
    EXPECT_EQ(fit->points[i].vx, solved->points[i].vx) << where;
  }
  ASSERT_EQ(fit->checkPoints.size(), solved->checkPoints.size()) << where;
  ExpectReferenceFit(block, *fit, where);
}

class ControlPointsSessionTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(session.Open(testing::SourcePath(QStringLiteral("examples/far-point.txt")), w));
    session.SetModel(Model::Affine);
    ASSERT_EQ(session.Block().control.size(), 14u);
  }

  testing::FakeWindowing w;
  ControlPointsSession session;
};

TEST_F(ControlPointsSessionTest, EachEditIsOneStepUndoneAndRedoneWithItsFit) {
  struct Step {
    const char* name;
    std::function<void(ControlPointsSession&)> apply;
    std::function<void(ControlBlock&)> expected;
  };
  const ControlPair added{950, 481261.5, 4203170.25, 1509.25, 2290.5, Role::Control, std::nullopt};
  const Step steps[] = {
      {"add 950", [&](ControlPointsSession& s) { EXPECT_EQ(*s.AddPoint(added), 14u); },
       [&](ControlBlock& b) { b.control.push_back(added); }},
      {"move 950 measured",
       [](ControlPointsSession& s) {
         EXPECT_EQ(*s.MovePoint(14, Side::Measured, 1511.0, 2288.0), 14u);
       },
       [](ControlBlock& b) {
         b.control[14].x = 1511.0;
         b.control[14].y = 2288.0;
       }},
      {"move 103 known",
       [](ControlPointsSession& s) {
         EXPECT_EQ(*s.MovePoint(2, Side::Known, 481190.5, 4203179.5), 2u);
       },
       [](ControlBlock& b) {
         b.control[2].X = 481190.5;
         b.control[2].Y = 4203179.5;
       }},
      {"edit 104 into 77, a check point with its sigma",
       [](ControlPointsSession& s) {
         ControlPair p = s.Block().control[3];
         p.id = 77;
         p.X += 0.25;
         p.y -= 0.5;
         p.role = Role::Check;
         p.sigma = 0.02;
         EXPECT_EQ(*s.EditPoint(3, p), 3u);
       },
       [](ControlBlock& b) {
         b.control[3].id = 77;
         b.control[3].X += 0.25;
         b.control[3].y -= 0.5;
         b.control[3].role = Role::Check;
         b.control[3].sigma = 0.02;
       }},
      {"delete 500, the blunder",
       [](ControlPointsSession& s) { EXPECT_EQ(*s.DeletePoint(13), 13u); },
       [](ControlBlock& b) { b.control.erase(b.control.begin() + 13); }},
      {"delete 101, the first", [](ControlPointsSession& s) { EXPECT_EQ(*s.DeletePoint(0), 0u); },
       [](ControlBlock& b) { b.control.erase(b.control.begin()); }},
      {"role of 102", [](ControlPointsSession& s) { s.SetRole(0, Role::Excluded); },
       [](ControlBlock& b) { b.control[0].role = Role::Excluded; }},
      {"uniform sigma", [](ControlPointsSession& s) { s.SetSigma(0.01); },
       [](ControlBlock& b) { b.sigma = 0.01; }},
  };
  std::vector<ControlBlock> states{session.Block()};
  ExpectState(session, states.back(), "as read");
  for (const Step& step : steps) {
    step.apply(session);
    ControlBlock next = states.back();
    step.expected(next);
    states.push_back(next);
    EXPECT_EQ(session.History().Count(), states.size() - 1) << step.name;
    ExpectState(session, states.back(), step.name);
  }
  // Back to the file, step by step, and forward again.
  for (std::size_t k = states.size() - 1; k > 0; --k) {
    session.History().Undo();
    ExpectState(session, states[k - 1], std::string("undo ") + steps[k - 1].name);
  }
  EXPECT_FALSE(session.History().CanUndo());
  EXPECT_FALSE(session.IsModified());
  for (std::size_t k = 1; k < states.size(); ++k) {
    session.History().Redo();
    ExpectState(session, states[k], std::string("redo ") + steps[k - 1].name);
  }
  EXPECT_TRUE(session.IsModified());
}

TEST_F(ControlPointsSessionTest, RefusedEditsTellWhyAndChangeNothing) {
  const ControlBlock before = session.Block();
  const ControlPair first = before.control[0];
  const auto with = [&](std::int32_t id, double X = 481000.0, std::optional<double> sigma = {}) {
    ControlPair p{id, X, 4203000.0, 1400.0, 2200.0, Role::Control, sigma};
    return p;
  };
  struct Case {
    const char* name;
    std::function<Expected<std::size_t, EditRefusal>()> edit;
    EditFault fault;
    std::int32_t id;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"add 0", [&] { return session.AddPoint(with(0)); }, EditFault::ZeroIdentifier, 0},
      {"add a control point's id", [&] { return session.AddPoint(with(500)); },
       EditFault::TakenIdentifier, 500},
      {"add a new point's id", [&] { return session.AddPoint(with(before.newPoints[0].id)); },
       EditFault::TakenIdentifier, before.newPoints[0].id},
      {"add NaN", [&] { return session.AddPoint(with(951, nan)); }, EditFault::NotFinite, 0},
      {"add a negative sigma", [&] { return session.AddPoint(with(951, 481000.0, -1.0)); },
       EditFault::BadSigma, 0},
      {"edit 101 into 102",
       [&] {
         ControlPair p = first;
         p.id = before.control[1].id;
         return session.EditPoint(0, p);
       },
       EditFault::TakenIdentifier, before.control[1].id},
      {"move to infinity",
       [&] {
         return session.MovePoint(0, Side::Known, std::numeric_limits<double>::infinity(), 0.0);
       },
       EditFault::NotFinite, 0},
      {"edit beyond the points", [&] { return session.EditPoint(14, first); },
       EditFault::NoSuchPoint, 0},
      {"delete beyond the points", [&] { return session.DeletePoint(14); }, EditFault::NoSuchPoint,
       0},
  };
  for (const Case& c : cases) {
    const auto result = c.edit();
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().fault, c.fault) << c.name;
    EXPECT_EQ(result.error().id, c.id) << c.name;
    EXPECT_FALSE(EditRefusalText(result.error()).trimmed().isEmpty()) << c.name;
    EXPECT_EQ(session.History().Count(), 0u) << c.name;
  }
  EXPECT_TRUE(EditRefusalText({EditFault::TakenIdentifier, 500}).contains(u"500"));
  ExpectState(session, before, "after the refusals");
  // Its own identifier is no refusal: an edit of the coordinates alone.
  ControlPair moved = first;
  moved.x += 1.0;
  EXPECT_TRUE(session.EditPoint(0, moved).has_value());
  EXPECT_EQ(session.History().Count(), 1u);
  // Nothing to change is no step.
  EXPECT_TRUE(session.EditPoint(0, moved).has_value());
  EXPECT_EQ(session.History().Count(), 1u);
}

TEST_F(ControlPointsSessionTest, ModifiedWhilePointsDifferFromTheFileOrTheLastSave) {
  // Roles and sigmas are the fit's choices.
  session.SetRole(0, Role::Check);
  session.SetSigma(0.01);
  EXPECT_FALSE(session.IsModified());
  ASSERT_TRUE(session.MovePoint(1, Side::Measured, 1560.0, 2318.0).has_value());
  EXPECT_TRUE(session.IsModified());
  EXPECT_FALSE(session.History().IsClean());
  const QString saved = Path(QStringLiteral("saved.csv"));
  ASSERT_TRUE(session.SaveAsInput(saved));
  EXPECT_FALSE(session.IsModified());
  EXPECT_TRUE(session.History().IsClean());
  // Undone past the save, the points differ from the saved ones again.
  session.History().Undo();
  EXPECT_TRUE(session.IsModified());
  session.History().Redo();
  EXPECT_FALSE(session.IsModified());
  // Another file: an empty history, nothing modified.
  ASSERT_TRUE(session.Open(saved, w));
  EXPECT_EQ(session.History().Count(), 0u);
  EXPECT_FALSE(session.IsModified());
  EXPECT_EQ(session.Block().control[1].x, 1560.0);
}

// Saved into a FIFO (a pipe to another program), the points go into it and
// the FIFO stays one: never replaced by a file.
TEST_F(ControlPointsSessionTest, SavedIntoAFifoWritesIntoIt) {
  const QString fifo = Path(QStringLiteral("points.csv"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QByteArray received;
  std::thread reader([&] {
    QFile in(fifo);
    if (in.open(QIODevice::ReadOnly)) received = in.readAll();
  });
  const auto saved = session.SaveAsInput(fifo);
  reader.join();
  ASSERT_TRUE(saved);
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(received.startsWith("id,")) << received.left(40).toStdString();
  EXPECT_FALSE(session.IsModified());
}

// Writing the report makes the points the state's as the main window's
// reader leaves them: the file's own point table while they are unedited,
// the session's block once edited; the report's bytes are those of the
// state's own report command.
TEST_F(ControlPointsSessionTest, TheReportLeavesTheStateAsTheReaderWouldWhileUnedited) {
  ProgramState read;
  read.InputFileName = testing::SourcePath(QStringLiteral("examples/far-point.txt"));
  read.FileChosen[1] = true;
  ASSERT_TRUE(ReadControlFile(read, w));
  ProgramState s;
  s.OutputFileName = Path(QStringLiteral("report.txt"));
  s.FileChosen[2] = true;
  ASSERT_TRUE(session.WriteReport(s, w));
  EXPECT_EQ(s.Title, read.Title);
  EXPECT_EQ(s.ControlCount, read.ControlCount);
  EXPECT_EQ(s.NewPointCount, read.NewPointCount);
  const int records = RecordCountOf(read);
  EXPECT_EQ(RecordCountOf(s), records);
  for (int k = 1; k <= records; ++k) {
    EXPECT_EQ(s.PointId[k], read.PointId[k]) << k;
    EXPECT_EQ(s.PointX[k], read.PointX[k]) << k;
    EXPECT_EQ(s.PointY[k], read.PointY[k]) << k;
  }
  EXPECT_EQ(s.Block, nullptr);
  EXPECT_TRUE(s.SolutionAccepted);
  EXPECT_EQ(testing::ReadBytes(s.OutputFileName), ComposeReport(s, u'.'));

  // Edited, the points are the session's, with their roles.
  ASSERT_TRUE(session.DeletePoint(13).has_value());
  session.SetRole(0, Role::Check);
  ASSERT_TRUE(session.WriteReport(s, w));
  ASSERT_NE(s.Block, nullptr);
  ASSERT_EQ(s.Block->control.size(), 13u);
  EXPECT_EQ(s.Block->control[0].role, Role::Check);
  EXPECT_EQ(s.ControlCount, 13);
  EXPECT_EQ(s.PointId[14], s.PointId[1]) << "the measured records after the known";
  EXPECT_EQ(s.Solved->points.size(), 12u);
}

// A step that records what it does, for the stack's own rules.
class Recorded : public Command {
 public:
  Recorded(std::vector<std::string>& log, std::string name)
      : Command(QString::fromStdString(name)), log_(log), name_(std::move(name)) {}
  void Redo() override { log_.push_back("do " + name_); }
  void Undo() override { log_.push_back("undo " + name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// The data snooping says why it gave nothing: no file read, or points of
// the fit that give no solution; neither changes the roles or the history.
TEST_F(ControlPointsSessionTest, ASnoopingThatGivesNothingSaysWhy) {
  ControlPointsSession closed;
  const Expected<Snooping, SnoopRefusal> none = closed.Snoop();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), SnoopRefusal::NotOpen);

  std::vector<Role> roles = session.Roles();
  for (std::size_t i = 1; i < roles.size(); ++i) roles[i] = Role::Excluded;
  session.SetRoles(roles, QStringLiteral("one point"));
  const std::size_t steps = session.History().Count();
  const Expected<Snooping, SnoopRefusal> few = session.Snoop();
  ASSERT_FALSE(few);
  EXPECT_EQ(few.error(), SnoopRefusal::NoSolution);
  EXPECT_EQ(session.Roles(), roles);
  EXPECT_EQ(session.History().Count(), steps);
}

TEST(CommandStackTest, PushUndoRedoAndTheCleanState) {
  std::vector<std::string> log;
  CommandStack stack;
  int changes = 0;
  const int key = stack.AddListener([&] { ++changes; });
  EXPECT_TRUE(stack.IsClean());
  EXPECT_TRUE(stack.Push(std::make_unique<Recorded>(log, "a")));
  EXPECT_TRUE(stack.Push(std::make_unique<Recorded>(log, "b"), true));  // done already
  stack.SetClean();
  EXPECT_TRUE(stack.IsClean());
  EXPECT_EQ(stack.UndoText(), QStringLiteral("b"));
  stack.Undo();
  EXPECT_FALSE(stack.IsClean());
  EXPECT_EQ(stack.RedoText(), QStringLiteral("b"));
  stack.Redo();
  EXPECT_TRUE(stack.IsClean());
  stack.Undo();
  stack.Undo();
  stack.Undo();  // nothing left: no change
  EXPECT_EQ(stack.Index(), 0u);
  // A push drops the steps undone, and with them the clean state.
  EXPECT_TRUE(stack.Push(std::make_unique<Recorded>(log, "c")));
  EXPECT_EQ(stack.Count(), 1u);
  EXPECT_FALSE(stack.CleanIndex().has_value());
  EXPECT_FALSE(stack.IsClean());
  stack.Redo();  // nothing to redo
  EXPECT_EQ(log, (std::vector<std::string>{"do a", "undo b", "do b", "undo b", "undo a", "do c"}));
  // push, push, clean, undo, redo, undo, undo, push
  EXPECT_EQ(changes, 8);
  stack.RemoveListener(key);
  stack.Clear();
  EXPECT_EQ(changes, 8);
  EXPECT_TRUE(stack.IsClean());
  EXPECT_EQ(stack.Count(), 0u);
}

// A latch the worker waits at, so that the test decides when it goes on.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int arrived = 0;
  void Wait() {
    std::unique_lock lock(m);
    ++arrived;
    cv.notify_all();
    cv.wait(lock, [this] { return open; });
  }
  void WaitForArrival(int n) {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return arrived >= n; });
  }
  void Open() {
    const std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
};

TEST_F(ControlPointsSessionTest, TheWorkerRefitsOffTheOwningThreadAndDropsSupersededRefits) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  Gate gate;
  std::mutex threads;
  std::vector<QThread*> seen;
  session.SetRefitProbe([&] {
    {
      const std::lock_guard lock(threads);
      seen.push_back(QThread::currentThread());
    }
    gate.Wait();
  });
  session.SetRefitInWorker(true);
  const ControlBlock asRead = session.Block();
  int fits = 0;
  session.AddListener([&](ControlPointsSession::Change c) {
    if (c == ControlPointsSession::Change::Fit) ++fits;
  });

  // The first refit starts and waits in the worker; two changes follow
  // while it waits. The last fit applied stays shown meanwhile.
  session.SetRole(13, Role::Excluded);
  gate.WaitForArrival(1);
  EXPECT_TRUE(session.Refitting());
  ASSERT_TRUE(session.LastFit().has_value());
  EXPECT_EQ(session.LastFit()->points.size(), 14u) << "the fit before the change";
  session.SetRole(12, Role::Check);
  session.SetRole(11, Role::Check);
  gate.Open();
  // Only the last refit's result is applied; the first, superseded while it
  // ran, is dropped, and the second, superseded before it started, never
  // runs.
  QElapsedTimer clock;
  clock.start();
  while (session.Refitting() && clock.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_FALSE(session.Refitting());
  QCoreApplication::processEvents();
  EXPECT_EQ(fits, 1);
  {
    const std::lock_guard lock(threads);
    ASSERT_EQ(seen.size(), 2u);
    for (QThread* t : seen) EXPECT_NE(t, app.thread());
  }
  ControlBlock expected = asRead;
  expected.control[13].role = Role::Excluded;
  expected.control[12].role = Role::Check;
  expected.control[11].role = Role::Check;
  ExpectState(session, expected, "after the refits");
  EXPECT_EQ(session.LastFit()->points.size(), 11u);

  // Current() waits for a refit under way.
  session.History().Undo();
  EXPECT_TRUE(session.Refitting());
  expected.control[11].role = Role::Control;
  ExpectState(session, expected, "waited for");
  EXPECT_FALSE(session.Refitting());
  session.SetRefitInWorker(false);
}

}  // namespace
}  // namespace coordconv
