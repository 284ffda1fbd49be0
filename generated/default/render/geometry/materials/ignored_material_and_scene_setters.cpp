// The material setters (of a material with an integer and four floats, and of a material alone),
// which the light markers and the script's material built-ins call, and the scene hooks (of the
// point the script's scene settings pass) whose bodies are empty: each returns at once, and what
// it is given is ignored.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"

namespace tavo::render::geometry {
namespace {

// One body at the four entries (their callers pass arguments it ignores).
inline constexpr vdk::guest::Entry<0x821CA578, void()> kEmptySetter;
inline constexpr vdk::guest::EntrySet<kEmptySetter, 0x821CA580, 0x821D6B78, 0x821D6B80>
    kEmptySetters;

}  // namespace

void EmptySetter() {
  vdk::guest::Enter(kEmptySetters);
}
VDK_GUEST_FUNCTION(kEmptySetters, EmptySetter);

}  // namespace tavo::render::geometry
