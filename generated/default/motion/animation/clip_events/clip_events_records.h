// Records of the clip events: what an event does, the record a store-word event writes through
// and the keyed vector list.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// What an event does (kind).
enum EventKind : uint8_t {
  kEventSound = 0,
  kEventStoreWord = 2,
  kEventActionMark = 3,
};
// A skip count of this value: the event fires only when the clip stops.
inline constexpr uint8_t kEventFiresAtStop = 255;
// The registration key that selects the sound parameter by the selector.
inline constexpr int32_t kEventKeyBySelector = -3;
struct EventDesc {
  vdk::be_u32 value;  // sound event id (kind 0), a word (kind 2), an action number (kind 3)
  vdk::be_u8 kind;    // EventKind
  vdk::be_u8 parameter_selector;
  vdk::be_u8 initial_skips;  // kEventFiresAtStop: fires at stop only
  vdk::be_u8 reload_skips;   // reloaded after each firing
  vdk::be_s32 registration_key;
};
VDK_RECORD_SIZE(EventDesc, 12);
VDK_RECORD_OFFSET(EventDesc, value, 0);
VDK_RECORD_OFFSET(EventDesc, kind, 4);
VDK_RECORD_OFFSET(EventDesc, parameter_selector, 5);
VDK_RECORD_OFFSET(EventDesc, initial_skips, 6);
VDK_RECORD_OFFSET(EventDesc, reload_skips, 7);
VDK_RECORD_OFFSET(EventDesc, registration_key, 8);

// The record the animation state's store holder names (its +372 word names the target), and the
// target whose +28 word a store-word event writes.
struct EventStoreHolder {
  vdk::Pad<372> unused_0;
  vdk::be_u32 target;
};
VDK_RECORD_OFFSET(EventStoreHolder, target, 372);
struct EventStoreTarget {
  vdk::Pad<28> unused_0;
  vdk::be_u32 word;
};
VDK_RECORD_OFFSET(EventStoreTarget, word, 28);

// A keyed vector list: +60 the address of its 16-byte entries, +64 their count.
struct KeyedVector {
  vdk::be_s8 key;
  vdk::Pad<3> unused_1;
  engine::transform::Vector3 vector;
};
VDK_RECORD_SIZE(KeyedVector, 16);
struct KeyedVectorList {
  vdk::Pad<60> unused_0;
  vdk::be_u32 entries;
  vdk::be_u32 count;
};
VDK_RECORD_OFFSET(KeyedVectorList, entries, 60);
VDK_RECORD_OFFSET(KeyedVectorList, count, 64);

}  // namespace tavo::motion::animation
