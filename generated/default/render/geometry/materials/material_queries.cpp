// The material fields the script material query reads: the three colours, the layer count and the
// settings word.
#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;

void CopyColour(const vdk::be_f32 (&colour)[4], uint32_t out) {
  for (uint32_t k = 0; k < 4; ++k) vdk::guest::At<vdk::be_f32>(out + 4 * k) = colour[k];
}

}  // namespace

void GetMaterialColor(uint32_t material, uint32_t out) {
  vdk::guest::Enter(kGetMaterialColor);
  CopyColour(MaterialPtr(material)->colour_a, out);
}
VDK_GUEST_FUNCTION(kGetMaterialColor, GetMaterialColor);

void GetMaterialSecondColor(uint32_t material, uint32_t out) {
  vdk::guest::Enter<"GetMaterialSecondColor">();
  CopyColour(MaterialPtr(material)->colour_b, out);
}

void GetMaterialThirdColor(uint32_t material, uint32_t out) {
  vdk::guest::Enter<"GetMaterialThirdColor">();
  CopyColour(MaterialPtr(material)->colour_d, out);
}

uint32_t CountMaterialLayers(uint32_t material) {
  vdk::guest::Enter<"CountMaterialLayers">();
  const MaterialPtr m(material);
  const uint32_t last = m->current_frame.get().address();
  uint32_t layer = m->frame_list.get().address();
  uint32_t count = 0;
  while (layer != 0 && count < kMaxMaterialLayers) {
    ++count;
    if (layer == last) break;
    // A layer outside guest memory has no link to follow: the chain ends with it.
    if (!vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), layer + 8, 4)) break;
    layer = vdk::guest::At<vdk::be_u32>(layer + 8);
  }
  return count;
}

uint32_t GetMaterialSettingsWord(uint32_t material) {
  vdk::guest::Enter<"GetMaterialSettingsWord">();
  return MaterialPtr(material)->frame_count;
}

}  // namespace tavo::render::geometry
