/*
 * Handles --transform when its argument is a GIS dataset. Options and the output's name are
 * checked first, then a request built from the solved fit goes to the exchange module. Failures
 * become a message and a status: 2 for usage, 3 for a refused dataset, 4 for an unwritten output.
 */
#include "batch/DatasetForm.h"

#include "batch/Arguments.h"
#include "batch/BatchTexts.h"
#include "commands/TransformPoints.h"
#include "exchange/Dataset.h"

namespace coordconv {

std::optional<int> RunDatasetForm(const ProgramState& s, const DatasetArguments& a) {
  // No value means that this form does not apply, so the caller can try another; nothing has been
  // printed by then.
  if (a.dataset.isEmpty() || a.dataset == QStringLiteral("-") || !exchange::IsDataset(a.dataset))
    return std::nullopt;
  if (a.decimals || a.columns) {
    Complain(NotWithDatasetText(a.decimals ? QStringLiteral("--decimals")
                                           : QStringLiteral("--xy-columns")));
    return 2;
  }
  if (a.output.isEmpty()) {
    Complain(DatasetNeedsOutputText());
    return 2;
  }
  if (!exchange::DatasetFormatOf(a.output)) {
    Complain(DatasetOutputNameText(a.output));
    return 2;
  }
  exchange::DatasetRequest request;
  request.dataset = a.dataset;
  request.output = a.output;
  request.crs = a.crs;
  // s.Solved must hold a solution before this call.
  request.transform = TransformOf(*s.Solved);
  request.inverse = a.inverse;
  request.tolerance = a.tolerance;
  const Expected<exchange::DatasetWritten, exchange::DatasetFailure> written =
      exchange::TransformDataset(request);
  if (!written) {
    const exchange::DatasetFailure& f = written.error();
    using Kind = exchange::DatasetFailure::Kind;
    switch (f.kind) {
      case Kind::BadName:
      case Kind::BadCrs:
        Complain(DatasetNotWrittenText(a.output, f.reason));
        return 2;
      case Kind::NotDataset:
      case Kind::NoImage:
        Complain(DatasetRefusedText(a.dataset, f.reason));
        return 3;
      // These leave the switch for the shared message and status 4 below.
      case Kind::ModuleMissing:
      case Kind::WriteFailed:
      case Kind::Cancelled:  // the command asks for no progress
        break;
    }
    Complain(DatasetNotWrittenText(a.output, f.reason));
    return 4;
  }
  if (a.crs.isEmpty()) Complain(DatasetWithoutCrsText(a.output));
  return 0;
}

}  // namespace coordconv
