// Model blending: the 50 blend slots, the model records they blend and the owner's list of
// models they index.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "render/context/context_records.h"

namespace tavo::engine::scene {

// The record behind a model node (16 bytes): level table, collision holder (its +12 is the
// collision mesh), visual and collision spheres. A blend's working model is one of these.
struct ModelRecord {
  vdk::be_ptr<render::context::KeyedTable> levels;
  vdk::be_u32 collision_holder;
  vdk::be_u32 visual_sphere;     // a 16-byte sphere, radius at +12
  vdk::be_u32 collision_sphere;
};
VDK_RECORD_SIZE(ModelRecord, 16);
VDK_RECORD_OFFSET(ModelRecord, visual_sphere, 8);
using ModelPtr = vdk::GuestPtr<ModelRecord>;

// One model of a game object's template (20 bytes).
struct TemplateModelEntry {
  vdk::be_u32 word_00;
  vdk::be_ptr<ModelRecord> model;
  vdk::be_u32 word_08;
  vdk::be_u16 skip;  // not 0: left out of the mesh collections
  vdk::Pad<6> unused_14;
};
VDK_RECORD_SIZE(TemplateModelEntry, 20);
VDK_RECORD_OFFSET(TemplateModelEntry, skip, 12);

// The object core's list of its template models (fields read).
struct TemplateModelList {
  vdk::be_u32 word_00;
  vdk::be_ptr<TemplateModelEntry> entries;
  vdk::be_u32 word_08;
  vdk::be_u16 count;
  vdk::Pad<2> unused_14;
};
VDK_RECORD_SIZE(TemplateModelList, 16);
VDK_RECORD_OFFSET(TemplateModelList, count, 12);

// Fields of the owner's object core that model blending reads.
inline constexpr uint32_t kCoreTemplateModels = 16;  // TemplateModelList pointer
inline constexpr uint32_t kCoreKeyValueList = 196;   // KeyValueList pointer: blend key -> slot

inline constexpr uint32_t kBlendTargetCapacity = 10;

// Blend modes.
inline constexpr uint8_t kBlendReleaseAtEnd = 1;
inline constexpr uint8_t kBlendHoldAtEnd = 2;
inline constexpr uint8_t kBlendThereAndBack = 3;
inline constexpr uint8_t kBlendWhenDrawn = 4;
inline constexpr uint8_t kBlendForRenderer = 5;

// One running blend (168 bytes).
struct ModelBlendSlot {
  vdk::be_u8 used;
  vdk::Pad<3> unused_01;
  vdk::be_ptr<SceneNode> owner;  // owner kind 2: its +4 is the GameObject
  vdk::be_s16 base_index;
  vdk::be_s16 target_indexes[kBlendTargetCapacity];
  vdk::be_u8 mode;
  vdk::Pad<1> unused_31;
  vdk::be_s32 duration;  // 0: the per-frame update leaves the slot alone
  vdk::be_u16 key;
  vdk::be_u8 target_count;
  vdk::Pad<1> unused_39;
  vdk::be_f32 start_weights[kBlendTargetCapacity];
  vdk::be_f32 target_weights[kBlendTargetCapacity];
  vdk::be_f32 current_weights[kBlendTargetCapacity];
  vdk::be_ptr<ModelRecord> base_model;
  vdk::be_ptr<ModelRecord> working_model;  // kept, cached, while the slot is free
};
VDK_RECORD_SIZE(ModelBlendSlot, 168);
VDK_RECORD_OFFSET(ModelBlendSlot, base_index, 8);
VDK_RECORD_OFFSET(ModelBlendSlot, mode, 30);
VDK_RECORD_OFFSET(ModelBlendSlot, duration, 32);
VDK_RECORD_OFFSET(ModelBlendSlot, key, 36);
VDK_RECORD_OFFSET(ModelBlendSlot, target_count, 38);
VDK_RECORD_OFFSET(ModelBlendSlot, start_weights, 40);
VDK_RECORD_OFFSET(ModelBlendSlot, target_weights, 80);
VDK_RECORD_OFFSET(ModelBlendSlot, current_weights, 120);
VDK_RECORD_OFFSET(ModelBlendSlot, base_model, 160);
VDK_RECORD_OFFSET(ModelBlendSlot, working_model, 164);
using BlendSlotPtr = vdk::GuestPtr<ModelBlendSlot>;

inline constexpr uint32_t kBlendSlotCount = 50;
inline constexpr vdk::GuestPtr<ModelBlendSlot> kModelBlendSlots{0x82C69720};

// Sizes of a mesh's part records by kind (0: the kind owns no record).
inline constexpr uint32_t kPartRecordBytes[14] = {0, 80, 16, 16, 28, 16, 20, 8, 8, 12, 0, 0, 28, 12};
// The size of an extra record.
inline constexpr uint32_t kMeshExtraRecordBytes = 28;

}  // namespace tavo::engine::scene
