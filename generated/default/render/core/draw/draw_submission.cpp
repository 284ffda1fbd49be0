// The renderer's draw call for a material's geometry. The draw path behind it is not built yet:
// the call does nothing and says so once.
#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

void SubmitDrawItem(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                    uint32_t) {
  vdk::guest::Enter<"SubmitDrawItem">();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "SubmitDrawItem: not built yet");
}

}  // namespace tavo::render::core
