// Functions of other layers that this code calls before their owners' code is in place; each
// is declared with the signature its owner gives it.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Owner: the rate meter statistics (the timing share). The statistic `kind` (1 window sum,
// 2 rounded average, 3 minimum, 4 maximum, 5 total, other 0) of the meter, after it is brought up
// to the current time.
uint32_t RateMeterStatistic(uint32_t meter, uint32_t kind);

}  // namespace tavo::online::strings
