// The path slot table: up to ten paths of world points, each owned by one object.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::builtins {

inline constexpr uint32_t kPathSlotCapacity = 10;
inline constexpr uint32_t kPathPointCapacity = 40;

struct PathPoint {
  vdk::be_f32 position[3];
  vdk::be_f32 extra[3];    // set to the image's zero when appended
  vdk::be_u32 time_stamp;  // engine clock time, 0 = none
  vdk::be_u8 active;       // 1 = active
  vdk::Pad<3> unused;
};
VDK_RECORD_SIZE(PathPoint, 32);
VDK_RECORD_OFFSET(PathPoint, time_stamp, 24);
VDK_RECORD_OFFSET(PathPoint, active, 28);

struct PathSlot {
  vdk::be_u32 owner;  // scene node of the owning object, 0 = none
  PathPoint points[kPathPointCapacity];
  vdk::be_u32 point_count;
  vdk::be_u32 capacity;  // at most 40
  vdk::be_u32 word_a;
  vdk::be_u32 word_b;
  vdk::be_u32 last_activated;
  vdk::be_u32 activation_delay;  // in engine clock units
  vdk::be_f32 limit_1;
  vdk::be_f32 limit_2;
  vdk::be_u32 mask;
  vdk::be_u32 shape;
  vdk::be_f32 shape_values[3];
  vdk::be_f32 scaled_widths[2];
  vdk::be_u32 cleared_a;
  vdk::be_u32 cleared_b;
  vdk::be_u32 cleared_c;
  vdk::Pad<4> unused_a;
  vdk::be_u8 flag;
  vdk::Pad<3> unused_b;
};
VDK_RECORD_SIZE(PathSlot, 1364);
VDK_RECORD_OFFSET(PathSlot, point_count, 1284);
VDK_RECORD_OFFSET(PathSlot, word_a, 1292);
VDK_RECORD_OFFSET(PathSlot, last_activated, 1300);
VDK_RECORD_OFFSET(PathSlot, activation_delay, 1304);
VDK_RECORD_OFFSET(PathSlot, limit_1, 1308);
VDK_RECORD_OFFSET(PathSlot, mask, 1316);
VDK_RECORD_OFFSET(PathSlot, shape, 1320);
VDK_RECORD_OFFSET(PathSlot, shape_values, 1324);
VDK_RECORD_OFFSET(PathSlot, scaled_widths, 1336);
VDK_RECORD_OFFSET(PathSlot, cleared_a, 1344);
VDK_RECORD_OFFSET(PathSlot, flag, 1360);

inline constexpr vdk::GuestPtr<vdk::be_u32> kPathSlotCount{0x82B3CAA4};
inline constexpr vdk::GuestPtr<PathSlot> kPathSlotTable{0x82C7FBE0};

}  // namespace tavo::script::builtins
