// Records of the skinning: a skeleton's bone records and the slots of the skinning buffer.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// One bone of a skeleton: its bind translation and rotation rows (with scale), and whether the
// inverse of its node-relative transform is wanted.
struct BoneRecord {
  engine::transform::Vector3 translation;
  engine::transform::Vector3 rows[3];
  vdk::Pad<4> unused_48;
  vdk::be_u16 invert;
  vdk::Pad<2> unused_54;
};
VDK_RECORD_SIZE(BoneRecord, 56);
VDK_RECORD_OFFSET(BoneRecord, rows, 12);
VDK_RECORD_OFFSET(BoneRecord, invert, 52);

// A skeleton (a mesh's kind-13 entry): its bone records and their count.
struct Skeleton {
  vdk::be_u32 bones;
  vdk::be_u8 bone_count;
};
VDK_RECORD_OFFSET(Skeleton, bone_count, 4);

// One bone's slot of the skinning buffer: the used byte (first byte of the word), the bone's final
// transform, the inverse of its node-relative transform and the node-relative transform. The
// renderer reads the final transform's matrix at +8.
struct SkinSlot {
  vdk::be_u8 used;
  vdk::Pad<3> unused_1;
  engine::transform::Transform final_transform;
  engine::transform::Transform inverse;
  engine::transform::Transform node_relative;
};
VDK_RECORD_SIZE(SkinSlot, 256);
VDK_RECORD_OFFSET(SkinSlot, final_transform, 4);
VDK_RECORD_OFFSET(SkinSlot, inverse, 88);
VDK_RECORD_OFFSET(SkinSlot, node_relative, 172);

// The skinning buffer holds a slot for every bone a skeleton can name (its count is a byte).
inline constexpr uint32_t kSkinSlots = 256;

}  // namespace tavo::motion::animation
