// The per-frame blend update and the mesh blending: timed weights advanced toward their targets
// and ended by mode, and the working model's level meshes rebuilt from the base and target
// meshes in place.
#include <cstdint>

#include <vdk/guest/array.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/scene/scene_blend_internal.h"

namespace tavo::engine::scene::blend {

namespace {

using transform::Vector3;

constexpr uint32_t kVectorBytes = 12;

uint32_t TargetCount(BlendSlotPtr slot) {
  const uint32_t count = slot->target_count;
  return count < kBlendTargetCapacity ? count : kBlendTargetCapacity;
}

uint32_t Smaller(uint32_t a, uint32_t b) {
  return a < b ? a : b;
}

// Copies the positions of as many vertices as both meshes have.
void CopyPositions(MeshPtr to, MeshPtr from) {
  if (!to || !from || !to->positions || !from->positions) return;
  const uint32_t count = Smaller(VertexCount(to), VertexCount(from));
  if (count != 0)
    vdk::crt::Memcpy(to->positions.get().address(), from->positions.get().address(),
                     count * kVectorBytes);
}

// w_out += (t - b) x weight, fused, over n floats of three arrays (positions as x, y, z runs).
void AddWeighted(vdk::be_f32* out, const vdk::be_f32* base, const vdk::be_f32* target, uint32_t n,
                 float weight) {
  for (uint32_t k = 0; k < n; ++k) {
    const float difference = static_cast<float>(target[k]) - static_cast<float>(base[k]);
    out[k] = vdk::ppc::Fmadd(difference, weight, out[k]);
  }
}

// One target's positions and weight.
struct Term {
  const vdk::be_f32* positions;
  float weight;
};

// out = base, then each term in order added: element by element, so each float is read and
// written once whatever the number of targets (the same operations, in the same order, as
// target by target).
void BlendRun(vdk::be_f32* out, const vdk::be_f32* base, const Term* terms, uint32_t count,
              uint32_t n) {
  for (uint32_t k = 0; k < n; ++k) {
    const float b = base[k];
    float o = b;
    for (uint32_t i = 0; i < count; ++i)
      o = vdk::ppc::Fmadd(static_cast<float>(terms[i].positions[k]) - b, terms[i].weight, o);
    out[k] = o;
  }
}

// The positions of one level: w = b, then for each target of non-zero weight (in order)
// w += (t - b) x weight, over the vertices the working, base and target meshes all have.
void BlendPositions(MeshPtr w, MeshPtr b, const MeshPtr* targets, const float* weights,
                    uint32_t count) {
  const uint32_t vertices = Smaller(VertexCount(w), VertexCount(b));
  const vdk::guest::GuestArray<Vector3> out(w->positions, vertices);
  const vdk::guest::GuestArray<Vector3> base(b->positions, vertices);
  Term terms[kBlendTargetCapacity];
  uint32_t used = 0;
  bool whole = out.host() != nullptr && base.host() != nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const MeshPtr t = targets[i];
    if (weights[i] == 0.0f || !t || !t->positions) continue;
    const vdk::guest::GuestArray<Vector3> tp(t->positions, vertices);
    whole = whole && VertexCount(t) >= vertices && tp.host() != nullptr;
    terms[used++] = {tp.host() != nullptr ? &tp.host()->x : nullptr, weights[i]};
  }
  if (whole) {
    BlendRun(&out.host()->x, &base.host()->x, terms, used, 3 * vertices);
    return;
  }
  // Targets with fewer vertices, or arrays across an edge of guest memory: target by target.
  CopyPositions(w, b);
  for (uint32_t i = 0; i < count; ++i) {
    const MeshPtr t = targets[i];
    if (weights[i] == 0.0f || !t || !t->positions) continue;
    const uint32_t n = Smaller(vertices, VertexCount(t));
    const vdk::guest::GuestArray<Vector3> o(w->positions, n);
    const vdk::guest::GuestArray<Vector3> bp(b->positions, n);
    const vdk::guest::GuestArray<Vector3> tp(t->positions, n);
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t v = static_cast<int32_t>(k);
      AddWeighted(&o[v].x, &bp[v].x, &tp[v].x, 3, weights[i]);
    }
  }
}

}  // namespace

// The blend trusts the compatibility check of the creation; a target with fewer levels or
// vertices (an unchecked creation) contributes only what it has.
void BlendSlotMeshes(BlendSlotPtr slot) {
  vdk::guest::Enter(kBlendSlotMeshes);
  const NodePtr owner = slot->owner;
  const ModelPtr base = ModelOfIndex(owner, slot->base_index);
  const ModelPtr working = slot->working_model;
  if (!base || !working) return;
  const uint32_t count = TargetCount(slot);
  const uint32_t levels = Smaller(LevelCount(base), LevelCount(working));
  float weights[kBlendTargetCapacity];
  ModelPtr targets[kBlendTargetCapacity];
  bool all_zero = count != 0;
  for (uint32_t i = 0; i < count; ++i) {
    weights[i] = slot->current_weights[i];
    targets[i] = ModelOfIndex(owner, slot->target_indexes[i]);
    if (weights[i] != 0.0f) all_zero = false;
  }
  if (count == 1 && weights[0] == *image::kOne) {
    for (uint32_t j = 0; j < levels; ++j) CopyPositions(LevelMesh(working, j), LevelMesh(targets[0], j));
    return;
  }
  if (all_zero) {
    for (uint32_t j = 0; j < levels; ++j) CopyPositions(LevelMesh(working, j), LevelMesh(base, j));
    return;
  }
  for (uint32_t j = 0; j < levels; ++j) {
    const MeshPtr w = LevelMesh(working, j);
    const MeshPtr b = LevelMesh(base, j);
    if (!w || !b || !w->positions || !b->positions) continue;
    MeshPtr meshes[kBlendTargetCapacity];
    for (uint32_t i = 0; i < count; ++i) meshes[i] = LevelMesh(targets[i], j);
    BlendPositions(w, b, meshes, weights, count);
    // The four mesh values: the base's, then each target's difference scaled.
    vdk::be_f32* wv = &w->sphereRadius;
    const vdk::be_f32* bv = &b->sphereRadius;
    using render::spatial::DynamicMesh;
    vdk::crt::Memcpy(w.Field(&DynamicMesh::sphereRadius).address(),
                     b.Field(&DynamicMesh::sphereRadius).address(), 16);
    for (uint32_t i = 0; i < count; ++i)
      if (weights[i] != 0.0f && meshes[i]) AddWeighted(wv, bv, &meshes[i]->sphereRadius, 4, weights[i]);
  }
}
VDK_GUEST_FUNCTION(kBlendSlotMeshes, BlendSlotMeshes);

void NotifySlotMeshesChanged(BlendSlotPtr slot) {
  vdk::guest::Enter(kNotifySlotMeshesChanged);
  const ModelPtr working = slot->working_model;
  const uint32_t levels = LevelCount(working);
  for (uint32_t j = 0; j < levels; ++j) kMeshChangedHook(LevelMesh(working, j).address(), 0);
}
VDK_GUEST_FUNCTION(kNotifySlotMeshesChanged, NotifySlotMeshesChanged);

void SkipSlotBlend() {
  vdk::guest::Enter(kSkipSlotBlend);
}
VDK_GUEST_FUNCTION(kSkipSlotBlend, SkipSlotBlend);

void BlendSlotWhenDrawn(uint16_t index) {
  vdk::guest::Enter(kBlendSlotWhenDrawn);
  if (index >= kBlendSlotCount) return;
  const BlendSlotPtr slot = Slot(index);
  if (slot->mode == kBlendForRenderer) {
    SkipSlotBlend();
    return;
  }
  BlendSlotMeshes(slot);
}
VDK_GUEST_FUNCTION(kBlendSlotWhenDrawn, BlendSlotWhenDrawn);

namespace {

// Advances the current weights by the frame step; true when the first target has passed its
// target weight (a slot without targets has nothing to wait for).
bool AdvanceWeights(BlendSlotPtr slot) {
  const uint32_t count = TargetCount(slot);
  if (count == 0) return true;
  const double step = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(*game::kFrameTimeCount)));
  const double duration = static_cast<double>(static_cast<int32_t>(slot->duration));
  float first_rate = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    const float difference =
        static_cast<float>(slot->target_weights[i]) - static_cast<float>(slot->start_weights[i]);
    const float rate = static_cast<float>(static_cast<double>(difference) / duration);
    if (i == 0) first_rate = rate;
    slot->current_weights[i] =
        static_cast<float>(vdk::ppc::MultiplyAddSingle(step, rate, slot->current_weights[i]));
  }
  const float reached = static_cast<float>(slot->current_weights[0]) * first_rate;
  const float target = first_rate * static_cast<float>(slot->target_weights[0]);
  return reached > target;
}

void CopyWeights(BlendSlotPtr slot, vdk::be_f32 (ModelBlendSlot::*to)[kBlendTargetCapacity],
                 vdk::be_f32 (ModelBlendSlot::*from)[kBlendTargetCapacity]) {
  const uint32_t count = TargetCount(slot);
  for (uint32_t i = 0; i < count; ++i) *WeightBits(slot, to, i) = *WeightBits(slot, from, i);
}

}  // namespace

void UpdateModelBlends() {
  vdk::guest::Enter(kUpdateModelBlends);
  for (uint32_t s = 0; s < kBlendSlotCount; ++s) {
    const BlendSlotPtr slot = Slot(s);
    if (slot->used == 0 || slot->duration == 0 || slot->mode == kBlendWhenDrawn) continue;
    const bool finished = AdvanceWeights(slot);
    const uint8_t mode = slot->mode;
    if (mode == kBlendReleaseAtEnd) {
      if (finished) {
        const NodePtr owner = slot->owner;
        game::kPushPhaseForHandle(owner.address());
        const KeyListPtr list = KeyListOf(owner);
        if (list) objects::kRemoveKeyValue(list, slot->key);
        game::kPopMemoryPhase();
        ReleaseSlotModel(slot->working_model);
        ClearBlendSlot(slot);
        continue;
      }
    } else if (mode == kBlendHoldAtEnd) {
      if (finished) {
        CopyWeights(slot, &ModelBlendSlot::current_weights, &ModelBlendSlot::target_weights);
        slot->duration = 0;
      }
    } else if (mode == kBlendThereAndBack) {
      if (finished) {
        const uint32_t count = TargetCount(slot);
        for (uint32_t i = 0; i < count; ++i) {
          const uint32_t start = *WeightBits(slot, &ModelBlendSlot::start_weights, i);
          *WeightBits(slot, &ModelBlendSlot::start_weights, i) =
              static_cast<uint32_t>(*WeightBits(slot, &ModelBlendSlot::target_weights, i));
          *WeightBits(slot, &ModelBlendSlot::target_weights, i) = start;
        }
        CopyWeights(slot, &ModelBlendSlot::current_weights, &ModelBlendSlot::start_weights);
        slot->mode = kBlendHoldAtEnd;
      }
    } else {
      continue;
    }
    BlendSlotMeshes(slot);
    NotifySlotMeshesChanged(slot);
  }
}
VDK_GUEST_FUNCTION(kUpdateModelBlends, UpdateModelBlends);

uint8_t IsModelBlendRunning(NodePtr owner, uint16_t key) {
  vdk::guest::Enter(kIsModelBlendRunning);
  for (uint32_t s = 0; s < kBlendSlotCount; ++s) {
    const BlendSlotPtr slot = Slot(s);
    if (slot->used == 0 || NodePtr(slot->owner) != owner || slot->key != key) continue;
    bool done = true;
    const uint32_t count = TargetCount(slot);
    for (uint32_t i = 0; i < count && done; ++i) {
      const float target = slot->target_weights[i];
      const float left = target - static_cast<float>(slot->current_weights[i]);
      const float span = target - static_cast<float>(slot->start_weights[i]);
      if (left * span > 0.0f) done = false;
    }
    return slot->mode == kBlendThereAndBack || !done ? 1 : 0;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsModelBlendRunning, IsModelBlendRunning);

}  // namespace tavo::engine::scene::blend
