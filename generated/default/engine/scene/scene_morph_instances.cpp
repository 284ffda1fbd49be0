// Animated-model morph instances: the per-model record of an animated-model node, its accessors,
// the rebuilding of its output variant for the current morph blend and the subtree passes that
// update or reset every instance below a node.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/trap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_morph_api.h"
#include "engine/scene/scene_walks.h"
#include "render/context/context_api.h"
#include "render/resources/part_vertex_update_api.h"

namespace tavo::engine::scene {

namespace {

// Tells the renderer that the instance's output variant changed (the renderer's mesh hook).
inline constexpr auto kCommitMorphInstance = render::resources::kNodeMeshHook;

// One variant as the blends read it. A missing variant reads as the default element for every
// element (stride 0) with the fill float, and counts as long as the output.
struct VariantView {
  // A view of variant 0 keeps these zeros with present false, so callers test present before they
  // use the count or the two addresses.
  uint32_t count = 0;
  uint32_t elements = 0;
  uint32_t floats = 0;
  bool present = false;
};

// The view holds addresses, not a copy of the data: writing through Element or Float changes the
// variant itself. The count is masked to 16 bits, so the byte offsets 8 * j and 4 * j cannot
// overflow.
VariantView ViewOf(uint32_t variant) {
  VariantView v;
  if (variant == 0) return v;
  v.present = true;
  v.count = helpers::kGetTableEntryShort(variant, 0) & 0xFFFFu;
  v.elements = helpers::kGetFirstLevelColourArray(variant);
  v.floats = helpers::kGetTableEntryWord(variant, 0);
  return v;
}

// Variant k of the instance's state array, 0 when missing or outside the level's states.
uint32_t StateVariant(MorphInstancePtr instance, uint32_t k) {
  // The array carries no length, so state_count as it stands now is the bound. Once the level's
  // states are cleared, every index yields 0 and the variant counts as missing.
  const uint32_t states = instance->state_variants;
  if (states == 0 || k >= kMorphState->state_count) return 0;
  return vdk::guest::At<vdk::be_u32>(states + 4 * k);
}

vdk::GuestPtr<MorphElement> Element(uint32_t elements, uint32_t j) {
  return vdk::GuestPtr<MorphElement>(elements + 8 * j);
}
vdk::GuestPtr<vdk::be_f32> Float(uint32_t floats, uint32_t j) {
  return vdk::GuestPtr<vdk::be_f32>(floats + 4 * j);
}

// A component scaled by a weight: the product rounded to single, truncated to 32 bits with
// saturation, kept as its low 16 bits.
int16_t Scaled(int16_t component, float weight) {
  // Component 5 at weight 0.5 gives 2.5 and so 2; component -5 gives -2, because the conversion
  // cuts toward zero.
  const float product = static_cast<float>(static_cast<double>(component) * weight);
  return static_cast<int16_t>(vdk::ppc::ConvertToInt32TowardZero(product));
}

// Writes zero components and the fill float, so nothing of an earlier state stays in the output
// past the end of a shorter variant.
void ClearElement(const VariantView& out, uint32_t j) {
  const vdk::GuestPtr<MorphElement> e = Element(out.elements, j);
  for (int i = 0; i < 4; ++i) e->c[i] = 0;
  *Float(out.floats, j) = *image::kHalf;
}

uint32_t Smaller(uint32_t a, uint32_t b) {
  return a < b ? a : b;
}

}  // namespace

// Both variant pointers start at 0, which the blend functions take as nothing to write, so an
// instance can exist before its variants are attached. Returns 0 when the allocation fails; the
// subtree passes skip a node with such an owner.
uint32_t NewMorphInstance() {
  vdk::guest::Enter(kNewMorphInstance);
  const MorphInstancePtr instance(memory::kEngineAlloc(sizeof(MorphInstance), 0));
  if (!instance) return 0;
  instance->model = 0;
  instance->output_variant = 0;
  instance->state_variants = 0;
  // In the unsigned comparison with transition_count, -1 reads as 4294967295, so a new instance
  // does not match transition 1, 2 and so on.
  instance->last_transition = -1;
  instance->last_blend = 0.0f;
  return instance.address();
}
VDK_GUEST_FUNCTION(kNewMorphInstance, NewMorphInstance);

// Releases the output variant, the array of state pointers and the record, in that order, since
// the first two addresses are read from the record. The variants that the array points to and the
// model are not released here.
void FreeMorphInstance(MorphInstancePtr instance) {
  vdk::guest::Enter(kFreeMorphInstance);
  helpers::kFreeVertexLightSet(instance->output_variant);
  const uint32_t states = instance->state_variants;
  if (states != 0) memory::kSlotFree(states, 0);
  memory::kSlotFree(instance.address(), 0);
}
VDK_GUEST_FUNCTION(kFreeMorphInstance, FreeMorphInstance);

uint32_t GetNodeOwnerFirstWord(uint32_t record) {
  vdk::guest::Enter(kGetNodeOwnerFirstWord);
  return vdk::guest::At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kGetNodeOwnerFirstWord, GetNodeOwnerFirstWord);

void SetNodeOwnerFirstWord(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetNodeOwnerFirstWord);
  vdk::guest::At<vdk::be_u32>(record) = value;
}
VDK_GUEST_FUNCTION(kSetNodeOwnerFirstWord, SetNodeOwnerFirstWord);

uint32_t GetNodeOwnerSecondWord(uint32_t record) {
  vdk::guest::Enter(kGetNodeOwnerSecondWord);
  return vdk::guest::At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kGetNodeOwnerSecondWord, GetNodeOwnerSecondWord);

// For a morph instance this replaces output_variant without releasing the old one. The new value
// is what the blends write to and what FreeMorphInstance later releases.
void SetNodeOwnerSecondWord(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetNodeOwnerSecondWord);
  vdk::guest::At<vdk::be_u32>(record + 4) = value;
}
VDK_GUEST_FUNCTION(kSetNodeOwnerSecondWord, SetNodeOwnerSecondWord);

namespace {

// The mesh the instance's model shows at distance 0.
uint32_t NearMesh(MorphInstancePtr instance) {
  // The model's first word is the key table that the lookup searches. Neither the model nor the
  // mesh found is checked for 0, so the accessors below need an instance with a model.
  const uint32_t model = instance->model;
  return render::context::kLookUpKeyedTable(vdk::guest::At<vdk::be_u32>(model), 0.0f);
}

}  // namespace

uint32_t GetMorphMeshWord72(MorphInstancePtr instance) {
  vdk::guest::Enter(kGetMorphMeshWord72);
  return vdk::guest::At<vdk::be_u32>(NearMesh(instance) + 72);
}
VDK_GUEST_FUNCTION(kGetMorphMeshWord72, GetMorphMeshWord72);

uint32_t GetMorphMeshWord76(MorphInstancePtr instance) {
  vdk::guest::Enter(kGetMorphMeshWord76);
  return vdk::guest::At<vdk::be_u32>(NearMesh(instance) + 76);
}
VDK_GUEST_FUNCTION(kGetMorphMeshWord76, GetMorphMeshWord76);

// The word lives in the mesh, not in the instance, so another instance whose model leads to the
// same mesh sees the new value too.
void SetMorphMeshWord72(MorphInstancePtr instance, uint32_t value) {
  vdk::guest::Enter(kSetMorphMeshWord72);
  vdk::guest::At<vdk::be_u32>(NearMesh(instance) + 72) = value;
}
VDK_GUEST_FUNCTION(kSetMorphMeshWord72, SetMorphMeshWord72);

// The exact float comparison works because ApplyMorphToInstance stores the bits of the global
// blend. StepMorphState sets blend_before to the final t before its subtree pass, so there the
// test asks whether the instance already has the final value.
uint32_t IsMorphInstanceCurrent(MorphInstancePtr instance) {
  vdk::guest::Enter(kIsMorphInstanceCurrent);
  const bool same_transition =
      static_cast<uint32_t>(instance->last_transition) == kMorphState->transition_count;
  return same_transition && instance->last_blend == kMorphState->blend_before ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsMorphInstanceCurrent, IsMorphInstanceCurrent);

float PreviousMorphWeight(MorphInstancePtr instance) {
  vdk::guest::Enter(kPreviousMorphWeight);
  if (kMorphState->mode != kMorphTargetBlend) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return 0.0f;
  }
  // After a new start the counter differs, so the stored weight belongs to an older transition.
  // Returning 0.0 makes ApplyMorphTarget subtract nothing, and the earlier contribution stays in
  // the output.
  if (static_cast<uint32_t>(instance->last_transition) != kMorphState->transition_count)
    return 0.0f;
  return instance->last_blend;
}
VDK_GUEST_FUNCTION(kPreviousMorphWeight, PreviousMorphWeight);

// Writes A * (1 - t) + B * t into the output, from the two state variants alone. The previous
// output is not read, so repeating the call with the same t gives the same result.
void BlendInstanceKeyframes(MorphInstancePtr instance, float t) {
  vdk::guest::Enter(kBlendInstanceKeyframes);
  const VariantView out = ViewOf(instance->output_variant);
  if (!out.present) return;
  const VariantView a = ViewOf(StateVariant(instance, kMorphState->from_state));
  const VariantView b = ViewOf(StateVariant(instance, kMorphState->to_state));
  // Only variants that are present limit the count. With 10 output elements, 8 in A and B missing,
  // elements 0 to 7 are blended and 8 and 9 are cleared.
  const uint32_t count = Smaller(Smaller(out.count, a.present ? a.count : out.count),
                                 b.present ? b.count : out.count);
  const float u = *image::kOne - t;
  const float fill = *image::kHalf;
  // The address of the shared default element is used for every j when a variant is missing, so
  // the loop needs no separate case for the components.
  const uint32_t zero = kMorphState.Field(&MorphState::default_element).address();
  for (uint32_t j = 0; j < count; ++j) {
    const vdk::GuestPtr<MorphElement> ea(a.present ? a.elements + 8 * j : zero);
    const vdk::GuestPtr<MorphElement> eb(b.present ? b.elements + 8 * j : zero);
    const vdk::GuestPtr<MorphElement> eo = Element(out.elements, j);
    for (int i = 0; i < 4; ++i) {
      // With A = 100, B = 200 and t = 0.25, bt is 50 and v is 100 * 0.75 + 50 = 125. The B product
      // is rounded to single before the multiply-add, so swapping the two sides can change the
      // last bit and, through truncation, the stored integer.
      const float bt = static_cast<float>(eb->c[i]) * t;
      const float v = vdk::ppc::Fmadd(static_cast<float>(ea->c[i]), u, bt);
      eo->c[i] = static_cast<int16_t>(vdk::ppc::ConvertToInt32TowardZero(v));
    }
    // A missing variant contributes the fill float.
    const float fa = a.present ? static_cast<float>(*Float(a.floats, j)) : fill;
    const float fb = b.present ? static_cast<float>(*Float(b.floats, j)) : fill;
    *Float(out.floats, j) = vdk::ppc::Fmadd(fa, u, fb * t);
  }
  for (uint32_t j = count; j < out.count; ++j) ClearElement(out, j);
}
VDK_GUEST_FUNCTION(kBlendInstanceKeyframes, BlendInstanceKeyframes);

// Moves the target's share in the output from weight previous to weight t, leaving whatever else
// the output holds. Unlike the keyframe blend it depends on the present output, so previous must
// be the weight this instance last received. The floats and the elements past the shorter count
// stay untouched.
void ApplyMorphTarget(MorphInstancePtr instance, float t, float previous) {
  vdk::guest::Enter(kApplyMorphTarget);
  const VariantView out = ViewOf(instance->output_variant);
  if (!out.present || instance->state_variants == 0) return;
  const VariantView target = ViewOf(StateVariant(instance, kMorphState->target_variant));
  if (!target.present) return;
  const uint32_t count = Smaller(out.count, target.count);
  for (uint32_t j = 0; j < count; ++j) {
    const vdk::GuestPtr<MorphElement> et = Element(target.elements, j);
    const vdk::GuestPtr<MorphElement> eo = Element(out.elements, j);
    for (int i = 0; i < 4; ++i) {
      const int16_t component = et->c[i];
      int16_t v = eo->c[i];
      // The old share is computed again with the same truncation and taken out before the new one
      // goes in, so rounding does not build up over frames. For component 100 going from weight
      // 0.25 to 0.5, v loses 25 and gains 50. Both steps keep the low 16 bits.
      v = static_cast<int16_t>(v - Scaled(component, previous));
      v = static_cast<int16_t>(v + Scaled(component, t));
      eo->c[i] = v;
    }
  }
}
VDK_GUEST_FUNCTION(kApplyMorphTarget, ApplyMorphTarget);

// Copies one state into the output without blending. An index outside the states, no state array
// or no output variant leaves everything as it is.
void SetInstanceToState(MorphInstancePtr instance, uint8_t state) {
  vdk::guest::Enter(kSetInstanceToState);
  if (state >= kMorphState->state_count || instance->state_variants == 0) return;
  const VariantView out = ViewOf(instance->output_variant);
  if (!out.present) return;
  const VariantView v = ViewOf(StateVariant(instance, state));
  // A missing state variant gives count 0, so the whole output is cleared below rather than left
  // with its old content.
  const uint32_t count = v.present ? Smaller(out.count, v.count) : 0;
  for (uint32_t j = 0; j < count; ++j) {
    *Element(out.elements, j) = *Element(v.elements, j);
    *Float(out.floats, j).As<vdk::be_u32>() = *Float(v.floats, j).As<vdk::be_u32>();
  }
  for (uint32_t j = count; j < out.count; ++j) ClearElement(out, j);
}
VDK_GUEST_FUNCTION(kSetInstanceToState, SetInstanceToState);

// A node whose instance could not be made (owner 0) has nothing to update.
void ApplyMorphToInstance(MorphInstancePtr instance, float t) {
  vdk::guest::Enter(kApplyMorphToInstance);
  if (!instance) return;
  const uint8_t mode = kMorphState->mode;
  if (mode == kMorphWalk) {
    BlendInstanceKeyframes(instance, t);
  } else if (mode == kMorphTargetBlend) {
    // The previous weight must be read here, before last_blend is overwritten below. A second call
    // with the same t in one transition then removes and adds equal shares and changes nothing.
    ApplyMorphTarget(instance, t, PreviousMorphWeight(instance));
  } else {
    return;
  }
  *instance.Field(&MorphInstance::last_blend).As<vdk::be_u32>() =
      *kMorphState.Field(&MorphState::blend).As<vdk::be_u32>();
  // The counter is stored with the blend value because last_blend means something only within its
  // own transition. The idle return above skips both, as well as the commit.
  instance->last_transition = static_cast<int32_t>(kMorphState->transition_count);
  kCommitMorphInstance(instance.address());
}
VDK_GUEST_FUNCTION(kApplyMorphToInstance, ApplyMorphToInstance);

// With no transition active the output variant keeps its last content, so a finished morph stays
// visible without further work.
void UpdateOwnerAnimation(MorphInstancePtr instance) {
  vdk::guest::Enter(kUpdateOwnerAnimation);
  if (kMorphState->active != 0) ApplyMorphToInstance(instance, kMorphState->blend);
}
VDK_GUEST_FUNCTION(kUpdateOwnerAnimation, UpdateOwnerAnimation);

// Both passes are post-order: a node's children (first child, then next siblings) before it.
void UpdateSubtreeMorphInstances(NodePtr node) {
  vdk::guest::Enter(kUpdateSubtreeMorphInstances);
  WalkSubtree(
      "UpdateSubtreeMorphInstances", node, [](NodePtr, const WalkFrame*, WalkFrame&) { return true; },
      [](const WalkFrame& frame) {
        const NodePtr n = frame.node;
        if (n->owner_kind != kOwnerMorphInstance || n->owner == 0) return;
        const MorphInstancePtr owner(n->owner);
        // Instances that already hold the blend_before value are passed over, which spares them a
        // rebuild and a second commit.
        if (IsMorphInstanceCurrent(owner) == 0) ApplyMorphToInstance(owner, kMorphState->blend);
      });
}
VDK_GUEST_FUNCTION(kUpdateSubtreeMorphInstances, UpdateSubtreeMorphInstances);

void ResetSubtreeMorphInstances(NodePtr node) {
  vdk::guest::Enter(kResetSubtreeMorphInstances);
  WalkSubtree(
      "ResetSubtreeMorphInstances", node, [](NodePtr, const WalkFrame*, WalkFrame&) { return true; },
      [](const WalkFrame& frame) {
        const NodePtr n = frame.node;
        // The owner word is a morph instance only under this owner kind, so the kind is tested
        // before the cast.
        if (n->owner_kind != kOwnerMorphInstance || n->owner == 0) return;
        const MorphInstancePtr owner(n->owner);
        if (owner->output_variant != 0) {
          SetInstanceToState(owner, 0);
          // Forgetting the last update matters because the reset sets transition_count back to 0,
          // and an old number could match a later transition.
          owner->last_transition = -1;
          owner->last_blend = 0.0f;
        }
        // The commit runs even for an instance without an output variant.
        kCommitMorphInstance(owner.address());
      });
}
VDK_GUEST_FUNCTION(kResetSubtreeMorphInstances, ResetSubtreeMorphInstances);

void MorphEmptyHook() {
  vdk::guest::Enter(kMorphEmptyHook);
}
VDK_GUEST_FUNCTION(kMorphEmptyHook, MorphEmptyHook);

}  // namespace tavo::engine::scene
