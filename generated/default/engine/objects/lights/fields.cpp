// The light component: its size, its check, its field accessors, its effect bytes and the two
// queries of the scene walk.

#include "engine/objects/components/checks.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_internal.h"

namespace tavo::engine::objects {

// Gives guest code access to the fields of a light component, one small function per read or
// write, each bound to its entry constant by VDK_GUEST_FUNCTION. The plain accessors dereference
// the pointer untested, while the effect pair and the node queries accept a light address of zero.
// The node queries go from node to object to component and then read the light found there. Spin,
// pulse and offset values stored here take effect when UpdateLightComponent runs, and that step
// writes the spin angle and the pulse step back into the same fields.
uint32_t GetLightComponentSize() {
  vdk::guest::Enter(kGetLightComponentSize);
  return sizeof(LightComponent);
}
VDK_GUEST_FUNCTION(kGetLightComponentSize, GetLightComponentSize);

// The answer of ComponentPresent is dropped, so a caller learns nothing from the return; whatever
// the check does on a missing component happens inside it.
void CheckLightComponent(ObjectPtr object) {
  vdk::guest::Enter(kCheckLightComponent);
  ComponentPresent(object, kKindLight);
}
VDK_GUEST_FUNCTION(kCheckLightComponent, CheckLightComponent);

// ---- Fields (the pointer is the caller's to check) ----------------------------------------------

void SetLightPlacement(LightPtr light, uint8_t placement) {
  vdk::guest::Enter(kSetLightPlacement);
  // GetNodeLight treats zero here as no light at all, and makes no difference between the other
  // values.
  light->placement = placement;
}
VDK_GUEST_FUNCTION(kSetLightPlacement, SetLightPlacement);

uint8_t GetLightPlacement(LightPtr light) {
  vdk::guest::Enter(kGetLightPlacement);
  return light->placement;
}
VDK_GUEST_FUNCTION(kGetLightPlacement, GetLightPlacement);

void SetLightNodeFlag(LightPtr light, uint8_t flag) {
  vdk::guest::Enter(kSetLightNodeFlag);
  light->node_flag = flag;
}
VDK_GUEST_FUNCTION(kSetLightNodeFlag, SetLightNodeFlag);

uint8_t GetLightNodeFlag(LightPtr light) {
  vdk::guest::Enter(kGetLightNodeFlag);
  return light->node_flag;
}
VDK_GUEST_FUNCTION(kGetLightNodeFlag, GetLightNodeFlag);

// The stored angle is left alone, so enabling the spin again resumes where it stopped. The speed
// is an amount added once per UpdateLightComponent call, not scaled by elapsed time.
void SetLightSpin(LightPtr light, uint8_t enabled, float speed) {
  vdk::guest::Enter(kSetLightSpin);
  light->spin_enabled = enabled;
  light->spin_speed = speed;
}
VDK_GUEST_FUNCTION(kSetLightSpin, SetLightSpin);

uint8_t IsLightSpinEnabled(LightPtr light) {
  vdk::guest::Enter(kIsLightSpinEnabled);
  return light->spin_enabled;
}
VDK_GUEST_FUNCTION(kIsLightSpinEnabled, IsLightSpinEnabled);

// The sign of the step is the direction of the pulse, and the maximum is its upper bound; the
// lower bound is zero. The current range is not part of these fields: the frame step asks
// GetLightOuterRange for it.
void SetLightPulse(LightPtr light, uint8_t enabled, float step, float maximum) {
  vdk::guest::Enter(kSetLightPulse);
  light->pulse_step = step;
  light->pulse_enabled = enabled;
  light->pulse_max = maximum;
}
VDK_GUEST_FUNCTION(kSetLightPulse, SetLightPulse);

uint8_t IsLightPulseEnabled(LightPtr light) {
  vdk::guest::Enter(kIsLightPulseEnabled);
  return light->pulse_enabled;
}
VDK_GUEST_FUNCTION(kIsLightPulseEnabled, IsLightPulseEnabled);

// Stored as given, without wrapping. The frame step turns the light by this angle first and only
// then advances it.
void SetLightSpinAngle(LightPtr light, float angle) {
  vdk::guest::Enter(kSetLightSpinAngle);
  light->spin_angle = angle;
}
VDK_GUEST_FUNCTION(kSetLightSpinAngle, SetLightSpinAngle);

float GetLightSpinAngle(LightPtr light) {
  vdk::guest::Enter(kGetLightSpinAngle);
  return light->spin_angle;
}
VDK_GUEST_FUNCTION(kGetLightSpinAngle, GetLightSpinAngle);

float GetLightSpinSpeed(LightPtr light) {
  vdk::guest::Enter(kGetLightSpinSpeed);
  return light->spin_speed;
}
VDK_GUEST_FUNCTION(kGetLightSpinSpeed, GetLightSpinSpeed);

void SetLightPulseStep(LightPtr light, float step) {
  vdk::guest::Enter(kSetLightPulseStep);
  light->pulse_step = step;
}
VDK_GUEST_FUNCTION(kSetLightPulseStep, SetLightPulseStep);

// The sign can differ from the one last set, because the frame step stores the step negated after
// the pulse turns round at a bound.
float GetLightPulseStep(LightPtr light) {
  vdk::guest::Enter(kGetLightPulseStep);
  return light->pulse_step;
}
VDK_GUEST_FUNCTION(kGetLightPulseStep, GetLightPulseStep);

// Returns the bits of the float, not its value converted to an integer: a step of 1.0 reads as
// 0x3F800000, where a conversion would give 1.
uint32_t GetLightPulseStepRaw(LightPtr light) {
  vdk::guest::Enter(kGetLightPulseStepRaw);
  return light.Field(&LightComponent::pulse_step).As<vdk::be_u32>()[0];
}
VDK_GUEST_FUNCTION(kGetLightPulseStepRaw, GetLightPulseStepRaw);

float GetLightPulseMax(LightPtr light) {
  vdk::guest::Enter(kGetLightPulseMax);
  return light->pulse_max;
}
VDK_GUEST_FUNCTION(kGetLightPulseMax, GetLightPulseMax);

// The same bit view for the upper bound: 2.0 reads as 0x40000000.
uint32_t GetLightPulseMaxRaw(LightPtr light) {
  vdk::guest::Enter(kGetLightPulseMaxRaw);
  return light.Field(&LightComponent::pulse_max).As<vdk::be_u32>()[0];
}
VDK_GUEST_FUNCTION(kGetLightPulseMaxRaw, GetLightPulseMaxRaw);

void SetLightOffset(LightPtr light, float x, float y, float z) {
  vdk::guest::Enter(kSetLightOffset);
  light->offset.x = x;
  light->offset.y = y;
  light->offset.z = z;
}
VDK_GUEST_FUNCTION(kSetLightOffset, SetLightOffset);

float GetLightOffsetX(LightPtr light) {
  vdk::guest::Enter(kGetLightOffsetX);
  return light->offset.x;
}
VDK_GUEST_FUNCTION(kGetLightOffsetX, GetLightOffsetX);

float GetLightOffsetY(LightPtr light) {
  vdk::guest::Enter(kGetLightOffsetY);
  return light->offset.y;
}
VDK_GUEST_FUNCTION(kGetLightOffsetY, GetLightOffsetY);

float GetLightOffsetZ(LightPtr light) {
  vdk::guest::Enter(kGetLightOffsetZ);
  return light->offset.z;
}
VDK_GUEST_FUNCTION(kGetLightOffsetZ, GetLightOffsetZ);

// The address points into the live component, so a write through it moves the light's offset just
// as SetLightOffset does.
uint32_t GetLightOffsetAddress(LightPtr light) {
  vdk::guest::Enter(kGetLightOffsetAddress);
  return light.Field(&LightComponent::offset).address();
}
VDK_GUEST_FUNCTION(kGetLightOffsetAddress, GetLightOffsetAddress);

// All three outputs are written unconditionally, so each must point at writable memory. The order
// x, y, z matches a, b, c in UpdateLightComponent, which uses them for rotations A, C and B.
void GetLightAngles(LightPtr light, FloatOut a, FloatOut b, FloatOut c) {
  vdk::guest::Enter(kGetLightAngles);
  *a = light->angles.x;
  *b = light->angles.y;
  *c = light->angles.z;
}
VDK_GUEST_FUNCTION(kGetLightAngles, GetLightAngles);

// This word is what the renderer calls take as their light, for example kSetLightTransform.
uint32_t GetLightRecord(LightPtr light) {
  vdk::guest::Enter(kGetLightRecord);
  return light->light;
}
VDK_GUEST_FUNCTION(kGetLightRecord, GetLightRecord);

// Only the word is replaced. Nothing is done to the record it named before, so the caller must
// still account for that one.
void SetLightRecord(LightPtr light, uint32_t record) {
  vdk::guest::Enter(kSetLightRecord);
  light->light = record;
}
VDK_GUEST_FUNCTION(kSetLightRecord, SetLightRecord);

// Gives the address of the word instead of its content, so that a record can be stored through it.
uint32_t GetLightRecordSlot(LightPtr light) {
  vdk::guest::Enter(kGetLightRecordSlot);
  return light.Field(&LightComponent::light).address();
}
VDK_GUEST_FUNCTION(kGetLightRecordSlot, GetLightRecordSlot);

uint32_t GetLightListNode(LightPtr light) {
  vdk::guest::Enter(kGetLightListNode);
  return light->list_node;
}
VDK_GUEST_FUNCTION(kGetLightListNode, GetLightListNode);

// Changes this word alone; the links of the node itself are not touched.
void SetLightListNode(LightPtr light, uint32_t node) {
  vdk::guest::Enter(kSetLightListNode);
  light->list_node = node;
}
VDK_GUEST_FUNCTION(kSetLightListNode, SetLightListNode);

// ---- Effect and the scene walk's queries ------------------------------------------------------

void SetLightEffect(LightPtr light, uint8_t enabled, uint8_t p1, uint8_t p2, uint32_t level) {
  vdk::guest::Enter(kSetLightEffect);
  if (light.address() == 0) return;
  light->effect_enabled = enabled;
  light->effect_p1 = p1;
  light->effect_p2 = p2;
  // Only the low byte of the level survives: 255 is stored as 255.0, 256 as 0.0 and 0x1FF as 255.0
  // again.
  light->effect_level = static_cast<float>(level & 0xFF);
}
VDK_GUEST_FUNCTION(kSetLightEffect, SetLightEffect);

uint8_t GetLightEffect(LightPtr light, ByteOut p1, ByteOut p2, FloatOut level) {
  vdk::guest::Enter(kGetLightEffect);
  // On this path the outputs stay unwritten, so a caller that uses them regardless of the result
  // must set them beforehand.
  if (light.address() == 0) return 0;
  *p1 = light->effect_p1;
  *p2 = light->effect_p2;
  *level = light->effect_level * *image::kImageFloat92EC;
  // A result of 0 can also come from a present light with its effect off; the outputs are filled
  // in that case, with the level already scaled by the image constant.
  return light->effect_enabled;
}
VDK_GUEST_FUNCTION(kGetLightEffect, GetLightEffect);

uint8_t GetNodeLightEffect(NodePtr node, ByteOut p1, ByteOut p2, FloatOut level) {
  vdk::guest::Enter(kGetNodeLightEffect);
  const LightPtr light(ComponentOf(NodeObject(node), kKindLight));
  // A node without a light needs no test here, since GetLightEffect returns 0 for a zero address.
  return GetLightEffect(light, p1, p2, level);
}
VDK_GUEST_FUNCTION(kGetNodeLightEffect, GetNodeLightEffect);

uint32_t GetNodeLight(NodePtr node) {
  vdk::guest::Enter(kGetNodeLight);
  const LightPtr light(ComponentOf(NodeObject(node), kKindLight));
  // The address is tested first, so placement is never read through a zero pointer. A caller
  // cannot tell a missing light, a zero placement and an empty record word apart: each gives 0.
  if (light.address() == 0 || light->placement == 0) return 0;
  return light->light;
}
VDK_GUEST_FUNCTION(kGetNodeLight, GetNodeLight);

}  // namespace tavo::engine::objects
