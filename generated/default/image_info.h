// The description of this console image that the runtime's set-up fills the function table from.
#pragma once

#include <vdk/ppc/image.h>

namespace tavo {

// Code base 0x820E0000 (0x7425E4 bytes), image base 0x82000000 (0xCE0000 bytes), no guest
// C-runtime heap and no start-up function; the mapping table holds every function registered at
// a guest entry, built once on the first call. A registry with conflicting registrations is fatal.
const vdk::PPCImageInfo& ImageInfo();

}  // namespace tavo
