// The control set for a georeferencer (QGIS's .points file).
#pragma once

#include <optional>

#include <QString>

#include "adjust/Solution.h"

namespace coordconv {

// The control set for a georeferencer (.points): mapX,mapY,sourceX,sourceY,enable,dX,dY,residual;
// none on success, else the reason.
std::optional<QString> WriteGcpFile(const Solution& solution, const QString& path,
                                    const QString& crs);

}  // namespace coordconv
