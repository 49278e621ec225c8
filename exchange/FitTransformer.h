// The fit as a GDAL transformer between the output's pixels and the scan's
// (module side): destination to source through the inverse of the fit,
// source to destination through the fit itself. GDAL can clone it, so that
// every thread of a warp has its own.
#pragma once

#include "exchange/Scan.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::exchange {

// A new transformer for GDAL (GDALTransformerFunc FitTransform, freed by
// GDALDestroyTransformer): `scan` maps the scan's pixels to the measured
// system, `output` the output's pixels to the reference system.
void* CreateFitTransformer(const pointfile::PlaneTransform& fit, const GeoTransform& scan,
                           const GeoTransform& output);

int FitTransform(void* transformer, int destinationToSource, int count, double* x, double* y,
                 double* z, int* success);

}  // namespace coordconv::exchange
