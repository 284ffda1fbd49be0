// The summary of a sample list: minimum, maximum, mean and median of its unsigned 32-bit samples,
// where 0xFFFFFFFF (kNoSample) is a sample without a measurement. It sorts above every real value
// and makes the mean (and a median it reaches) no value too.
//
// A sample list is a standard linked list ({head node, count}) of measurement records held in its
// nodes, each record's sample its first word (the node's element). The walk is the lists' bounded
// walk: a damaged list ends it.
#pragma once

#include <cstdint>

#include "online/shared_objects/shared_objects_text_records.h"

namespace tavo::online::shared_objects {

// `out` (a SampleStatsRecord) = all zeros for an empty list; else min and max of the samples,
// mean = kNoSample when max is kNoSample else the 32-bit (wrapping) sum / n, median = the middle
// sample for odd n, for even n kNoSample when the upper middle is kNoSample else the truncated
// 32-bit mean of the two middle samples. Returns `out`.
uint32_t ComputeSampleStats(uint32_t out, uint32_t list);

// Whether no sample of the list is kNoSample (an empty list is valid).
bool SamplesAllValid(uint32_t list);

}  // namespace tavo::online::shared_objects
