// The smoothed average's sample step.
#include "online/core_runtime/numbers/smoothed_average.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/diagnostics/smoothed_estimators.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

// Feeds one sample into an average kept in guest memory: with smoothing 0.25 and a zeroed record,
// samples 4 and 8 give 4 (weight 0.25/0.25), then 6 (weight 0.25/0.5).
void SmoothedAverageAdd(uint32_t average, float sample) {
  vdk::guest::Enter<"SmoothedAverageAdd">();
  SmoothedAverage& record = At<SmoothedAverage>(average);
  float total = record.total_weight;
  record.average = foundation::WeightedAverageStep(record.average, sample, record.smoothing, total);
  record.total_weight = total;
}

}  // namespace tavo::online::core_runtime
