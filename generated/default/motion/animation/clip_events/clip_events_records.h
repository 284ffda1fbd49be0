// Records only the clip events read: the record a store-word event writes through and the keyed
// vector list.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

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
