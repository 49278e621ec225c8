// The points form's --transform with a GIS dataset in place of the points
// file: what OGR reads as vector data and the point-file reader refused.
#pragma once

#include <optional>

#include <QString>

#include "state/ProgramState.h"

namespace coordconv {

struct DatasetArguments {
  QString dataset;  // --transform
  QString output;   // empty: none, or standard output
  QString crs;      // --crs, else the #CRS of INPUT; empty: none
  bool inverse = false;
  double tolerance = 0.001;
  // The options of a points file, which a dataset does not take, as given.
  bool decimals = false;
  bool columns = false;
};

// Transforms the dataset with the current solution of `s` when OGR reads
// it, and returns the exit status; none when it is no dataset (the points
// file's refusal then stands).
std::optional<int> RunDatasetForm(const ProgramState& s, const DatasetArguments& a);

}  // namespace coordconv
