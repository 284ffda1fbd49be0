// The level's volumes as code outside the scene drawing driver reads them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::scene_driver {

// A cell of a volume's lists: the item, then the next cell (0 at the tail).
struct ListCell {
  vdk::be_u32 item;
  vdk::be_ptr<ListCell> next;
};
VDK_RECORD_SIZE(ListCell, 8);

// A volume (416 bytes): the payload of a volume node. Only the fields read outside the driver
// are named. The lights placed in the volume are its second member list (first cell and count).
struct Volume {
  vdk::Pad<24> unused_0;
  vdk::be_ptr<ListCell> light_list;  // items: Light records
  vdk::Pad<4> unused_28;
  vdk::be_u32 light_count;  // the number of cells in light_list
  vdk::Pad<60> unused_36;
  engine::transform::Vector3 min_corner;
  engine::transform::Vector3 max_corner;
  vdk::Pad<296> unused_120;
};
VDK_RECORD_SIZE(Volume, 416);
VDK_RECORD_OFFSET(Volume, light_list, 24);
VDK_RECORD_OFFSET(Volume, light_count, 32);
VDK_RECORD_OFFSET(Volume, min_corner, 96);
VDK_RECORD_OFFSET(Volume, max_corner, 108);

// The registered values: the first count words of the array (a signed 16-bit count).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRegisteredValues{0x82CA0880};
inline constexpr vdk::GuestPtr<vdk::be_s16> kRegisteredValueCount{0x82CA0918};
// The array holds 38 words before the count.
inline constexpr int32_t kRegisteredValueCapacity = (0x82CA0918 - 0x82CA0880) / 4;

// While non-zero the frame code draws the extra screen-space overlay (in one of its modes).
inline constexpr vdk::GuestPtr<vdk::be_u8> kScreenOverlayFlag{0x82B3CB74};

}  // namespace tavo::render::scene_driver
