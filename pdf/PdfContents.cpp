#include "pdf/PdfContents.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

#include <QFileInfo>

#include "adjust/ModelRegistry.h"
#include "output/AnalysisLines.h"
#include "output/AnalysisTexts.h"
#include "output/FormatNumber.h"
#include "output/ModelTexts.h"
#include "pdf/ModelEquations.h"
#include "pdf/PdfTexts.h"

namespace coordconv::pdfreport {
namespace {

namespace texts = pdf_texts;

// ---------------------------------------------------------------- texts

// The analysis lines, sorted by what they tell: each group begins with a
// line of its own words, and a line that begins with none of them (an
// indented continuation, a pair of the comparison) belongs to the group
// before it.
enum class Group { Fit, Global, Parameters, Outlier, Check, Comparison, NewPoints };

std::map<Group, QStringList> GroupedLines(const Solution& a, QChar d) {
  struct Start {
    const char16_t* words;
    Group group;
  };
  static const Start kStarts[] = {
      {u"Βαθμοί ελευθερίας", Group::Fit},
      {u"Ακριβής προσαρμογή", Group::Fit},
      {u"Καθολικός έλεγχος", Group::Global},
      {u"Συντελεστής κλίμακας", Group::Parameters},
      {u"Γωνία στροφής", Group::Parameters},
      {u"Έλεγχος χονδροειδών", Group::Outlier},
      {u"Μέγιστο |", Group::Outlier},
      {u"κρίσιμη τιμή", Group::Outlier},
      {u"Ύποπτο σημείο", Group::Outlier},
      {u"Κανένα ύποπτο", Group::Outlier},
      {u"Έλεγχος w", Group::Outlier},
      {u"Σημεία με ασθενή", Group::Outlier},
      {u"Μέγιστο MDB", Group::Outlier},
      {u"Έλεγχος ακρίβειας", Group::Check},
      {u"Μέγιστη απόκλιση", Group::Check},
      {u"RMS υπολοίπων", Group::Check},
      {u"Σύγκριση μοντέλων", Group::Comparison},
      {u"Νέα σημεία", Group::NewPoints},
  };
  std::map<Group, QStringList> groups;
  Group current = Group::Fit;
  for (const QString& line : AnalysisText(AnalysisLines(a, d, {.mdb = true}))) {
    // Once the comparison has begun, its pairs run to the new points.
    const bool inComparison = current == Group::Comparison;
    for (const Start& s : kStarts) {
      if (!line.startsWith(QString::fromUtf16(s.words))) continue;
      if (!inComparison || s.group == Group::NewPoints) current = s.group;
      break;
    }
    groups[current].append(line);
  }
  return groups;
}

QString Sigma0Text(double s0, bool exact, QChar d) {
  // As the panel: three significant digits at least, three decimals at
  // least, an exact fit's rounding noise as zero.
  int decimals = 3;
  if (!exact && s0 > 0.0 && std::isfinite(s0))
    decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(s0))), 3, 12);
  return FixedNumber(s0, decimals, d);
}

QString Optional(const std::optional<double>& v, int decimals, QChar d) {
  return v ? FixedNumber(*v, decimals, d) : texts::Missing();
}

Table CoefficientTable(const Solution& a, QChar d) {
  Table t;
  t.header = {texts::Coefficient(), texts::Value(), texts::StandardDeviation()};
  t.numeric = {false, true, true};
  const Transformation& tr = a.transformation;
  const auto value = [d](double v) { return FormatNumber(v, kCoefficientPattern, d); };
  const auto sd = [d](const std::optional<double>& v) {
    return v ? FormatNumber(*v, kCoefficientPattern, d) : texts::Missing();
  };
  const auto at = [](const std::vector<std::optional<double>>& v, std::size_t k) {
    return k < v.size() ? v[k] : std::nullopt;
  };
  for (std::size_t k = 0; k < tr.A.size(); ++k)
    t.rows.push_back({{QStringLiteral("A%1").arg(k + 1), value(tr.A[k]), sd(at(tr.sdA, k))}});
  for (std::size_t k = 0; k < tr.B.size(); ++k)
    t.rows.push_back({{QStringLiteral("B%1").arg(k + 1), value(tr.B[k]), sd(at(tr.sdB, k))}});
  const CoefficientLayout layout = ModelOf(a.model).Layout();
  if (layout.denominator) {
    t.rows.push_back({{QStringLiteral("C1"), value(tr.C1), sd(tr.sdC1)}});
    t.rows.push_back({{QStringLiteral("C2"), value(tr.C2), sd(tr.sdC2)}});
  } else if (layout.reduction) {
    t.rows.push_back({{QStringLiteral("x0"), value(tr.x0), texts::Missing()}});
    t.rows.push_back({{QStringLiteral("y0"), value(tr.y0), texts::Missing()}});
    t.rows.push_back({{QStringLiteral("s"), value(tr.scale), texts::Missing()}});
  }
  return t;
}

// The control points in file order: those in the fit, the check points and
// the points left out, each with its role.
Table ControlTable(const Solution& a, QChar d) {
  const bool w = a.outlierMethod == Solution::OutlierMethod::W;
  Table t;
  t.header = {texts::Point(),
              QStringLiteral("X"),
              QStringLiteral("Y"),
              QStringLiteral("x"),
              QStringLiteral("y"),
              QStringLiteral("vX"),
              QStringLiteral("vY"),
              QStringLiteral("r_x"),
              QStringLiteral("r_y"),
              w ? QStringLiteral("w_x") : texts::TauX(),
              w ? QStringLiteral("w_y") : texts::TauY(),
              texts::Role()};
  t.numeric = {false, true, true, true, true, true, true, true, true, true, true, false};
  const auto n3 = [d](double v) { return FixedNumber(v, 3, d); };

  const std::size_t total = a.points.size() + a.checkPoints.size() + a.excludedPairs.size();
  std::vector<std::optional<Row>> byIndex(total);
  std::vector<Row> unplaced;
  const auto place = [&](std::size_t index, Row row) {
    if (index < total && !byIndex[index])
      byIndex[index] = std::move(row);
    else
      unplaced.push_back(std::move(row));
  };
  for (const PointAnalysis& p : a.points) {
    QString role = RoleName(Role::Control);
    if (p.suspect) role += texts::AndSuspect();
    if (p.Weak()) role += texts::AndWeak();
    const std::optional<double>& sx = w ? p.wX : p.tauX;
    const std::optional<double>& sy = w ? p.wY : p.tauY;
    place(p.index,
          {{QString::number(p.id), n3(p.X), n3(p.Y), n3(p.x), n3(p.y), n3(p.vx), n3(p.vy),
            n3(p.redundancyX), n3(p.redundancyY), Optional(sx, 2, d), Optional(sy, 2, d), role},
           p.suspect ? Tone::Suspect : (p.Weak() ? Tone::Weak : Tone::Normal)});
  }
  for (const CheckPointResult& c : a.checkPoints)
    place(c.index, {{QString::number(c.id), n3(c.X), n3(c.Y), n3(c.x), n3(c.y), n3(c.dX), n3(c.dY),
                     QString(), QString(), QString(), QString(), RoleName(Role::Check)},
                    Tone::Normal});
  // The points left out take the places that remain, in file order.
  std::size_t next = 0;
  for (const ControlPair& c : a.excludedPairs) {
    while (next < total && byIndex[next]) ++next;
    place(next, {{QString::number(c.id), n3(c.X), n3(c.Y), n3(c.x), n3(c.y), QString(), QString(),
                  QString(), QString(), QString(), QString(), RoleName(Role::Excluded)},
                 Tone::Muted});
  }
  for (std::optional<Row>& r : byIndex)
    if (r) t.rows.push_back(std::move(*r));
  for (Row& r : unplaced) t.rows.push_back(std::move(r));
  return t;
}

Table CheckTable(const Solution& a, QChar d) {
  Table t;
  t.header = {texts::Point(),       QStringLiteral("X"),  QStringLiteral("Y"),
              QStringLiteral("x"),  QStringLiteral("y"),  QStringLiteral("dX"),
              QStringLiteral("dY"), QStringLiteral("|d|")};
  t.numeric = {false, true, true, true, true, true, true, true};
  const auto n3 = [d](double v) { return FixedNumber(v, 3, d); };
  for (const CheckPointResult& c : a.checkPoints)
    t.rows.push_back({{QString::number(c.id), n3(c.X), n3(c.Y), n3(c.x), n3(c.y), n3(c.dX),
                       n3(c.dY), n3(std::hypot(c.dX, c.dY))}});
  return t;
}

Table ModelTable(const Solution& a, QChar d) {
  Table t;
  t.header = {texts::ModelColumn(), QStringLiteral("u"), QStringLiteral("r"), texts::Sigma0Column(),
              texts::Note()};
  t.numeric = {false, true, true, true, false};
  for (const ModelSummary& m : a.models) {
    QStringList notes;
    if (m.model == a.model) notes.append(texts::TheSolutionsModel());
    if (m.exact) notes.append(texts::ExactFit());
    if (m.suspect) notes.append(texts::SuspectPoint(*m.suspect));
    t.rows.push_back(
        {{ModelTitle(m.model), QString::number(m.unknowns), QString::number(m.redundancy),
          m.sigma0 ? Sigma0Text(*m.sigma0, m.exact, d) : texts::Missing(),
          notes.join(texts::NoteSeparator())},
         m.model == a.model ? Tone::Bold : Tone::Normal});
  }
  return t;
}

// The file's new points: the check points and the points left out, which
// the solution transforms beside them, stand among the control points.
// A point without an image has its mark in place of its figures.
Table NewPointTable(const Solution& a, QChar d) {
  const auto isNew = [](const NewPointAnalysis& p) {
    return p.kind == NewPointAnalysis::Kind::New;
  };
  const bool ellipses = std::any_of(a.newPoints.begin(), a.newPoints.end(), [&](const auto& p) {
    return isNew(p) && p.ellipse.has_value();
  });
  Table t;
  t.header = {texts::Point()};
  t.header << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("X")
           << QStringLiteral("Y") << texts::SigmaX() << texts::SigmaY();
  if (ellipses) t.header << QStringLiteral("a") << QStringLiteral("b") << texts::EllipseDirection();
  t.header << texts::Area();
  t.numeric.assign(static_cast<std::size_t>(t.header.size()), true);
  t.numeric.front() = false;
  t.numeric.back() = false;
  for (const NewPointAnalysis& p : a.newPoints) {
    if (!isNew(p)) continue;
    Row row;
    row.cells.append(QString::number(p.id));
    row.cells << FixedNumber(p.x, 3, d) << FixedNumber(p.y, 3, d);
    if (p.Transformed()) {
      row.cells << FormatNumber(p.X, kNewXPattern, d) << FormatNumber(p.Y, kNewYPattern, d);
    } else {
      row.cells << (p.status == NewPointAnalysis::Status::BeyondHorizon
                        ? analysis_texts::ReportBeyondHorizon()
                        : analysis_texts::ReportOutOfRange())
                << texts::Missing();
    }
    row.cells << Optional(p.sdX, 3, d) << Optional(p.sdY, 3, d);
    if (ellipses) {
      if (p.ellipse)
        row.cells << FixedNumber(p.ellipse->a, 3, d) << FixedNumber(p.ellipse->b, 3, d)
                  << FixedNumber(p.ellipse->thetaGon, 2, d);
      else
        row.cells << texts::Missing() << texts::Missing() << texts::Missing();
    }
    row.cells.append(p.inside ? texts::Inside() : texts::Outside());
    row.tone = p.inside ? Tone::Normal : Tone::Weak;
    t.rows.push_back(std::move(row));
  }
  return t;
}

// The definitions, as the analysis computes each figure (adjust/Solution.h).
QStringList Definitions(const Solution& a, QChar d) {
  const auto n = [d](double v, int decimals) { return FixedNumber(v, decimals, d); };
  QStringList t;
  t.append(texts::DefineRedundancy(
      a.unknowns,
      CatalogueText(TextsOf(a.model).article) + u' ' + CatalogueText(TextsOf(a.model).name), a.n,
      a.redundancy));
  t.append(texts::DefineResiduals());
  t.append(texts::DefineSigma0());
  t.append(texts::DefineSigmas());
  t.append(texts::DefineCofactors());
  t.append(texts::DefineRedundancyNumbers(n(kWeakRedundancy, 2)));
  t.append(texts::DefineTau(n(kTauMinRedundancy, 3), n(100.0 * kOutlierAlpha, 0)));
  if (a.apriori) {
    t.append(texts::DefineW(n(kTauMinRedundancy, 3), n(0.1, 1), n(0.025, 3), n(0.975, 3)));
  }
  const bool mdb = std::any_of(a.points.begin(), a.points.end(),
                               [](const PointAnalysis& p) { return p.mdbX || p.mdbY; });
  if (mdb) t.append(texts::DefineMdb(n(0.001, 3), n(0.80, 2), n(0.1, 1), n(80.0, 0)));
  t.append(texts::DefineLeaveOneOut());
  t.append(texts::DefineComparison(n(0.05, 2)));
  t.append(texts::DefineNewPoints());
  const bool ellipses = std::any_of(a.newPoints.begin(), a.newPoints.end(),
                                    [](const auto& p) { return p.ellipse.has_value(); });
  if (ellipses) {
    QString e = texts::DefineEllipse();
    if (a.ellipseConfidenceScale)
      e += texts::DefineConfidenceEllipse(n(0.95, 2), n(*a.ellipseConfidenceScale, 3));
    t.append(e);
  }
  t.append(texts::DefineExactFit());
  return t;
}

}  // namespace

void Compose(const PdfReportInput& in, Document& doc) {
  const Solution& a = *in.solution;
  const QChar d = in.decimal;
  const std::map<Group, QStringList> lines = GroupedLines(a, d);
  const auto group = [&lines](Group g) {
    const auto it = lines.find(g);
    return it == lines.end() ? QStringList() : it->second;
  };

  // The summary.
  doc.Title(texts::Title());
  doc.Subtitle(in.title);
  doc.Text(texts::Date(in.date.toString(QStringLiteral("dd/MM/yyyy"))));
  if (in.referenceFile.isEmpty())
    doc.Text(texts::InputFile(QFileInfo(in.inputFile).fileName()));
  else
    doc.Text(texts::InputFiles(QFileInfo(in.referenceFile).fileName(),
                               QFileInfo(in.inputFile).fileName()));
  doc.Text(texts::Transformation(ModelTitle(a.model)));
  doc.Decision(in.accepted ? texts::Accepted() : texts::Rejected(),
               in.accepted ? Tone::Accepted : Tone::Rejected);

  doc.Heading(texts::TransformationHeading());
  doc.Text(texts::EquationsIntro());
  for (const QString& e : ModelEquations(a.model)) doc.Text(QStringLiteral("   ") + e);
  doc.AddTable(CoefficientTable(a, d));
  doc.Lines(group(Group::Parameters));

  doc.Heading(texts::FitHeading());
  doc.Text(texts::FitSize(a.n, a.unknowns));
  doc.Lines(group(Group::Fit));
  doc.Text(texts::Sigmas(FormatNumber(a.sigmaX, kResidualPattern, d),
                         FormatNumber(a.sigmaY, kResidualPattern, d),
                         FormatNumber(a.rms, kResidualPattern, d)));
  if (a.apriori) {
    if (a.apriori->sigma)
      doc.Text(texts::AprioriSigma(QString::number(*a.apriori->sigma, 'g', 12).replace(u'.', d),
                                   a.apriori->perPoint));
    else
      doc.Text(texts::AprioriPerPointOnly());
  }
  doc.Lines(group(Group::Global));

  doc.Heading(texts::ControlPointsHeading());
  doc.AddTable(ControlTable(a, d));
  doc.Text(texts::ControlTableNote(FixedNumber(kWeakRedundancy, 2, d)), Tone::Muted, kSmallSize);

  doc.Heading(texts::CheckPointsHeading());
  if (a.checkPoints.empty()) {
    doc.Text(texts::NoCheckPoints());
    if (a.looRms) doc.Text(texts::LeaveOneOutRms(FixedNumber(*a.looRms, 3, d)));
  } else {
    doc.AddTable(CheckTable(a, d));
    doc.Lines(group(Group::Check));
  }

  doc.Heading(texts::OutliersHeading());
  doc.Lines(group(Group::Outlier));
  if (in.snooping != nullptr) {
    doc.Text(texts::SnoopingSteps(), Tone::Bold);
    for (const QString& l : SnoopingStepLines(*in.snooping, d)) doc.Text(QStringLiteral("   ") + l);
  }

  doc.Heading(texts::ComparisonHeading());
  if (!a.models.empty()) doc.AddTable(ModelTable(a, d));
  doc.Lines(group(Group::Comparison));

  doc.Heading(texts::PictureHeading());
  doc.Picture();

  doc.Heading(texts::NewPointsHeading());
  if (!in.accepted) {
    doc.Text(texts::RejectedNewPoints());
  } else if (std::none_of(a.newPoints.begin(), a.newPoints.end(),
                          [](const auto& p) { return p.kind == NewPointAnalysis::Kind::New; })) {
    doc.Lines(group(Group::NewPoints));
  } else {
    doc.AddTable(NewPointTable(a, d));
    doc.Lines(group(Group::NewPoints));
  }

  doc.PageBreak();
  doc.Heading(texts::AppendixHeading());
  for (const QString& t : Definitions(a, d)) doc.Paragraph(t);
}

}  // namespace coordconv::pdfreport
