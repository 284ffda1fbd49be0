// The light record's single-field accessors, its field-address accessors and the read-back of its
// volume vectors: the operations other code reaches through the image's function tables.
#include <vdk/guest/guest.h>

#include "render/context/context_api.h"

namespace tavo::render::context {

namespace {

using engine::transform::Vector3;

// Writes three consecutive floats starting at out, so the caller must provide room for 12 bytes. A
// fourth component, if the caller keeps one, is not touched.
void CopyVectorOut(const Vector3& v, vdk::GuestPtr<vdk::be_f32> out) {
  out[0] = v.x.get();
  out[1] = v.y.get();
  out[2] = v.z.get();
}

}  // namespace

// The byte is stored as given, not reduced to 0 or 1, and the getter returns it unchanged.
void SetLightUserFlag(LightPtr light, uint8_t value) {
  vdk::guest::Enter<"SetLightUserFlag">();
  light->user_flag = value;
}
uint8_t GetLightUserFlag(LightPtr light) {
  vdk::guest::Enter<"GetLightUserFlag">();
  return light->user_flag;
}

// The byte behind this accessor is ignore_normals, which the getter and RaiseLightExtraFlag share.
void SetLightExtraFlag(LightPtr light, uint8_t value) {
  vdk::guest::Enter<"SetLightExtraFlag">();
  light->ignore_normals = value;
}
uint8_t GetLightExtraFlag(LightPtr light) {
  vdk::guest::Enter<"GetLightExtraFlag">();
  return light->ignore_normals;
}
// Has the effect of SetLightExtraFlag with 1. Lowering the flag again goes through that setter
// with 0.
void RaiseLightExtraFlag(LightPtr light) {
  vdk::guest::Enter<"RaiseLightExtraFlag">();
  light->ignore_normals = 1;
}

// No range check: light_selection.cpp adds all four colour components for mode 0, only the fourth
// for 1, only the first three for 2 and nothing for other values.
void SetLightAmbientMode(LightPtr light, uint8_t value) {
  vdk::guest::Enter<"SetLightAmbientMode">();
  light->channel_mode = value;
}
uint8_t GetLightAmbientMode(LightPtr light) {
  vdk::guest::Enter<"GetLightAmbientMode">();
  return light->channel_mode;
}
// Mode 1 limits an ambient light to its fourth colour component, so its first three no longer add
// to the sum.
void SetLightAmbientModeOne(LightPtr light) {
  vdk::guest::Enter<"SetLightAmbientModeOne">();
  light->channel_mode = 1;
}

// The single-field setters store the value and derive nothing.
void SetLightInnerRange(LightPtr light, float value) {
  vdk::guest::Enter<"SetLightInnerRange">();
  light->inner_range = value;
}
float GetLightInnerRange(LightPtr light) {
  vdk::guest::Enter<"GetLightInnerRange">();
  return light->inner_range;
}
// The reach tests of point, spot and beam lights compare with this field, so a new value counts
// from the next test on. A box light is tested with box_range, which stays as it was.
void SetLightOuterRange(LightPtr light, float value) {
  vdk::guest::Enter<"SetLightOuterRange">();
  light->outer_range = value;
}
float GetLightOuterRange(LightPtr light) {
  vdk::guest::Enter<"GetLightOuterRange">();
  return light->outer_range;
}
void SetLightAngleA(LightPtr light, float value) {
  vdk::guest::Enter<"SetLightAngleA">();
  light->angle_a = value;
}
float GetLightAngleA(LightPtr light) {
  vdk::guest::Enter<"GetLightAngleA">();
  return light->angle_a;
}
void SetLightAngleB(LightPtr light, float value) {
  vdk::guest::Enter<"SetLightAngleB">();
  light->angle_b = value;
}
float GetLightAngleB(LightPtr light) {
  vdk::guest::Enter<"GetLightAngleB">();
  return light->angle_b;
}
void SetLightObjectParamA(LightPtr light, float value) {
  vdk::guest::Enter<"SetLightObjectParamA">();
  light->box_edge_level = value;
}
float GetLightObjectParamA(LightPtr light) {
  vdk::guest::Enter<"GetLightObjectParamA">();
  return light->box_edge_level;
}
// GetLightFieldAddress has no case for this field.
void SetLightSecondaryValue(LightPtr light, float value) {
  vdk::guest::Enter<"SetLightSecondaryValue">();
  light->secondary_value = value;
}
float GetLightSecondaryValue(LightPtr light) {
  vdk::guest::Enter<"GetLightSecondaryValue">();
  return light->secondary_value;
}

// Gives the guest address of the live field, so a write through it changes the light at once. The
// caller must know the type at the address, since bytes, words, floats and whole records all come
// back as a plain uint32_t.
uint32_t GetLightFieldAddress(LightPtr light, LightField field) {
  vdk::guest::Enter<"GetLightFieldAddress">();
  switch (field) {
    case LightField::kEnabled:
      return light.Field(&Light::enabled).address();
    case LightField::kKind:
      return light.Field(&Light::kind).address();
    case LightField::kOuterRange:
      return light.Field(&Light::outer_range).address();
    case LightField::kInnerRange:
      return light.Field(&Light::inner_range).address();
    case LightField::kAngleA:
      return light.Field(&Light::angle_a).address();
    case LightField::kAngleB:
      return light.Field(&Light::angle_b).address();
    case LightField::kTransform:
      return light.Field(&Light::transform).address();
    case LightField::kPosition:
      // The position has no field of its own: it is elements 12 to 14 of the transform's matrix.
      // Twelve floats of 4 bytes put it 48 bytes past the matrix's start, the same floats
      // PositionOf reads during light selection.
      return engine::transform::MatrixOf(light.Field(&Light::transform)).address() +
             12 * sizeof(vdk::be_f32);
    case LightField::kColour:
      return light.Field(&Light::colour).address();
    // Number 1 stands for the box's minimum and number 2 for its maximum; a vector is the inner
    // box's, a corner the outer box's.
    case LightField::kVolumeVector1:
      return light.Field(&Light::box_inner_min).address();
    case LightField::kVolumeCorner1:
      return light.Field(&Light::box_outer_min).address();
    case LightField::kVolumeVector2:
      return light.Field(&Light::box_inner_max).address();
    case LightField::kVolumeCorner2:
      return light.Field(&Light::box_outer_max).address();
    case LightField::kObjectParamA:
      return light.Field(&Light::box_edge_level).address();
    case LightField::kObjectParamB:
      return light.Field(&Light::box_full_level).address();
  }
  // Reached only by a value that matches no case; a caller must check for 0 before using the
  // result as an address.
  return 0;
}

// Copies the values, where GetLightFieldAddress with kVolumeVector1 gives the live field: later
// changes to the light do not show in out.
void GetLightVolumeVector1(LightPtr light, vdk::GuestPtr<vdk::be_f32> out) {
  vdk::guest::Enter<"GetLightVolumeVector1">();
  CopyVectorOut(light->box_inner_min, out);
}
void GetLightVolumeCorner1(LightPtr light, vdk::GuestPtr<vdk::be_f32> out) {
  vdk::guest::Enter<"GetLightVolumeCorner1">();
  CopyVectorOut(light->box_outer_min, out);
}
void GetLightVolumeVector2(LightPtr light, vdk::GuestPtr<vdk::be_f32> out) {
  vdk::guest::Enter<"GetLightVolumeVector2">();
  CopyVectorOut(light->box_inner_max, out);
}
void GetLightVolumeCorner2(LightPtr light, vdk::GuestPtr<vdk::be_f32> out) {
  vdk::guest::Enter<"GetLightVolumeCorner2">();
  CopyVectorOut(light->box_outer_max, out);
}

}  // namespace tavo::render::context
