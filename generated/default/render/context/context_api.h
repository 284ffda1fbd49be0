// The render context's lights: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/context/context_records.h"

namespace tavo::render::context {

// The value of a keyed table's last entry whose key is not above key (a linear search); 0 when
// the table's indirect flag is set.
inline constexpr vdk::guest::Entry<0x821D9300, uint32_t(uint32_t table, float key)>
    kLookUpKeyedTable;

// ---- Functions without a known guest entry ---------------------------------------------------

// Stores the low byte of value in the light's list flags.
void SetLightFlagByte(vdk::GuestPtr<Light> light, uint32_t value);

}  // namespace tavo::render::context
