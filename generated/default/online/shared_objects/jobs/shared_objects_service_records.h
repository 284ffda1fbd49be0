// Records of the framework's shared service object, as it lies in guest memory (big-endian,
// 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"

namespace tavo::online::shared_objects {

// The shared service object: the reference-counted base (its table and count) and the state
// object it owns (kSharedServiceStateSize bytes, category 3, zeroed when made).
struct SharedServiceRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 state;
};
VDK_RECORD_SIZE(SharedServiceRecord, 12);
VDK_RECORD_OFFSET(SharedServiceRecord, state, 8);

inline constexpr uint32_t kSharedServiceStateSize = 100;

}  // namespace tavo::online::shared_objects
