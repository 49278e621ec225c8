// The exchange module's entries, as the loader (Exchange.cpp) calls them and
// the module (Module.cpp) defines them. The module is built from the same
// sources and the same compiler as the programs that load it, so the entries
// pass C++ types (QString, Solution, a class with virtual functions).
#pragma once

#include <QString>

#include "adjust/Solution.h"
#include "pointfile/PointRecords.h"

namespace coordconv::exchange {

// The module's file name.
inline constexpr char kExchangeModuleName[] = "libcoordconv2d-exchange.so";

// The failures as the entries return them: 0 success, else Failure::Kind + 1.
enum class ModuleOutcome : int {
  Done = 0,
  ModuleMissing = 1,
  BadCrs = 2,
  NeedsCrs = 3,
  WriteFailed = 4
};

// A point layer being written into a temporary file beside its target.
// Begin and Records are the sink's (PointRecords.h); after a false return
// Reason() tells why. Commit closes the file and renames it over the target;
// destroying the writer without a commit removes the temporary file.
class PointLayerModule : public pointfile::RecordSink {
 public:
  virtual bool Commit() = 0;
  virtual QString Reason() const = 0;
};

// The entries, by name and type.
inline constexpr char kCheckCrsEntry[] = "coordconv2d_exchange_check_crs";
using CheckCrsEntry = int (*)(const QString& crs, QString& wkt, QString& reason);

inline constexpr char kWriteLayersEntry[] = "coordconv2d_exchange_write_layers";
using WriteLayersEntry = int (*)(const Solution& solution, const QString& path, const QString& crs,
                                 QString& reason);

// The geometry rounded to `decimals` (none: < 0). Returns null on failure
// (outcome and reason then set).
inline constexpr char kOpenPointLayerEntry[] = "coordconv2d_exchange_open_point_layer";
using OpenPointLayerEntry = PointLayerModule* (*)(const QString& path, const QString& crs,
                                                  int decimals, int& outcome, QString& reason);

}  // namespace coordconv::exchange
