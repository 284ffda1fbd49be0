// The light component: creation and attachment, its saved values, the forwarders to its
// renderer light and the move of a world light into the light list of the object's volume.

#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/transform/saved_values_api.h"
#include "render/context/context_api.h"
#include "render/scene_driver/scene_driver_api.h"

namespace tavo::engine::objects {

// Builds the light component of an object as a block in guest memory that refers to two further
// things: a renderer light and a node for light lists. Attaching creates the block with both and
// then saves its starting values under one tag, which the drop functions later release. Most of
// the remaining functions pass settings on to the renderer light through the component's light
// word, so they need a component whose creation succeeded. The last one takes a scene node, finds
// the component through the node's owner and either moves its list node to a volume or updates a
// flag on the scene node.
uint32_t GetLightComponentSize();

namespace {

namespace light_calls = render::context;
using render::context::FloatCell;

// Passed as the second argument of the engine allocator for the component's block.
constexpr uint32_t kFirstChannel = 0;
// The kind each new component light starts with; SetLightKindOf can change it afterwards.
constexpr uint16_t kComponentLightKind = 1;

// The guest address of one member of the component. The saved-value calls are given this address
// together with the tag, so saving and dropping must name the same member.
uint32_t FieldAddress(LightPtr light, auto member) {
  return light.Field(member).address();
}

// Two neighbouring floats in guest byte order, used as stack cells for getters that write an inner
// and an outer value in one call.
struct FloatPair {
  vdk::be_f32 first;
  vdk::be_f32 second;
};
// Four floats in the order red, green, blue, alpha, laid out in guest memory because the colour
// call takes an address.
struct Colour {
  vdk::be_f32 rgba[4];
};

}  // namespace

// Hands over the address of the light field, not its value, so that the call can store the new
// light there. The kind is cut to its low 16 bits.
void CreateComponentLight(LightPtr light, uint32_t kind) {
  vdk::guest::Enter(kCreateComponentLight);
  light_calls::kCreateLight(FieldAddress(light, &LightComponent::light),
                            static_cast<uint16_t>(kind));
}
VDK_GUEST_FUNCTION(kCreateComponentLight, CreateComponentLight);

// Returns the guest address of the new component, or 0 when the allocation fails, in which case
// neither a renderer light nor a list node is made.
uint32_t CreateLightComponent() {
  vdk::guest::Enter(kCreateLightComponent);
  const LightPtr light(memory::kEngineAlloc(GetLightComponentSize(), kFirstChannel));
  if (light.address() == 0) return 0;  // reported by the allocator
  const float zero = *image::kZero;
  kSetLightSpinAngle(light, zero);
  kSetLightOffset(light, zero, zero, zero);
  CreateComponentLight(light, kComponentLightKind);
  light->list_node = render::scene_driver::kNewLightListNode();
  return light.address();
}
VDK_GUEST_FUNCTION(kCreateLightComponent, CreateLightComponent);

// Saves the renderer light's state and ten fields of the component under a single tag. The save
// call must fit the width of the field: twelve bytes for the three-float offset, one byte for
// switches, a word for speeds and limits. A field added here must also be added to
// DropLightComponentState, or its entry stays behind.
void SaveLightComponentState(LightPtr light) {
  vdk::guest::Enter(kSaveLightComponentState);
  constexpr uint32_t tag = kLightSavedValueTag;
  light_calls::kSaveLightState(light->light, tag);
  transform::kSaveTwelveByteBlock(FieldAddress(light, &LightComponent::offset), tag);
  transform::kSaveTwelveByteBlock(FieldAddress(light, &LightComponent::angles), tag);
  transform::kSaveByteValue(FieldAddress(light, &LightComponent::pulse_enabled), tag);
  transform::kSaveWordValue(FieldAddress(light, &LightComponent::pulse_step), tag);
  transform::kSaveWordValue(FieldAddress(light, &LightComponent::pulse_max), tag);
  transform::kSaveByteValue(FieldAddress(light, &LightComponent::placement), tag);
  transform::kSaveByteValue(FieldAddress(light, &LightComponent::node_flag), tag);
  transform::kSaveByteValue(FieldAddress(light, &LightComponent::spin_enabled), tag);
  transform::kSaveWordValue(FieldAddress(light, &LightComponent::spin_speed), tag);
  transform::kSaveWordValue(FieldAddress(light, &LightComponent::spin_angle), tag);
}
VDK_GUEST_FUNCTION(kSaveLightComponentState, SaveLightComponentState);

void DropLightComponentState(LightPtr light) {
  vdk::guest::Enter(kDropLightComponentState);
  constexpr uint32_t tag = kLightSavedValueTag;
  light_calls::kDropLightState(light->light, tag);
  // Dropping needs only address and tag, not the width, so one loop covers the same ten fields
  // that were saved.
  for (const uint32_t field :
       {FieldAddress(light, &LightComponent::offset), FieldAddress(light, &LightComponent::angles),
        FieldAddress(light, &LightComponent::pulse_enabled),
        FieldAddress(light, &LightComponent::pulse_step),
        FieldAddress(light, &LightComponent::pulse_max),
        FieldAddress(light, &LightComponent::placement),
        FieldAddress(light, &LightComponent::node_flag),
        FieldAddress(light, &LightComponent::spin_enabled),
        FieldAddress(light, &LightComponent::spin_speed),
        FieldAddress(light, &LightComponent::spin_angle)}) {
    transform::kDropSavedValue(field, tag);
  }
}
VDK_GUEST_FUNCTION(kDropLightComponentState, DropLightComponentState);

void DropObjectLightState(ObjectPtr object) {
  vdk::guest::Enter(kDropObjectLightState);
  if (!ComponentPresent(object, kKindLight)) return;
  DropLightComponentState(LightPtr(object->light));
}
VDK_GUEST_FUNCTION(kDropObjectLightState, DropObjectLightState);

// Copies the settings but leaves each object with its own renderer light and list node. Both
// objects must already have a light component.
void CopyLightComponent(ObjectPtr destination, ObjectPtr source) {
  vdk::guest::Enter(kCopyLightComponent);
  const LightPtr to(destination->light);
  const LightPtr from(source->light);
  // Both words must be read before the block copy, which overwrites them with the source's.
  // Without this the two components would share one light and one list node.
  const uint32_t own_light = to->light;
  const uint32_t own_node = to->list_node;
  *to = *from;  // the 64 bytes, as words
  kSetLightRecord(to, own_light);
  // The block copy carries only the component's fields; what the renderer light itself holds is
  // copied here, from the source's light into the destination's own.
  light_calls::kCopyLightSettings(own_light, from->light);
  kSetLightListNode(to, own_node);
}
VDK_GUEST_FUNCTION(kCopyLightComponent, CopyLightComponent);

// Does nothing when the slot check fails. A failed creation leaves 0 in the slot, and then nothing
// is saved.
void AttachLightComponent(ObjectPtr object) {
  vdk::guest::Enter(kAttachLightComponent);
  if (!ComponentSlotFree(object, kKindLight)) return;
  const LightPtr light(CreateLightComponent());
  object->light = light.address();
  if (light.address() != 0) SaveLightComponentState(light);
}
VDK_GUEST_FUNCTION(kAttachLightComponent, AttachLightComponent);

// ---- Forwarders to the renderer light ---------------------------------------------------------

uint8_t IsLightOn(LightPtr light) {
  vdk::guest::Enter(kIsLightOn);
  vdk::guest::StackLocal<vdk::be_u32> word;
  light_calls::kGetLightEnabledWord(light->light, word.address());
  // The cell is big-endian, so it is converted to a host value before narrowing: a word of 1 gives
  // 1, while the first byte in memory would be 0.
  return static_cast<uint8_t>(uint32_t{*word});
}
VDK_GUEST_FUNCTION(kIsLightOn, IsLightOn);

float GetLightOuterRange(LightPtr light) {
  vdk::guest::Enter(kGetLightOuterRange);
  vdk::guest::StackLocal<FloatPair> ranges;
  // The getter fills both ranges at once; the first is needed only as a place to write.
  light_calls::kGetLightRanges(light->light, ranges.ptr().Field(&FloatPair::first),
                               ranges.ptr().Field(&FloatPair::second));
  return ranges->second;
}
VDK_GUEST_FUNCTION(kGetLightOuterRange, GetLightOuterRange);

void SetLightInnerRange(LightPtr light, float inner) {
  vdk::guest::Enter(kSetLightInnerRange);
  // The renderer sets both ranges together, so the outer one is read back and passed again. With
  // ranges 2 and 10, an inner value of 3 sets 3 and 10.
  light_calls::kSetLightRange(light->light, inner, GetLightOuterRange(light));
}
VDK_GUEST_FUNCTION(kSetLightInnerRange, SetLightInnerRange);

void SetLightRanges(LightPtr light, float inner, float outer) {
  vdk::guest::Enter(kSetLightRanges);
  light_calls::kSetLightRange(light->light, inner, outer);
}
VDK_GUEST_FUNCTION(kSetLightRanges, SetLightRanges);

void SetLightConeAngles(LightPtr light, float inner, float outer) {
  vdk::guest::Enter(kSetLightConeAngles);
  light_calls::kSetLightConeAngles(light->light, inner, outer);
}
VDK_GUEST_FUNCTION(kSetLightConeAngles, SetLightConeAngles);

namespace {

// Keeps the other cone angle as the light has it.
void SetOneConeAngle(LightPtr light, float angle, bool inner) {
  vdk::guest::StackLocal<FloatPair> angles;
  light_calls::kGetLightConeAngles(light->light, angles.ptr().Field(&FloatPair::first),
                                   angles.ptr().Field(&FloatPair::second));
  // With angles 20 and 40, setting the inner one to 25 sends 25 and 40; setting the outer one to
  // 50 sends 20 and 50.
  if (inner) {
    light_calls::kSetLightConeAngles(light->light, angle, angles->second);
  } else {
    light_calls::kSetLightConeAngles(light->light, angles->first, angle);
  }
}

}  // namespace

void SetLightInnerCone(LightPtr light, float inner) {
  vdk::guest::Enter(kSetLightInnerCone);
  SetOneConeAngle(light, inner, true);
}
VDK_GUEST_FUNCTION(kSetLightInnerCone, SetLightInnerCone);

void SetLightOuterCone(LightPtr light, float outer) {
  vdk::guest::Enter(kSetLightOuterCone);
  SetOneConeAngle(light, outer, false);
}
VDK_GUEST_FUNCTION(kSetLightOuterCone, SetLightOuterCone);

void SetLightAreaVector(LightPtr light, float x, float y, float z) {
  vdk::guest::Enter(kSetLightAreaVector);
  light_calls::kSetLightAreaVector(light->light, x, y, z);
}
VDK_GUEST_FUNCTION(kSetLightAreaVector, SetLightAreaVector);

void SetLightKindOf(LightPtr light, uint16_t kind) {
  vdk::guest::Enter(kSetLightKindOf);
  light_calls::kSetLightKind(light->light, kind);
}
VDK_GUEST_FUNCTION(kSetLightKindOf, SetLightKindOf);

void SetLightEnabled(LightPtr light, uint32_t on) {
  vdk::guest::Enter(kSetLightEnabled);
  light_calls::kSetLightEnabled(light->light, on);
}
VDK_GUEST_FUNCTION(kSetLightEnabled, SetLightEnabled);

// The colour argument is the guest address of four floats, not a packed colour value.
void SetLightColorFromArray(LightPtr light, uint32_t colour) {
  vdk::guest::Enter(kSetLightColorFromArray);
  light_calls::kSetLightColor(light->light, colour);
}
VDK_GUEST_FUNCTION(kSetLightColorFromArray, SetLightColorFromArray);

void SetLightColorRGBA(LightPtr light, float r, float g, float b, float a) {
  vdk::guest::Enter(kSetLightColorRGBA);
  vdk::guest::StackLocal<Colour> colour;
  colour->rgba[0] = r;
  colour->rgba[1] = g;
  colour->rgba[2] = b;
  colour->rgba[3] = a;
  SetLightColorFromArray(light, colour.address());
}
VDK_GUEST_FUNCTION(kSetLightColorRGBA, SetLightColorRGBA);

// ---- The volume's light list ------------------------------------------------------------------

void RelinkLightToVolume(uint32_t volume, NodePtr node) {
  vdk::guest::Enter(kRelinkLightToVolume);
  // The node's owner is read as an object without looking at its owner kind, so the caller must
  // pass a node that a game object owns.
  const LightPtr light(ComponentOf(ObjectPtr(node->owner), kKindLight));
  if (light.address() == 0) return;  // the caller's guarantee; nothing to move without it
  // Placement 0 moves the light into the volume's list. With another placement the list node stays
  // where it is and the volume is not used.
  if (light->placement == 0) {
    // The list node is taken out of its present list before it is linked into the volume's, since
    // its links can serve only one list at a time.
    render::scene_driver::kUnlinkListNode(light->list_node);
    render::scene_driver::kRelinkNodeToSharedList(volume, light->list_node);
    return;
  }
  // A nonzero node_flag sets the bit in the scene node's flags and 0 clears it, so an earlier
  // setting does not linger.
  kNodeFlagLight.Set(node->flags, light->node_flag != 0);
}
VDK_GUEST_FUNCTION(kRelinkLightToVolume, RelinkLightToVolume);

}  // namespace tavo::engine::objects
