// Sample statistics.
#include "online/shared_objects/meters/sample_statistics.h"

#include <algorithm>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/strings/containers/container_walks.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Copies the list's samples to a host vector and sorts them, so that minimum, maximum and median
// are read by position and a kNoSample always ends up last. Both public functions call it, and
// each call walks the list afresh.
SampleStatsRecord Summarise(uint32_t list) {
  std::vector<uint32_t> samples;
  uint32_t sum = 0;
  strings::FindNodeInList(list, [&](uint32_t node) {
    const uint32_t sample = At<vdk::be_u32>(node + strings::kListElement);
    samples.push_back(sample);
    sum += sample;  // wraps, as the 32-bit sum does
    // False means not found, which keeps the walk going over the remaining nodes.
    return false;
  });
  SampleStatsRecord stats{};
  if (samples.empty()) return stats;
  std::sort(samples.begin(), samples.end());
  const uint32_t n = static_cast<uint32_t>(samples.size());
  const uint32_t m = n / 2;
  stats.min = samples.front();
  stats.max = samples.back();
  // Testing the last sample is enough after the sort. Samples 2, 4 and 6 give 12 / 3 = 4.
  stats.mean = samples.back() == kNoSample ? kNoSample : sum / n;
  if (n % 2 != 0) {
    stats.median = samples[m];
  } else {
    // The upper middle is the larger of the two, so it alone needs the test. For 1, 2, 5 and
    // kNoSample, m is 2 and the median (2 + 5) / 2 = 3, though the mean is kNoSample.
    stats.median = samples[m] == kNoSample ? kNoSample
                                           : static_cast<uint32_t>(samples[m - 1] + samples[m]) / 2;
  }
  return stats;
}

}  // namespace

uint32_t ComputeSampleStats(uint32_t out, uint32_t list) {
  vdk::guest::Enter<"ComputeSampleStats">();
  At<SampleStatsRecord>(out) = Summarise(list);
  return out;
}

bool SamplesAllValid(uint32_t list) {
  vdk::guest::Enter<"SamplesAllValid">();
  // An empty list has maximum 0 and so passes.
  return Summarise(list).max != kNoSample;
}

}  // namespace tavo::online::shared_objects
