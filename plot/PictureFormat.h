// The picture formats, named by a file's extension.
#pragma once

#include <optional>

#include <QFileInfo>
#include <QString>

namespace coordconv {

enum class PictureFormat { Png, Svg, Pdf };

// The format named by the file's extension (.png, .svg, .pdf, any letter
// case), or none.
inline std::optional<PictureFormat> PictureFormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("png")) return PictureFormat::Png;
  if (suffix == QStringLiteral("svg")) return PictureFormat::Svg;
  if (suffix == QStringLiteral("pdf")) return PictureFormat::Pdf;
  return std::nullopt;
}

}  // namespace coordconv
