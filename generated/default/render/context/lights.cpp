// The light record's accessors.
#include "render/context/context_api.h"

namespace tavo::render::context {

void SetLightFlagByte(vdk::GuestPtr<Light> light, uint32_t value) {
  vdk::guest::Enter<"SetLightFlagByte">();
  light->list_flags = static_cast<uint8_t>(value);
}

}  // namespace tavo::render::context
