// The level's volumes as code outside the scene drawing driver reads them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::scene_driver {

// A list node (16 bytes): a cell of a volume's object or light list, owned by what it stands for.
// The list operations never write item; owner is the holding NodeList, set exactly while listed.
struct VolumeListNode {
  vdk::be_u32 item;
  vdk::be_ptr<VolumeListNode> next;  // 0 at the tail
  vdk::be_ptr<VolumeListNode> prev;  // 0 at the head
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(VolumeListNode, 16);

// A list header (12 bytes), embedded in its owner; zero-filled is a valid empty list.
struct NodeList {
  vdk::be_ptr<VolumeListNode> head;
  vdk::be_ptr<VolumeListNode> tail;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(NodeList, 12);

// A link cell (8 bytes) of the level data: the item, then the next cell (0 at the tail). The
// volume lists read only these two words of a cell, so they hold either kind.
struct ListCell {
  vdk::be_u32 item;
  vdk::be_ptr<ListCell> next;
};
VDK_RECORD_SIZE(ListCell, 8);

// A seam link (12 bytes): a volume node seen from the volume whose chain holds the link. A link
// whose next word points to itself ends the chain before it is used.
struct SeamLink {
  vdk::be_u16 link_id;
  vdk::be_u8 link_kind;  // kDrawnOnlyOnOverride: drawn only while the link override is 1
  vdk::Pad<1> unused_3;
  vdk::be_u32 link_target;  // the linked volume node
  vdk::be_ptr<SeamLink> link_next;
};
VDK_RECORD_SIZE(SeamLink, 12);
VDK_RECORD_OFFSET(SeamLink, link_target, 4);
VDK_RECORD_OFFSET(SeamLink, link_next, 8);
inline constexpr uint8_t kDrawnOnlyOnOverride = 2;

// A volume (416 bytes): the payload of a volume node, an axis-aligned box with the objects and
// lights in it, its neighbours and the volumes seen from it.
struct Volume {
  NodeList members;            // items: the scene nodes of the game objects in the volume
  NodeList own_lights;         // items: Light records; cells of either kind
  NodeList secondary_members;  // items: the lights placed in the volume
  vdk::be_ptr<SeamLink> seam_links;
  vdk::be_u32 unused_40;
  vdk::be_u32 seam_link_count;  // the surface collection reads its low 16 bits, signed
  NodeList neighbours;          // items: volume nodes, in descending priority; cells of either kind
  NodeList group;               // items: the volume nodes requested together with this one
  vdk::Pad<24> unused_72;
  engine::transform::Vector3 min_corner;
  engine::transform::Vector3 max_corner;
  vdk::be_f32 view_cull_value;  // handed to the view test by the frame driver
  vdk::be_u8 category;          // 0 primary, anything else secondary
  vdk::be_u8 user_byte;         // read and written by scripts
  vdk::be_u8 unused_126;
  vdk::be_s8 priority;  // 64 at construction
  vdk::Pad<260> unused_128;
  vdk::be_u32 active_prev;  // volume nodes of the active-volume list
  vdk::be_u32 active_next;
  vdk::Pad<8> unused_396;
  vdk::be_u8 state;            // kVolumeUndetermined, kVolumeInactive or kVolumeActive
  vdk::be_s8 requested_state;  // kNoStateRequest or the requested state
  vdk::be_u8 in_active_list;
  vdk::Pad<1> unused_407;
  vdk::be_s32 word_408;  // -1 at construction
  vdk::Pad<4> unused_412;
};
VDK_RECORD_SIZE(Volume, 416);
VDK_RECORD_OFFSET(Volume, own_lights, 12);
VDK_RECORD_OFFSET(Volume, secondary_members, 24);
VDK_RECORD_OFFSET(Volume, seam_links, 36);
VDK_RECORD_OFFSET(Volume, seam_link_count, 44);
VDK_RECORD_OFFSET(Volume, neighbours, 48);
VDK_RECORD_OFFSET(Volume, group, 60);
VDK_RECORD_OFFSET(Volume, min_corner, 96);
VDK_RECORD_OFFSET(Volume, max_corner, 108);
VDK_RECORD_OFFSET(Volume, view_cull_value, 120);
VDK_RECORD_OFFSET(Volume, priority, 127);
VDK_RECORD_OFFSET(Volume, active_prev, 388);
VDK_RECORD_OFFSET(Volume, state, 404);
VDK_RECORD_OFFSET(Volume, word_408, 408);

inline constexpr uint8_t kVolumeInactive = 0;
inline constexpr uint8_t kVolumeActive = 1;
inline constexpr uint8_t kVolumeUndetermined = 0xFF;
inline constexpr int8_t kNoStateRequest = -1;

// The registered values: the first count words of the array (a signed 16-bit count).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRegisteredValues{0x82CA0880};
inline constexpr vdk::GuestPtr<vdk::be_s16> kRegisteredValueCount{0x82CA0918};
// The array holds 38 words before the count.
inline constexpr int32_t kRegisteredValueCapacity = (0x82CA0918 - 0x82CA0880) / 4;

// While non-zero the frame code draws the extra screen-space overlay (in one of its modes).
inline constexpr vdk::GuestPtr<vdk::be_u8> kScreenOverlayFlag{0x82B3CB74};

}  // namespace tavo::render::scene_driver
