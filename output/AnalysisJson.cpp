#include "output/AnalysisJson.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "adjust/ModelRegistry.h"
#include "output/JsonWriter.h"

namespace coordconv {
namespace {

using Members = std::vector<JsonMember>;

// The members' values.
auto Num(double v) {
  return [v](JsonWriter& w) { w.Number(v); };
}
auto Num(const std::optional<double>& v) {
  return [v](JsonWriter& w) { w.Number(v); };
}
auto Int(std::int64_t v) {
  return [v](JsonWriter& w) { w.Integer(v); };
}
auto Flag(bool v) {
  return [v](JsonWriter& w) { w.Bool(v); };
}
auto Text(QString v) {
  return [v = std::move(v)](JsonWriter& w) { w.String(v); };
}

void Ids(JsonWriter& w, const std::vector<std::int32_t>& ids) {
  w.BeginArray();
  for (const std::int32_t id : ids) w.Integer(id);
  w.EndArray();
}

QString Key(Model model) { return QString::fromLatin1(PropertiesOf(model).jsonKey); }

// The title as read, without the spaces that fit it to 80 characters.
QString Unpadded(const QString& title) {
  qsizetype end = title.size();
  while (end > 0 && title[end - 1] == u' ') --end;
  return title.left(end);
}

// The keys of the coefficients, "A1".."B9", "C1", "C2", held for the
// writing of their objects.
struct CoefficientKeys {
  std::vector<std::string> A, B;
  explicit CoefficientKeys(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::string number = std::to_string(k + 1);
      A.push_back(std::string(1, 'A').append(number));
      B.push_back(std::string(1, 'B').append(number));
    }
  }
};

// The coefficients in the model's own layout (Transformation.h); the
// common form of the first four models as the solution holds it. Their
// standard deviations where they have one.
void Coefficients(const Solution& a, const CoefficientKeys& keys, Members& values, Members& sd,
                  Members& reduction) {
  const Transformation& t = a.transformation;
  const TransformModel& model = ModelOf(a.model);
  if (model.HasCommonForm()) {
    for (std::size_t k = 0; k < 4; ++k) {
      values.push_back({keys.A[k], Num(a.A[k])});
      values.push_back({keys.B[k], Num(a.B[k])});
      if (a.sdA[k]) sd.push_back({keys.A[k], Num(*a.sdA[k])});
      if (a.sdB[k]) sd.push_back({keys.B[k], Num(*a.sdB[k])});
    }
    return;
  }
  for (std::size_t k = 0; k < t.A.size(); ++k) {
    values.push_back({keys.A[k], Num(t.A[k])});
    if (k < t.sdA.size() && t.sdA[k]) sd.push_back({keys.A[k], Num(*t.sdA[k])});
  }
  for (std::size_t k = 0; k < t.B.size(); ++k) {
    values.push_back({keys.B[k], Num(t.B[k])});
    if (k < t.sdB.size() && t.sdB[k]) sd.push_back({keys.B[k], Num(*t.sdB[k])});
  }
  if (model.Layout().denominator) {
    values.push_back({"C1", Num(t.C1)});
    values.push_back({"C2", Num(t.C2)});
    if (t.sdC1) sd.push_back({"C1", Num(*t.sdC1)});
    if (t.sdC2) sd.push_back({"C2", Num(*t.sdC2)});
  } else {
    reduction = {{"x0", Num(t.x0)}, {"y0", Num(t.y0)}, {"scale", Num(t.scale)}};
  }
}

void Point(JsonWriter& w, const PointAnalysis& p) {
  WriteObject(w, {{"position", Int(static_cast<std::int64_t>(p.index + 1))},
                  {"id", Int(p.id)},
                  {"vx", Num(p.vx)},
                  {"vy", Num(p.vy)},
                  {"redundancy_x", Num(p.redundancyX)},
                  {"redundancy_y", Num(p.redundancyY)},
                  {"tau_x", Num(p.tauX)},
                  {"tau_y", Num(p.tauY)},
                  {"loo_x", Num(p.looX)},
                  {"loo_y", Num(p.looY)},
                  {"sigma", Num(p.sigma)},
                  {"w_x", Num(p.wX)},
                  {"w_y", Num(p.wY)},
                  {"blunder_x", Num(p.blunderX)},
                  {"blunder_y", Num(p.blunderY)},
                  {"mdb_x", Num(p.mdbX)},
                  {"mdb_y", Num(p.mdbY)},
                  {"mdb_unbounded", Flag(p.MdbUnbounded())},
                  {"sigma_own", Flag(p.sigmaOwn)},
                  {"suspect", Flag(p.suspect)}});
}

void CheckPoint(JsonWriter& w, const CheckPointResult& c) {
  WriteObject(w, {{"id", Int(c.id)},
                  {"X", Num(c.X)},
                  {"Y", Num(c.Y)},
                  {"x", Num(c.x)},
                  {"y", Num(c.y)},
                  {"dX", Num(c.dX)},
                  {"dY", Num(c.dY)}});
}

QString KindName(NewPointAnalysis::Kind kind) {
  switch (kind) {
    case NewPointAnalysis::Kind::Check:
      return QStringLiteral("check");
    case NewPointAnalysis::Kind::Excluded:
      return QStringLiteral("excluded");
    case NewPointAnalysis::Kind::New:
      break;
  }
  return QStringLiteral("new");
}

QString StatusName(NewPointAnalysis::Status status) {
  switch (status) {
    case NewPointAnalysis::Status::OutOfRange:
      return QStringLiteral("out_of_range");
    case NewPointAnalysis::Status::BeyondHorizon:
      return QStringLiteral("beyond_horizon");
    case NewPointAnalysis::Status::Transformed:
      break;
  }
  return QStringLiteral("transformed");
}

void NewPointObject(JsonWriter& w, const NewPointAnalysis& p) {
  const auto ellipse = [&p](JsonWriter& w) {
    if (!p.ellipse) return w.Null();
    WriteObject(w, {{"a", Num(p.ellipse->a)},
                    {"b", Num(p.ellipse->b)},
                    {"theta_gon", Num(p.ellipse->thetaGon)}});
  };
  WriteObject(w, {{"id", Int(p.id)},
                  {"x", Num(p.x)},
                  {"y", Num(p.y)},
                  {"X", Num(p.X)},
                  {"Y", Num(p.Y)},
                  {"sd_X", Num(p.sdX)},
                  {"sd_Y", Num(p.sdY)},
                  {"inside", Flag(p.inside)},
                  {"ellipse", ellipse},
                  {"external_reliability", Num(p.externalReliability)},
                  {"kind", Text(KindName(p.kind))},
                  {"status", Text(StatusName(p.status))}});
}

template <typename T, typename Write>
auto ArrayOf(const std::vector<T>& items, Write write) {
  return [&items, write](JsonWriter& w) {
    w.BeginArray();
    for (const T& item : items) write(w, item);
    w.EndArray();
  };
}

void Correlation(JsonWriter& w, const Solution::Correlation& c) {
  WriteObject(w, {{"unknowns",
                   [&c](JsonWriter& w) {
                     w.BeginArray();
                     for (const std::string& name : c.unknowns)
                       w.String(QString::fromStdString(name));
                     w.EndArray();
                   }},
                  {"matrix", [&c](JsonWriter& w) {
                     w.BeginArray();
                     for (const std::vector<double>& row : c.matrix) {
                       w.BeginArray();
                       for (const double v : row) w.Number(v);
                       w.EndArray();
                     }
                     w.EndArray();
                   }}});
}

void Snooped(JsonWriter& w, const Snooping& s) {
  WriteObject(w, {{"removed",
                   [&s](JsonWriter& w) {
                     w.BeginArray();
                     for (const SnoopStep& step : s.removed)
                       WriteObject(w, {{"id", Int(step.id)},
                                       {"statistic", Num(step.statistic)},
                                       {"critical", Num(step.critical)}});
                     w.EndArray();
                   }},
                  {"reinserted", [&s](JsonWriter& w) { Ids(w, s.reinserted); }},
                  {"excluded", [&s](JsonWriter& w) { Ids(w, s.excluded); }}});
}

}  // namespace

bool WriteAnalysisJson(const JsonWriter::Sink& sink, const ProgramState& s, const Solution& a,
                       const Snooping* snooping) {
  const CoefficientKeys keys(std::max<std::size_t>(
      {std::size_t{4}, a.transformation.A.size(), a.transformation.B.size()}));
  Members coefficients, sd, reduction;
  Coefficients(a, keys, coefficients, sd, reduction);

  Members o = {
      {"title", Text(Unpadded(s.Title))},
      {"model", Text(Key(a.model))},
      {"control_points", Int(a.n)},
      {"unknowns", Int(a.unknowns)},
      {"redundancy", Int(a.redundancy)},
      {"coefficients", [&](JsonWriter& w) { WriteObject(w, coefficients); }},
      {"coefficient_sd",
       [&](JsonWriter& w) {
         if (a.sigma0)
           WriteObject(w, sd);
         else
           w.Null();
       }},
      {"vtv", Num(a.vtv)},
      {"sigma0", Num(a.sigma0)},
      {"sigma_x", Num(a.sigmaX)},
      {"sigma_y", Num(a.sigmaY)},
      {"rms", Num(a.rms)},
      // The a-priori precision, the weighted sum of squares and its global
      // test.
      {"apriori",
       [&](JsonWriter& w) {
         if (!a.apriori) return w.Null();
         WriteObject(w,
                     {{"per_point", Flag(a.apriori->perPoint)}, {"sigma", Num(a.apriori->sigma)}});
       }},
      {"vtpv", Num(a.vtpv)},
      {"global_test",
       [&](JsonWriter& w) {
         if (!a.globalTest) return w.Null();
         const Solution::GlobalTest& g = *a.globalTest;
         WriteObject(w, {{"vtpv", Num(g.vtpv)},
                         {"df", Int(g.df)},
                         {"lower", Num(g.lower)},
                         {"upper", Num(g.upper)},
                         {"passed", Flag(g.passed)}});
       }},
      {"points", ArrayOf(a.points, Point)},
      {"loo_rms", Num(a.looRms)},
      {"excluded", [&](JsonWriter& w) { Ids(w, a.excluded); }},
      {"check_points", ArrayOf(a.checkPoints, CheckPoint)},
      {"check_rms", Num(a.checkRms)},
      {"outlier_test",
       [&](JsonWriter& w) {
         WriteObject(w, {{"method", Text(a.outlierMethod == Solution::OutlierMethod::W
                                             ? QStringLiteral("w")
                                             : QStringLiteral("tau"))},
                         {"alpha", Num(a.alpha)},
                         {"critical_tau", Num(a.criticalTau)},
                         {"critical_w", Num(a.criticalW)},
                         {"suspect", [&](JsonWriter& w) {
                            if (a.suspect)
                              w.Integer(a.points[*a.suspect].id);
                            else
                              w.Null();
                          }}});
       }},
      {"models", ArrayOf(a.models,
                         [](JsonWriter& w, const ModelSummary& m) {
                           WriteObject(w, {{"model", Text(Key(m.model))},
                                           {"redundancy", Int(m.redundancy)},
                                           {"vtv", Num(m.vtv)},
                                           {"sigma0", Num(m.sigma0)}});
                         })},
      {"tests", ArrayOf(a.tests,
                        [](JsonWriter& w, const ModelTest& t) {
                          WriteObject(w, {{"from", Text(Key(t.from))},
                                          {"to", Text(Key(t.to))},
                                          {"F", Num(t.F)},
                                          {"df1", Int(t.df1)},
                                          {"df2", Int(t.df2)},
                                          {"p", Num(t.p)},
                                          {"p_holm", Num(t.pHolm)},
                                          {"significant", Flag(t.significant)}});
                        })},
      {"new_points", ArrayOf(a.newPoints, NewPointObject)},
      {"ellipse_confidence_scale", Num(a.ellipseConfidenceScale)},
      // The correlations of the unknowns, row by row in the order of their
      // names.
      {"correlation", [&](JsonWriter& w) { Correlation(w, a.correlation); }},
  };
  if (!reduction.empty())
    o.push_back({"reduction", [&](JsonWriter& w) { WriteObject(w, reduction); }});
  if (a.rigid)
    o.push_back({"rigid", [&](JsonWriter& w) {
                   WriteObject(w, {{"rotation_gon", Num(a.rigid->rotationGon)},
                                   {"rotation_gon_sd", Num(a.rigid->rotationGonSd)},
                                   {"rotation_deg", Num(a.rigid->rotationDeg)}});
                 }});
  if (a.similarity)
    o.push_back({"similarity", [&](JsonWriter& w) {
                   const SimilarityParameters& p = *a.similarity;
                   WriteObject(w, {{"scale", Num(p.scale)},
                                   {"scale_sd", Num(p.scaleSd)},
                                   {"rotation_gon", Num(p.rotationGon)},
                                   {"rotation_gon_sd", Num(p.rotationGonSd)},
                                   {"rotation_deg", Num(p.rotationDeg)}});
                 }});
  if (snooping != nullptr) o.push_back({"snooping", [&](JsonWriter& w) { Snooped(w, *snooping); }});

  JsonWriter w(sink);
  WriteObject(w, std::move(o));
  return w.Finish();
}

QByteArray AnalysisJson(const ProgramState& s, const Solution& a, const Snooping* snooping) {
  QByteArray out;
  WriteAnalysisJson(
      [&out](std::string_view bytes) {
        out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return true;
      },
      s, a, snooping);
  return out;
}

}  // namespace coordconv
