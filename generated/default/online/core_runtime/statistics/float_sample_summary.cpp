// The float sample summary's initialisation and sample step.
#include "online/core_runtime/statistics/float_sample_summary.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/core_runtime/numbers/smoothed_average.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The FloatBlock's floats: sum, maximum, minimum.
constexpr uint32_t kSum = 0;
constexpr uint32_t kMaximum = 1;
constexpr uint32_t kMinimum = 2;

}  // namespace

void FloatBlockInit(uint32_t block) {
  vdk::guest::Enter<"FloatBlockInit">();
  FloatBlockReset(block);  // all but the smoothing
  // FloatBlockReset leaves this factor alone, so it has to be set here once, and a block that is
  // reset later keeps it.
  At<SmoothedAverage>(block + kFloatBlockAverageOffset).smoothing = kDefaultSmoothing;
}

void FloatBlockAddSample(uint32_t block, float sample) {
  vdk::guest::Enter<"FloatBlockAddSample">();
  FloatBlock& record = At<FloatBlock>(block);
  // Here first is the number of samples so far. At 0 the stored extremes are only cleared values,
  // so the first sample sets both. Samples 5 and 3 give maximum 5 and minimum 3; starting from the
  // zeros, the minimum would stay 0.
  if (record.first == 0) {
    record.values[kMaximum] = sample;
    record.values[kMinimum] = sample;
  } else {
    if (sample > record.values[kMaximum]) record.values[kMaximum] = sample;
    if (sample < record.values[kMinimum]) record.values[kMinimum] = sample;
  }
  SmoothedAverageAdd(block + kFloatBlockAverageOffset, sample);
  record.first = record.first + 1;
  // After samples 5 and 3 the sum is 8 and the count 2, which gives a plain mean of 4.
  record.values[kSum] = record.values[kSum] + sample;
}

VDK_GUEST_FUNCTION(kFloatBlockInitEntry, FloatBlockInit);
VDK_GUEST_FUNCTION(kFloatBlockAddSampleEntry, FloatBlockAddSample);

void FloatBlockReset(uint32_t block) {
  vdk::guest::Enter<"FloatBlockReset">();
  FloatBlock& record = At<FloatBlock>(block);
  // A count of 0 makes the next sample set both extremes again.
  record.first = 0;
  for (vdk::be_f32& value : record.values)
    value = 0.0f;
  record.last = 0.0f;
}

}  // namespace tavo::online::core_runtime
