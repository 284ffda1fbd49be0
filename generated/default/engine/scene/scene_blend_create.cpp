// Starting model blends: a slot picked or reused, filled with the owner, the models and the
// weights, given a working model (a copy of the base with deep-copied level meshes) and
// registered under its blend key in the owner's key list.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_blend_internal.h"
#include "render/context/context_api.h"

namespace tavo::engine::scene::blend {

namespace {

enum class Spawn { kFixed, kTimed, kUnchecked };

// The owner's memory phase around allocations made for it.
class OwnerPhase {
 public:
  explicit OwnerPhase(NodePtr owner) { game::kPushPhaseForHandle(owner.address()); }
  ~OwnerPhase() { game::kPopMemoryPhase(); }
  OwnerPhase(const OwnerPhase&) = delete;
  OwnerPhase& operator=(const OwnerPhase&) = delete;
};

// The owner's key list maps the key to the slot (an owner without a list registers nothing).
void RegisterKey(NodePtr owner, uint16_t key, int32_t index) {
  const KeyListPtr list = KeyListOf(owner);
  if (list) objects::kSetKeyValue(list, key, static_cast<uint16_t>(index));
}

int16_t IndexAt(uint32_t indexes, uint32_t i) {
  return vdk::guest::At<vdk::be_s16>(indexes + 2 * i);
}

// Level counts equal and the vertex counts of every level equal, for every target. Direct:
// value j read from the value arrays; otherwise through the table look-up by j as a float.
bool Compatible(NodePtr owner, ModelPtr base, uint32_t indexes, uint32_t count, bool direct) {
  if (!base) return false;
  const uint32_t levels = LevelCount(base);
  for (uint32_t i = 0; i < count; ++i) {
    const ModelPtr target = ModelOfIndex(owner, IndexAt(indexes, i));
    if (!target || LevelCount(target) != levels) return false;
    for (uint32_t j = 0; j < levels; ++j) {
      uint32_t a = 0;
      uint32_t b = 0;
      if (direct) {
        a = VertexCount(LevelMesh(base, j));
        b = VertexCount(LevelMesh(target, j));
      } else {
        const float key = static_cast<float>(j);
        a = VertexCount(MeshPtr(render::context::kLookUpKeyedTable(TablePtr(base->levels).address(), key)));
        b = VertexCount(MeshPtr(render::context::kLookUpKeyedTable(TablePtr(target->levels).address(), key)));
      }
      if (a != b) return false;
    }
  }
  return true;
}

int32_t FirstUnused(ModelPtr cached_base) {
  for (uint32_t i = 0; i < kBlendSlotCount; ++i) {
    const BlendSlotPtr slot = Slot(i);
    if (slot->used == 0 && (!cached_base || ModelPtr(slot->base_model) == cached_base))
      return static_cast<int32_t>(i);
  }
  return -1;
}

float RadiusOf(uint32_t sphere) {
  return vdk::guest::At<vdk::be_f32>(sphere + 12);
}

// The larger of two present spheres (equal radii or a NaN: the target's).
uint32_t Larger(uint32_t base, uint32_t target) {
  return RadiusOf(base) > RadiusOf(target) ? base : target;
}

// Fixed blends: every target in turn, the last deciding; a missing sphere on either side keeps
// the base's.
uint32_t SphereOverTargets(NodePtr owner, ModelPtr base, uint32_t indexes, uint32_t count,
                           vdk::be_u32 ModelRecord::*sphere) {
  uint32_t chosen = (*base).*sphere;
  for (uint32_t i = 0; i < count; ++i) {
    const ModelPtr target = ModelOfIndex(owner, IndexAt(indexes, i));
    const uint32_t b = (*base).*sphere;
    const uint32_t t = target ? static_cast<uint32_t>((*target).*sphere) : 0u;
    chosen = b == 0 || t == 0 ? b : Larger(b, t);
  }
  return chosen;
}

// Timed blends: the first target alone; one present sphere is taken as it is.
uint32_t SphereOfFirstTarget(NodePtr owner, ModelPtr base, uint32_t indexes, uint32_t count,
                             vdk::be_u32 ModelRecord::*sphere) {
  const uint32_t b = (*base).*sphere;
  if (count == 0) return b;
  const ModelPtr target = ModelOfIndex(owner, IndexAt(indexes, 0));
  const uint32_t t = target ? static_cast<uint32_t>((*target).*sphere) : 0u;
  if (b != 0 && t != 0) return Larger(b, t);
  return b != 0 ? b : t;
}

// The slot's working model: a copy of the base's level table with deep-copied meshes. A failed
// allocation frees what was built and leaves the slot's +164 at 0; the result says whether it
// was built whole. Timed blends register the key inside the phase of the mesh copies.
bool BuildWorkingModel(BlendSlotPtr slot, NodePtr owner, ModelPtr base, uint32_t indexes,
                       uint32_t count, Spawn kind, int16_t index, uint16_t key) {
  const uint32_t levels = LevelCount(base);
  ModelPtr working;
  {
    const OwnerPhase phase(owner);
    working = ModelPtr(memory::kEngineAlloc(sizeof(ModelRecord), kSecondChannel));
    slot->working_model = working;
    if (!working) return false;
    const TablePtr table(kNewKeyedTable(levels));
    working->levels = table;
    if (!table) {
      working->collision_holder = 0;
      working->visual_sphere = 0;
      working->collision_sphere = 0;
    } else {
      table->word_00 = static_cast<uint32_t>(TablePtr(base->levels)->word_00);
      table->count = static_cast<uint16_t>(levels);
    }
  }
  if (!working->levels) {
    ReleaseSlotModel(working);
    slot->working_model = ModelPtr();
    return false;
  }
  working->collision_holder = static_cast<uint32_t>(base->collision_holder);
  const auto sphere = kind == Spawn::kTimed ? SphereOfFirstTarget : SphereOverTargets;
  working->visual_sphere = sphere(owner, base, indexes, count, &ModelRecord::visual_sphere);
  working->collision_sphere = sphere(owner, base, indexes, count, &ModelRecord::collision_sphere);
  bool whole = true;
  {
    const OwnerPhase phase(owner);
    const TablePtr table = working->levels;
    const TablePtr source = base->levels;
    const uint32_t copies = table->count;
    for (uint32_t j = 0; j < copies; ++j) {
      vdk::guest::At<vdk::be_u32>(table->keys + 4 * j) =
          static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(source->keys + 4 * j));
      const MeshPtr mesh = LevelMesh(base, j);
      const uint32_t copy = mesh ? CopyDynamicMesh(mesh.address()) : 0u;
      vdk::guest::At<vdk::be_u32>(table->values + 4 * j) = copy;
      if (copy == 0) {
        whole = false;
        break;
      }
    }
    if (whole && kind == Spawn::kTimed) RegisterKey(owner, key, index);
  }
  if (!whole) {
    ReleaseSlotModel(working);
    slot->working_model = ModelPtr();
  }
  return whole;
}

int16_t SpawnBlend(Spawn kind, NodePtr owner, int16_t base_index, uint32_t indexes, uint8_t count,
                   int32_t duration, uint32_t start_weights, uint32_t target_weights,
                   uint16_t key, uint8_t mode) {
  if (count > kBlendTargetCapacity) return -1;  // the slot holds ten targets
  const ModelPtr base = ModelOfIndex(owner, base_index);
  if (!base || !base->levels) return -1;
  if (kind == Spawn::kFixed && !Compatible(owner, base, indexes, count, true)) return -1;

  const int32_t registered =
      SlotIndexOrNone(objects::kFindKeyValue(KeyListOf(owner), key));
  const bool registered_used = registered >= 0 && Slot(static_cast<uint32_t>(registered))->used != 0;
  int32_t index = -1;
  bool needs_model = false;
  bool needs_key = true;
  if (kind == Spawn::kTimed) {
    if (registered_used) return -1;
    index = FirstUnused(ModelPtr());
    if (index < 0) return -1;
    if (!Compatible(owner, base, indexes, count, false)) return -1;
    needs_model = true;
    needs_key = false;  // registered with the mesh copies
  } else if (registered_used &&
             (kind == Spawn::kFixed ||
              ModelPtr(Slot(static_cast<uint32_t>(registered))->base_model) == base)) {
    index = registered;
    needs_key = false;
  } else {
    index = FirstUnused(base);
    // A cached slot without its working model (never built whole) builds one.
    if (index >= 0 && !Slot(static_cast<uint32_t>(index))->working_model) needs_model = true;
    if (index < 0) {
      index = FirstUnused(ModelPtr());
      if (index < 0) return -1;
      needs_model = true;
    }
  }
  const BlendSlotPtr slot = Slot(static_cast<uint32_t>(index));
  if (needs_model) {
    const ModelPtr cached = slot->working_model;
    if (cached) ReleaseSlotModel(cached);
    if (kind == Spawn::kTimed) {
      slot->working_model = ModelPtr();
    } else {
      ZeroSlot(slot);
    }
  }

  slot->used = 1;
  slot->key = key;
  slot->owner = owner;
  slot->base_index = base_index;
  slot->duration = duration;
  slot->target_count = count;
  const float one = *image::kOne;
  for (uint32_t i = 0; i < count; ++i) {
    slot->target_indexes[i] = IndexAt(indexes, i);
    if (kind == Spawn::kTimed) {
      const uint32_t start = vdk::guest::At<vdk::be_u32>(start_weights + 4 * i);
      *WeightBits(slot, &ModelBlendSlot::start_weights, i) = start;
      *WeightBits(slot, &ModelBlendSlot::current_weights, i) = start;
      *WeightBits(slot, &ModelBlendSlot::target_weights, i) =
          static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(target_weights + 4 * i));
      continue;
    }
    // Weights above 1.0 become 1.0; smaller ones and a NaN are kept as they are.
    const uint32_t bits = vdk::guest::At<vdk::be_u32>(start_weights + 4 * i);
    const bool clamp = vdk::guest::At<vdk::be_f32>(start_weights + 4 * i) > one;
    const uint32_t stored = clamp ? static_cast<uint32_t>(*image::kOne.As<vdk::be_u32>()) : bits;
    *WeightBits(slot, &ModelBlendSlot::start_weights, i) = stored;
    *WeightBits(slot, &ModelBlendSlot::target_weights, i) = stored;
    *WeightBits(slot, &ModelBlendSlot::current_weights, i) = stored;
  }
  slot->mode = mode;
  slot->base_model = base;

  if (needs_model &&
      !BuildWorkingModel(slot, owner, base, indexes, count, kind, static_cast<int16_t>(index), key)) {
    ZeroSlot(slot);  // refused: nothing of the blend stays
    return -1;
  }
  if (needs_key) {
    const OwnerPhase phase(owner);
    RegisterKey(owner, key, index);
  }
  return static_cast<int16_t>(index);
}

int32_t FrameStep() {
  return static_cast<int32_t>(static_cast<uint32_t>(*game::kFrameTimeCount));
}

}  // namespace

int16_t SpawnFromTemplate(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count,
                          uint32_t weights, uint16_t key, uint8_t mode) {
  vdk::guest::Enter(kSpawnFromTemplate);
  return SpawnBlend(Spawn::kFixed, owner, base, indexes, count, FrameStep(), weights, weights, key,
                    mode);
}
VDK_GUEST_FUNCTION(kSpawnFromTemplate, SpawnFromTemplate);

int16_t SpawnFromTemplateUnchecked(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count,
                                   uint32_t weights, uint16_t key, uint8_t mode) {
  vdk::guest::Enter(kSpawnFromTemplateUnchecked);
  return SpawnBlend(Spawn::kUnchecked, owner, base, indexes, count, FrameStep(), weights, weights,
                    key, mode);
}
VDK_GUEST_FUNCTION(kSpawnFromTemplateUnchecked, SpawnFromTemplateUnchecked);

// Indexes counted from 1: the caller's array is converted in place first.
int16_t SpawnFromTemplateTimed(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count,
                               int32_t duration, uint32_t start_weights, uint32_t target_weights,
                               uint8_t mode, uint16_t key) {
  vdk::guest::Enter(kSpawnFromTemplateTimed);
  if (count > kBlendTargetCapacity) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    vdk::be_s16& index = vdk::guest::At<vdk::be_s16>(indexes + 2 * i);
    index = static_cast<int16_t>(index - 1);
  }
  return SpawnBlend(Spawn::kTimed, owner, static_cast<int16_t>(base - 1), indexes, count, duration,
                    start_weights, target_weights, key, mode);
}
VDK_GUEST_FUNCTION(kSpawnFromTemplateTimed, SpawnFromTemplateTimed);

int16_t ReserveBlendSlotForKey(NodePtr owner, uint16_t key) {
  vdk::guest::Enter(kReserveBlendSlotForKey);
  const int32_t index = FirstUnused(ModelPtr());
  if (index < 0) return -1;
  const OwnerPhase phase(owner);
  RegisterKey(owner, key, index);
  return static_cast<int16_t>(index);
}
VDK_GUEST_FUNCTION(kReserveBlendSlotForKey, ReserveBlendSlotForKey);

uint8_t AreBlendTargetsCompatible(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count) {
  vdk::guest::Enter(kAreBlendTargetsCompatible);
  return Compatible(owner, ModelOfIndex(owner, base), indexes, count, false) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kAreBlendTargetsCompatible, AreBlendTargetsCompatible);

}  // namespace tavo::engine::scene::blend
