// The module's writers, as its entries (Module.cpp) call them.
#pragma once

#include <QString>

#include "adjust/Solution.h"
#include "exchange/ExchangeModule.h"

namespace coordconv::exchange {

// WriteLayers (Exchange.h) in the module; a ModuleOutcome.
int WriteLayersThroughGdal(const Solution& solution, const QString& path, const QString& crs,
                           QString& reason);

// OpenPointLayer (Exchange.h) in the module: null, with outcome and reason,
// on failure. `decimals` < 0: the coordinates unrounded.
PointLayerModule* OpenPointLayerThroughGdal(const QString& path, const QString& crs, int decimals,
                                            int& outcome, QString& reason);

}  // namespace coordconv::exchange
