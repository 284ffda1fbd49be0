// The material colour setters: each copies four floats and counts the change.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;

// The member pointer picks which four-float array of the material is written, so the setters below
// share one copy loop. The vector argument is the guest address of four consecutive big-endian
// floats. Neither address is tested, so both must be valid.
void StoreColour(uint32_t material, vdk::be_f32 (Material::*colour)[4], uint32_t vector) {
  const vdk::GuestPtr<vdk::be_f32> to = MaterialPtr(material).Field(colour).As<vdk::be_f32>();
  for (int32_t k = 0; k < 4; ++k)
    to[k] = vdk::guest::At<vdk::be_f32>(vector + 4 * k).get();
  Material& m = *MaterialPtr(material);
  // The counter rises on each call, even when the new values equal the old ones; CloneMaterial's
  // two setter calls therefore add two.
  m.change_counter = m.change_counter + 1;
}

}  // namespace

void SetMaterialColor(uint32_t material, uint32_t vector) {
  vdk::guest::Enter(kSetMaterialColor);
  StoreColour(material, &Material::colour_a, vector);
}
VDK_GUEST_FUNCTION(kSetMaterialColor, SetMaterialColor);

void SetMaterialColor2(uint32_t material, uint32_t vector) {
  vdk::guest::Enter(kSetMaterialColor2);
  StoreColour(material, &Material::colour_b, vector);
}
VDK_GUEST_FUNCTION(kSetMaterialColor2, SetMaterialColor2);

void SetMaterialColor3(uint32_t material, uint32_t vector) {
  vdk::guest::Enter(kSetMaterialColor3);
  // The target is colour_d. CloneMaterial does not call this setter; its whole-record copy carries
  // that colour.
  StoreColour(material, &Material::colour_d, vector);
}
VDK_GUEST_FUNCTION(kSetMaterialColor3, SetMaterialColor3);

}  // namespace tavo::render::geometry
