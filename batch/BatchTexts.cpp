/*
 * Builds the texts that the command prints: its usage, its version line and the messages about
 * arguments, files, scans, datasets and drawings. Each function fills a fixed sentence with the
 * caller's names, numbers and reasons and returns it as a QString; nothing here prints, decides an
 * exit status or keeps state between calls. The message sentences carry no program name and no
 * line end, because MessageLine adds both around a finished text. The usage and VersionText bring
 * their own line ends and need no such wrapping. Helpers in the unnamed namespace shorten a long
 * CRS before it goes into a sentence.
 */
#include "batch/BatchTexts.h"

#include <cstring>

namespace coordconv {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file. The compiler joins the literals with nothing
// between them, so each printed line needs its own \n, and a line split over two literals needs
// the blank at the join. The defaults quoted here (3 decimals, a tolerance of 0.001) and the lists
// of extensions are plain text, so a change of either elsewhere has to be made here by hand.
const char* const kBatchUsage =
    "usage: coordconv2d-batch --model M [--answer TEXT] [--append] "
    "[--plot FILE] INPUT REPORT\n"
    "       coordconv2d-batch --model M --json [--plot FILE] INPUT\n"
    "       coordconv2d-batch --model M [OPTIONS] --reference FILE --measured FILE\n"
    "                         REPORT|--json\n"
    "       coordconv2d-batch --model M --transform POINTS [--inverse] [--decimals K]\n"
    "                         [--xy-columns I,J] [--crs CRS] INPUT [OUTPUT]\n"
    "       coordconv2d-batch --model M --transform DATASET [--inverse] [--crs CRS]\n"
    "                         [--tolerance T] INPUT OUTPUT\n"
    "       coordconv2d-batch --model M --transform DRAWING.dxf [--inverse]\n"
    "                         [--tolerance T] INPUT OUTPUT.dxf\n"
    "       coordconv2d-batch --model M --export proj|pdal|worldfile INPUT\n"
    "       coordconv2d-batch --model M --warp SCAN [OPTIONS] INPUT OUTPUT.tif\n"
    "\n"
    "Reads the control points of INPUT, fits the chosen transformation by least\n"
    "squares, prints the results on standard output and writes the report to\n"
    "REPORT, as the windows' processing and report commands do. With --json it\n"
    "prints the analysis of the fit as one JSON object instead, and writes no\n"
    "report.\n"
    "\n"
    "  --model M       similarity, affine or bilinear (the windows' three\n"
    "                  processing commands), rigid, projective, polynomial2 or\n"
    "                  polynomial3\n"
    "  --answer TEXT   the answer to the acceptance question; n, no, ο or όχι\n"
    "                  rejects, in any case, with or without accents and blanks\n"
    "                  around it; any other text (or none) accepts\n"
    "  --append        append the report to REPORT instead of emptying it\n"
    "  --json          print the analysis of the fit as JSON; no report\n"
    "  --plot FILE     also write the picture of the fit to FILE: PNG, SVG or\n"
    "                  PDF, by its extension (.png, .svg, .pdf)\n"
    "  --exclude ID[,ID...]  leave these control points out of the fit\n"
    "  --check ID[,ID...]    make them check points: not in the fit, their\n"
    "                  discrepancy reported\n"
    "  --snoop         leave out suspect points one by one while the fit keeps\n"
    "                  enough redundancy, then put back those that do not stay\n"
    "                  suspect (data snooping); the final fit is reported\n"
    "                  (these three work with every form)\n"
    "  --sigma S       the a-priori standard deviation S of the known coordinates\n"
    "                  (a positive number, in the file's units): the global test,\n"
    "                  Baarda's w test and the reliability figures use it (it\n"
    "                  works with every form too)\n"
    "  --pdf FILE      also write the whole fit as a PDF report to FILE\n"
    "  --layers FILE   also write the fit's layers (control points, residuals,\n"
    "                  check points, new points, control area) to FILE:\n"
    "                  GeoPackage, DXF, GeoJSON, KML or Shapefile, by its\n"
    "                  extension (.gpkg, .dxf, .geojson, .kml, .shp)\n"
    "  --gcp-out FILE  also write the control points for a GIS georeferencer\n"
    "                  (a .points file)\n"
    "  --crs CRS       the reference system of X, Y, as PROJ knows it (for\n"
    "                  example EPSG:2100 for GGRS87); GeoJSON and KML, which are\n"
    "                  in WGS84, need it\n"
    "  --reference FILE --measured FILE  in place of INPUT: a list of reference\n"
    "                  points (id X Y) and a list of measured ones (id x y),\n"
    "                  matched by identifier\n"
    "  --help          print this text\n"
    "  --version       print the version\n"
    "\n"
    "INPUT is the program's input file, a CSV file (a header naming id, X, Y,\n"
    "x, y and optionally role and sigma; or those five columns without one) or\n"
    "a georeferencer's .points file.\n"
    "\n"
    "With --transform, the fit of INPUT's control points transforms every point\n"
    "of POINTS (id x y ..., or x y ...; separated by commas, semicolons, tabs or\n"
    "blanks) into OUTPUT, or standard output when OUTPUT is - or omitted; every\n"
    "other byte is kept. With --export, the fit is printed for PROJ, PDAL or a\n"
    "world file. Both take --reference FILE --measured FILE in place of INPUT.\n"
    "\n"
    "  --transform POINTS  the points file to transform\n"
    "  --inverse           reference to measured coordinates\n"
    "  --decimals K        decimals of the new coordinates (default 3)\n"
    "  --xy-columns I,J    the columns of x and y, from 1\n"
    "  --crs CRS           the reference system of the points (e.g. EPSG:2100);\n"
    "                      an OUTPUT ending in .gpkg, .dxf, .geojson or .kml is\n"
    "                      written as a GIS layer, and GeoJSON and KML, which\n"
    "                      are in WGS84, need it\n"
    "  --export FORMAT     proj (every model but the projective), pdal or\n"
    "                      worldfile (rigid, similarity and affine)\n"
    "\n"
    "A DRAWING (DXF, R12 to R2018, in any code page) is transformed whole into\n"
    "OUTPUT.dxf: every entity keeps its handle, layer and properties; blocks,\n"
    "tables, layouts and the code page are kept, and the views that show model\n"
    "space follow. Under the models that bend straight lines, lines and curves\n"
    "are densified to --tolerance. A drawing holding entities that cannot be\n"
    "transformed is refused, naming them by their handles, and nothing is\n"
    "written.\n"
    "\n"
    "A DATASET that OGR reads (GeoPackage, Shapefile, GeoJSON, ...) is\n"
    "transformed whole into OUTPUT (.gpkg, .geojson or .shp; several layers into\n"
    "a .shp make a folder of that name): every layer, feature and attribute\n"
    "kept, every vertex on its image, edges densified under the models that\n"
    "bend straight lines, in --crs or the #CRS of INPUT.\n"
    "\n"
    "  --tolerance T       the largest distance of a densified edge or arc from\n"
    "                      its image, in OUTPUT's units (default 0.001)\n"
    "\n"
    "With --warp, a scanned map is warped into the reference system:\n"
    "coordconv2d-batch --warp SCAN --help tells how.\n"
    "\n"
    "Exit status: 0 report written (with --json: the JSON printed); 1 solution\n"
    "rejected, no report; 2 usage error (among them an output that names an\n"
    "input or another output, and an unknown --crs); 3 input file refused;\n"
    "4 report, picture, PDF report, layers, control points or standard output\n"
    "not written. With --transform: 3 also for a refused points file, drawing\n"
    "or dataset, 4 for an output not written.\n";

QString VersionText(const QString& version) {
  return QStringLiteral("coordconv2d-batch %1\n").arg(version);
}

// The one place where the program's prefix and the line end are added, so a text handed in must
// have neither. The text is put in by a single arg call, which does not search what it has just
// inserted; a percent sign in a quoted file name therefore comes out as it was.
QString MessageLine(const QString& text) {
  return QStringLiteral("coordconv2d-batch: %1\n").arg(text);
}

QString UnknownOptionText(const QString& option) {
  return QStringLiteral("unknown option %1").arg(option);
}

// The option comes with its dashes, since the sentence adds none: "--append" gives "--append
// cannot be used with --transform or --export". The other texts that take an option's name expect
// the same spelling.
QString NotWithPointsFormText(const QString& option) {
  return QStringLiteral("%1 cannot be used with --transform or --export").arg(option);
}

QString NeedsValueText(const QString& option) {
  return QStringLiteral("%1 needs a value").arg(option);
}

QString UnknownModelText(const QString& model) {
  return QStringLiteral("unknown model %1").arg(model);
}

QString ModelRequiredText() { return QStringLiteral("--model is required"); }

QString ListsTogetherText() {
  return QStringLiteral("--reference FILE and --measured FILE come together");
}

QString JsonNoReportOptionsText() {
  return QStringLiteral("--json writes no report and asks nothing: no --append or --answer");
}

// With two lists the points have already been named by options, so even one positional is too
// many; without them exactly one, INPUT, is expected. In both cases a REPORT is excluded, because
// the JSON form writes none.
QString JsonPositionalsText(bool lists) {
  return lists
             ? QStringLiteral("--json with --reference and --measured takes no INPUT and no REPORT")
             : QStringLiteral("--json takes one INPUT file and no REPORT");
}

// REPORT is needed in both cases, so the count of positionals is one with the two lists and two
// without them.
QString ReportPositionalsText(bool lists) {
  return lists ? QStringLiteral(
                     "a REPORT file is required, and no INPUT with --reference and --measured")
               : QStringLiteral("an INPUT and a REPORT file are required");
}

// The extensions named here repeat the --plot entry of kBatchUsage and have to be changed together
// with it.
QString PictureNameText(const QString& path) {
  return QStringLiteral(
             "--plot %1: the picture is PNG, SVG or PDF, named by its extension .png, .svg or .pdf")
      .arg(path);
}

QString LayersNameText(const QString& path) {
  return QStringLiteral(
             "--layers %1: the layers are GeoPackage, DXF, GeoJSON, KML or Shapefile, named by the "
             "extension .gpkg, .dxf, .geojson, .kml or .shp")
      .arg(path);
}

// These two formats fix their coordinates to WGS84, so X and Y must be converted, and a conversion
// needs to know the system they start from. The other layer formats are left out of the sentence
// for that reason.
QString LayersNeedCrsText(const QString& path) {
  return QStringLiteral(
             "--layers %1: GeoJSON and KML are written in WGS84 and need the reference system of "
             "X, Y: give --crs (for example EPSG:2100)")
      .arg(path);
}

QString CrsWithoutOutputText() {
  return QStringLiteral("--crs names the reference system of --layers or --gcp-out");
}

namespace {

// A CRS as a one-line message shows it: its first kShownCrs characters
// when it is longer, with its length, and a control character as a blank.
constexpr qsizetype kShownCrs = 60;

// The length counts UTF-16 units, and the limit itself still fits: a CRS of 60 is shown whole,
// while one of 200 becomes its first 60 followed by "… (200 characters)". The number is that of
// the full CRS, not of the part shown.
QString ShownCrs(const QString& crs) {
  QString shown = crs.size() > kShownCrs
                      ? crs.left(kShownCrs) + QStringLiteral("… (%1 characters)").arg(crs.size())
                      : crs;
  // Line breaks and tabs, common in a CRS given as WKT, are control characters and would spread
  // the message over several lines. Each is replaced one for one, so the length does not change.
  // Writing through the reference detaches `shown` from the data it may share with `crs`, so the
  // caller's string stays as it was.
  for (QChar& c : shown)
    if (c.category() == QChar::Other_Control) c = u' ';
  return shown;
}

// A reason that quotes the CRS, with the CRS as shown.
QString ShownIn(QString reason, const QString& crs) {
  // The reason is taken by value because replace works in place. An empty search string would
  // match around each character and scatter the replacement through the reason, hence the test.
  // Only an exact copy of the CRS is found, though each such copy is replaced; a reason that
  // quotes it in another form stays as it is.
  if (!crs.isEmpty()) reason.replace(crs, ShownCrs(crs));
  return reason;
}

}  // namespace

// The CRS appears shortened both after the option and inside the reason, so a long WKT does not
// come back in full through the second part. Both strings go into one arg call, which fills the
// markers in a single pass: a "%2" within the CRS is not mistaken for the place of the reason.
QString CrsNotCheckedText(const QString& crs, const QString& reason) {
  return QStringLiteral("--crs %1 cannot be checked: %2").arg(ShownCrs(crs), ShownIn(reason, crs));
}

QString CrsRefusedText(const QString& crs, const QString& reason) {
  return QStringLiteral("--crs %1: %2").arg(ShownCrs(crs), ShownIn(reason, crs));
}

// Differs from CrsRefusedText only in its opening words; the shortening of the CRS and of the
// reason is shared, so a change to ShownCrs or ShownIn reaches both.
QString UnknownCrsText(const QString& crs, const QString& reason) {
  return QStringLiteral("unknown CRS %1: %2").arg(ShownCrs(crs), ShownIn(reason, crs));
}

QString CrsNeedsValueText() { return QStringLiteral("--crs needs a CRS, e.g. EPSG:2100"); }

QString UnknownExportFormatText(const QString& format) {
  return QStringLiteral("unknown export format %1 (proj, pdal or worldfile)").arg(format);
}

// The upper limit is the caller's, so the message follows the check that uses it: a limit of 9
// gives "from 0 to 9".
QString DecimalsText(int most) {
  return QStringLiteral("--decimals takes a whole number from 0 to %1").arg(most);
}

QString ColumnsText() {
  return QStringLiteral("--xy-columns takes two different columns I,J (from 1)");
}

QString TransformAndExportText() {
  return QStringLiteral("--transform and --export cannot be used together");
}

QString TransformOnlyOptionsText() {
  return QStringLiteral("--inverse, --decimals and --xy-columns go with --transform only");
}

QString CrsTransformOnlyText() { return QStringLiteral("--crs goes with --transform only"); }

QString ExportPositionalsText(bool lists) {
  return lists ? QStringLiteral("--export with --reference and --measured takes no INPUT")
               : QStringLiteral("--export takes one INPUT file");
}

QString TransformNeedsPointsText() { return QStringLiteral("--transform needs a POINTS file"); }

// OUTPUT is optional in both cases; only INPUT depends on `lists`, as the two lists stand in its
// place.
QString TransformPositionalsText(bool lists) {
  return lists ? QStringLiteral(
                     "--transform with --reference and --measured takes no INPUT, and an optional "
                     "OUTPUT")
               : QStringLiteral("--transform takes an INPUT file and an optional OUTPUT");
}

// The same WGS84 rule as in LayersNeedCrsText, but OUTPUT is a positional argument, so the message
// opens with the file's name instead of an option.
QString PointsOutputNeedsCrsText(const QString& output) {
  return QStringLiteral(
             "%1: GeoJSON and KML are in WGS84 and need the CRS of the points (--crs, e.g. "
             "EPSG:2100)")
      .arg(output);
}

QString OutputIsInputText() {
  return QStringLiteral("OUTPUT must be neither the POINTS file nor INPUT");
}

QString RepeatedOptionText(const QString& option) {
  return QStringLiteral("%1 is given more than once; it takes one value").arg(option);
}

QString SigmaText(const QString& value) {
  return QStringLiteral(
             "--sigma %1: the a-priori standard deviation of the known coordinates, a positive "
             "number")
      .arg(value);
}

// Two user-given strings in one arg call, so that a percent sequence in the option's value is left
// alone. The value is quoted whole, as typed, and the message does not say which of its
// identifiers was at fault.
QString IdentifierListText(const QString& option, const QString& value) {
  return QStringLiteral("%1 %2: the identifiers of control points, separated by commas")
      .arg(option, value);
}

QString ExcludedAndCheckText(int id) {
  return QStringLiteral("point %1 is named by both --exclude and --check").arg(id);
}

// The number goes in first and the file name last. Digits cannot form a marker, and nothing is
// filled in after the name, so a name containing "%1" or "%2" is printed unchanged.
QString NoSuchControlPointText(int id, const QString& input) {
  return QStringLiteral("point %1 of --exclude or --check is no control point of %2")
      .arg(id)
      .arg(input);
}

QString PointWithoutSigmaText(int id, int line, const QString& input) {
  const QString where = line > 0 ? QStringLiteral("%1, line %2: ").arg(input).arg(line)
                                 : input + QStringLiteral(": ");
  // The arg call binds to the literal alone, not to the whole sum, so the file name already in
  // `where` is not searched for a place to put the identifier.
  return where +
         QStringLiteral(
             "point %1 has no sigma of its own, while other points in the fit have one; give "
             "--sigma S, the a-priori standard deviation of the points without one")
             .arg(id);
}

QString NoCommonPointText(const QString& reference, const QString& measured) {
  return QStringLiteral("%1 and %2 have no point in common: there is nothing to fit")
      .arg(reference, measured);
}

// The parameters follow the markers, not the pairs: after the two names comes what the output
// holds, then what the earlier file holds. All four are strings, so the compiler would accept a
// swap of the last two, and the message would then say that the wrong contents are lost.
QString SameFileText(const QString& earlier, const QString& output, const QString& outputHolds,
                     const QString& earlierHolds) {
  return QStringLiteral("%1 and %2 are the same file; %3 would replace %4")
      .arg(earlier, output, outputHolds, earlierHolds);
}

// Noun phrases with their article and no capital, made for the last two places of SameFileText,
// where "would replace" suits singular and plural alike. As arrays of const char they get external
// linkage from the header's extern declarations, so the header must stay included here.
const char kPointsHeld[] = "the points";
const char kReferencePointsHeld[] = "the reference points";
const char kMeasuredPointsHeld[] = "the measured points";
const char kReportHeld[] = "the report";
const char kPictureHeld[] = "the picture";
const char kPdfReportHeld[] = "the PDF report";
const char kLayersHeld[] = "the layers";
const char kControlPointsHeld[] = "the control points";
const char kTransformedPointsHeld[] = "the transformed points";

// The caller has to save errno right after the failed write and pass it in, since later library
// calls may change it.
QString StandardOutputText(int error) {
  QString text = QStringLiteral("standard output could not be written");
  // For 0 strerror would give a text of success, which would contradict the sentence, so the
  // reason is left out. The system's text is in the encoding of the locale, hence fromLocal8Bit;
  // it is copied into the QString at once, because a later strerror call may overwrite its buffer.
  if (error != 0) text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
  return text;
}

// Expects a finished sentence without a line end, such as the result of StandardOutputText, and
// extends it: "standard output could not be written; no report was written". Passing the result of
// MessageLine would put the addition on a line of its own.
QString NoReportAfterText(const QString& standardOutput) {
  return standardOutput + QStringLiteral("; no report was written");
}

// The path and the reason are filled in one pass, so a percent sequence in a file name cannot draw
// the reason into it. The texts below for the PDF report, the layers and the control points work
// in the same way.
QString PictureNotWrittenText(const QString& path, const QString& reason) {
  return QStringLiteral("the picture %1 was not written: %2").arg(path, reason);
}

QString PdfNotWrittenText(const QString& path, const QString& reason) {
  return QStringLiteral("the PDF report %1 was not written: %2").arg(path, reason);
}

QString LayersNotWrittenText(const QString& path, const QString& reason) {
  return QStringLiteral("the layers %1 were not written: %2").arg(path, reason);
}

QString ControlPointsNotWrittenText(const QString& path, const QString& reason) {
  return QStringLiteral("the control points %1 were not written: %2").arg(path, reason);
}

// A bare reason without a path, fit for the `reason` of a text such as PictureNotWrittenText. The
// next function is a whole message instead, and speaks for two outputs at once.
QString NotAnalysedText() { return QStringLiteral("the solution cannot be analysed"); }

QString LayersAndControlPointsNotAnalysedText() {
  return QStringLiteral(
      "the layers and the control points were not written: the solution cannot be analysed");
}

// A phrase to be set inside another sentence, so it has no capital and no full stop; the same
// holds for PdfModuleName.
QString PictureModuleName() { return QStringLiteral("the picture module"); }

QString PdfModuleName() { return QStringLiteral("the PDF module"); }

// The Greek sentence says that the path is a FIFO or a device, that a file of this format is
// written only to a regular file, where what has been written can be rewritten, and that nothing
// was written. The last part is true only if the caller refuses before it opens an output.
// `format` is a bare name such as "GeoPackage", since the sentence supplies the word for file.
QString StreamRefusedText(const QString& path, bool fifo, const QString& format) {
  return QStringLiteral(
             "το %1 είναι %2· ένα αρχείο %3 γράφεται μόνο σε κανονικό αρχείο, "
             "όπου ξαναγράφεται ό,τι έχει ήδη γραφτεί. Δεν γράφτηκε τίποτα")
      .arg(path, fifo ? QStringLiteral("FIFO") : QStringLiteral("συσκευή"), format);
}

// The scans (--warp, --worldfile).

const char* const kWarpUsage =
    "usage: coordconv2d-batch --model M --warp SCAN [--resolution R]\n"
    "                         [--resampling near|bilinear|cubic|lanczos] [--crs CRS]\n"
    "                         INPUT OUTPUT.tif\n"
    "       coordconv2d-batch --model rigid|similarity|affine --warp SCAN --worldfile\n"
    "                         [--crs CRS] INPUT\n"
    "\n"
    "Fits the chosen transformation to the control points of INPUT, measured on\n"
    "the scanned map SCAN, and warps the scan into the reference system through\n"
    "the inverse of the fit: OUTPUT is a north-up GeoTIFF (tiled, DEFLATE, with\n"
    "internal overviews and an alpha band outside the sheet).\n"
    "\n"
    "A scan whose file gives it a geotransform (in the file, a world file or an\n"
    ".aux.xml) is measured in those coordinates; any other in pixel coordinates\n"
    "as GIS georeferencers write them: x = column, y = -row, (0, 0) the\n"
    "upper-left corner of the upper-left pixel.\n"
    "\n"
    "  --warp SCAN        the scanned map, any raster GDAL reads\n"
    "  --resolution R     the output's pixel size in reference units (default: a\n"
    "                     scan pixel's size at the control points' centroid)\n"
    "  --resampling KIND  near, bilinear (the default), cubic or lanczos; a\n"
    "                     paletted scan keeps its palette with near only\n"
    "  --crs CRS          the reference system, as PROJ knows it (default: the\n"
    "                     #CRS of a .points INPUT)\n"
    "  --worldfile        write a world file and a .prj beside the scan instead\n"
    "                     (a rigid, similarity or affine fit)\n"
    "  --exclude, --check, --snoop, --sigma  as for the report\n"
    "  --reference FILE --measured FILE  two lists matched by identifier in\n"
    "                     place of INPUT\n"
    "\n"
    "Exit status: 0 written; 1 solution rejected; 2 usage error (among them an\n"
    "OUTPUT that names SCAN or INPUT); 3 INPUT or SCAN refused (a SCAN that is\n"
    "not a raster); 4 output not written.\n";

// The counterpart of NotWithPointsFormText for the scan form, with the option again given with its
// dashes.
QString NotWithWarpText(const QString& option) {
  return QStringLiteral("%1 cannot be used with --warp").arg(option);
}

QString WarpResolutionText(const QString& value) {
  return QStringLiteral("--resolution %1: the output's pixel size, a positive number").arg(value);
}

// The four kinds are also listed in kWarpUsage, so a kind added or dropped has to be changed in
// both texts.
QString WarpResamplingText(const QString& value) {
  return QStringLiteral("--resampling %1: near, bilinear, cubic or lanczos").arg(value);
}

QString WarpPositionalsText() {
  return QStringLiteral("--warp takes an INPUT file and an OUTPUT GeoTIFF");
}

QString WarpOutputNameText(const QString& output) {
  return QStringLiteral("%1: the warped scan is a GeoTIFF, whose name ends in .tif or .tiff")
      .arg(output);
}

QString WorldFileOptionsText() {
  return QStringLiteral("--worldfile leaves the scan as it is: no --resolution or --resampling");
}

// A world file holds six coefficients, which describe an affine map and nothing more. The extra
// terms of a bilinear, projective or polynomial fit have no place in it, which is why the message
// offers warping the scan as the other way.
QString WorldFileModelText(const QString& model) {
  return QStringLiteral(
             "a world file cannot hold the %1 transformation, which is not affine; use a rigid, "
             "similarity or affine fit, or warp the scan")
      .arg(model);
}

QString WorldFilePositionalsText() {
  return QStringLiteral("--worldfile takes an INPUT file alone");
}

// These complete the phrases for SameFileText when a scan is among the files, and follow the same
// form: an article, no capital, no full stop.
const char kScanHeld[] = "the scan";
const char kWarpedScanHeld[] = "the warped scan";
const char kWorldFileHeld[] = "the world file";

QString ScanRefusedText(const QString& scan, const QString& reason) {
  return QStringLiteral("the scan %1 cannot be read: %2").arg(scan, reason);
}

// The CRS in question was named inside the input file and not on the command line, so the message
// points to that file and not to --crs.
QString InputCrsRefusedText(const QString& input, const QString& reason) {
  return QStringLiteral("the CRS that %1 names is not known: %2").arg(input, reason);
}

// Worded as a notice of what the output lacks, not as a refusal; the text for the world file below
// does the same and says that the .prj is left out.
QString WarpWithoutCrsText() {
  return QStringLiteral("no CRS given (--crs) or named by INPUT: the output has none");
}

QString WorldFileWithoutCrsText() {
  return QStringLiteral("no CRS given (--crs) or named by INPUT: no .prj is written");
}

// Only "%2" is a marker here; the percent sign after it is followed by a blank and stays as the
// sign. For map.tif and 40 the text is "map.tif: 40% warped".
QString WarpProgressText(const QString& output, int percent) {
  return QStringLiteral("%1: %2% warped").arg(output).arg(percent);
}

QString WarpNotWrittenText(const QString& output, const QString& reason) {
  return QStringLiteral("the warped scan %1 was not written: %2").arg(output, reason);
}

// Nearest-neighbour resampling copies palette indices as they are, while the other kinds average
// neighbouring values. An average of indices 2 and 4 would be index 3, whose colour need not lie
// between theirs, so colours have to be expanded before they can be mixed.
QString PaletteExpandedText(const QString& scan) {
  return QStringLiteral(
             "the palette of %1 was expanded to RGB: only --resampling near keeps a palette")
      .arg(scan);
}

QString WorldFileNotWrittenText(const QString& worldFile, const QString& reason) {
  return QStringLiteral("the world file %1 was not written: %2").arg(worldFile, reason);
}

// --- The datasets ----------------------------------------------------------

QString ToleranceText() {
  return QStringLiteral("--tolerance needs a positive number, in the output's units (e.g. 0.001)");
}

QString NotWithDatasetText(const QString& option) {
  return QStringLiteral("%1 cannot be used with a GIS dataset").arg(option);
}

// A dataset cannot go to standard output as transformed points can, so OUTPUT is required here
// while the points form leaves it optional.
QString DatasetNeedsOutputText() {
  return QStringLiteral(
      "a GIS dataset is written to a file: give OUTPUT (.gpkg, .geojson or .shp)");
}

QString DatasetOutputNameText(const QString& path) {
  return QStringLiteral("%1: a GIS dataset is written as .gpkg, .geojson or .shp").arg(path);
}

// Takes the path of the output, whereas DatasetRefusedText takes that of the dataset read.
// RunDatasetForm relies on this difference to show which of the two files the reason is about.
QString DatasetNotWrittenText(const QString& path, const QString& reason) {
  return QStringLiteral("the dataset %1 was not written: %2").arg(path, reason);
}

QString DatasetRefusedText(const QString& path, const QString& reason) {
  return QStringLiteral("%1 was not transformed: %2").arg(path, reason);
}

// RunDatasetForm prints this after a successful write, so it is a notice and does not change the
// exit status.
QString DatasetWithoutCrsText(const QString& path) {
  return QStringLiteral(
             "%1 has no reference system: give --crs (e.g. EPSG:2100) or a control file "
             "with #CRS")
      .arg(path);
}

// --- A drawing given to --transform ----------------------------------------

QString DrawingOptionText(const QString& option) {
  return QStringLiteral("%1 does not go with a drawing, which keeps its own numbers").arg(option);
}

// Covers drawings and datasets in one sentence, because --tolerance limits the densifying of edges
// and neither plain points nor a report have edges.
QString ToleranceWithoutDrawingText() {
  return QStringLiteral(
      "--tolerance goes with a drawing or a GIS dataset given to --transform only");
}

QString DrawingOutputText() {
  return QStringLiteral("a drawing is written to a file: give OUTPUT.dxf");
}

QString DrawingEntityText(const QString& type, const QString& handle) {
  return QStringLiteral("%1 %2").arg(type,
                                     handle.isEmpty() ? QStringLiteral("(no handle)") : handle);
}

QString DrawingNotReadText(const QString& path) {
  return QStringLiteral("the drawing %1 cannot be read").arg(path);
}

QString DrawingBinaryText(const QString& path) {
  return QStringLiteral("%1 is a binary DXF; save the drawing as ASCII DXF and transform that")
      .arg(path);
}

// The line is 64 bits wide, so a position in a very large drawing is printed without being cut.
QString DrawingMalformedText(const QString& path, std::uint64_t line) {
  return QStringLiteral("the drawing %1 is not a DXF of group codes (line %2)").arg(path).arg(line);
}

QString DrawingRefusedText(std::uint64_t count, const QString& first) {
  // The count fills "%1" first; the call with two arguments then fills "%2" and "%3" in one pass.
  // The limit of 10 has to match the number of entities that the caller puts into `first`: with 12
  // refused, ten are listed and ", ..." follows, while with exactly 10 the list is complete and
  // nothing is added.
  return QStringLiteral(
             "the drawing holds %1 object(s) that cannot be transformed (by type and handle: "
             "%2%3); nothing was written")
      .arg(count)
      .arg(first, count > 10 ? QStringLiteral(", ...") : QString());
}

// Built like DrawingRefusedText, with the same limit of 10, but for a different cause: the
// entities can be transformed in kind, yet the fit gives some of their points no image.
QString DrawingNoImageText(std::uint64_t count, const QString& first) {
  return QStringLiteral(
             "%1 entit(y/ies) of the drawing have points without an image under the fit (by "
             "type and handle: %2%3); nothing was written")
      .arg(count)
      .arg(first, count > 10 ? QStringLiteral(", ...") : QString());
}

QString DrawingNotWrittenText(const QString& path) {
  return QStringLiteral("the drawing %1 could not be written").arg(path);
}

}  // namespace coordconv
