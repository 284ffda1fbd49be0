// The material flag setters that script built-ins call: the frame bit of the flag word and flag 1
// of the 16-bit flags.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;

}  // namespace

// The bit is set when n is 0 and cleared otherwise.
void SetMaterialFrameBit(uint32_t material, int32_t n) {
  vdk::guest::Enter(kSetMaterialFrameBit);
  kMaterialFrameBit.Set(MaterialPtr(material)->render_flags, n == 0);
}
VDK_GUEST_FUNCTION(kSetMaterialFrameBit, SetMaterialFrameBit);

void SetMaterialFlag1(uint32_t material) {
  vdk::guest::Enter(kSetMaterialFlag1);
  kMaterialFlag1.Set(MaterialPtr(material)->option_flags, true);
}
VDK_GUEST_FUNCTION(kSetMaterialFlag1, SetMaterialFlag1);

void ClearMaterialFlag1(uint32_t material) {
  vdk::guest::Enter(kClearMaterialFlag1);
  kMaterialFlag1.Set(MaterialPtr(material)->option_flags, false);
}
VDK_GUEST_FUNCTION(kClearMaterialFlag1, ClearMaterialFlag1);

}  // namespace tavo::render::geometry
