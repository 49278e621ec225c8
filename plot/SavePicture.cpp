#include "plot/SavePicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "files/OutputTarget.h"
#include "plot/AnalysisPicture.h"
#include "plot/PictureTexts.h"

namespace coordconv {
namespace {

constexpr int kFileResolution = 96;  // dots per inch of the SVG and the PDF
constexpr int kPngScale = 2;

const QString kPictureTitle = picture_texts::PictureTitle();

QFont PictureFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  return font;
}

bool Paint(QPaintDevice& device, const QRectF& area, const Solution& a, QChar decimal) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setFont(PictureFont());
  PaintAnalysis(painter, area, a, decimal, PictureOptions{true});
  return painter.end();
}

bool Write(PictureFormat format, QIODevice& file, const Solution& a, QChar decimal) {
  const QRectF area(QPointF(0, 0), QSizeF(kPictureFileSize));
  switch (format) {
    case PictureFormat::Png: {
      QImage image(kPictureFileSize * kPngScale, QImage::Format_RGB32);
      image.setDevicePixelRatio(kPngScale);
      image.fill(Qt::white);
      return Paint(image, area, a, decimal) && image.save(&file, "PNG");
    }
    case PictureFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&file);
      svg.setSize(kPictureFileSize);
      svg.setViewBox(area);
      svg.setResolution(kFileResolution);
      svg.setTitle(kPictureTitle);
      return Paint(svg, area, a, decimal);
    }
    case PictureFormat::Pdf: {
      QPdfWriter pdf(&file);
      pdf.setResolution(kFileResolution);
      pdf.setCreator(QStringLiteral("coordconv2d"));
      pdf.setTitle(kPictureTitle);
      const QSizeF points = QSizeF(kPictureFileSize) * (72.0 / kFileResolution);
      pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      return Paint(pdf, area, a, decimal);
    }
  }
  return false;
}

}  // namespace

Expected<void, PictureFailure> SavePicture(const Solution& a, const QString& path,
                                           QChar decimalSeparator) {
  const std::optional<PictureFormat> format = PictureFormatOf(path);
  if (!format) return Unexpected<PictureFailure>{{PictureFailure::Kind::UnknownFormat, QString()}};
  const auto failed = [](const QString& reason) -> Expected<void, PictureFailure> {
    return Unexpected<PictureFailure>{{PictureFailure::Kind::WriteFailed, reason}};
  };
  // A FIFO or a device is written directly and stays what it is; a file is
  // replaced whole.
  const TargetKind kind = ExamineOutput(path).kind;
  if (kind == TargetKind::Folder) return failed(QStringLiteral("it is a folder"));
  if (IsStream(kind)) {
    // Drawn whole first, so that the writers never seek in the stream.
    QBuffer drawn;
    drawn.open(QIODevice::WriteOnly);
    if (!Write(*format, drawn, a, decimalSeparator))
      return failed(QStringLiteral("the picture was not drawn"));
    drawn.close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(drawn.data()) != drawn.data().size() ||
        !file.flush())
      return failed(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError) return failed(file.errorString());
    return {};
  }
  QSaveFile file(path);
  const auto fail = [&](const QString& reason) -> Expected<void, PictureFailure> {
    file.cancelWriting();
    return Unexpected<PictureFailure>{{PictureFailure::Kind::WriteFailed, reason}};
  };
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  if (!Write(*format, file, a, decimalSeparator) || file.error() != QFileDevice::NoError)
    return fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                     : QStringLiteral("the picture was not drawn"));
  if (!file.commit()) return fail(file.errorString());
  return {};
}

}  // namespace coordconv
