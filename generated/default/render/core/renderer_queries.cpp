// The renderer's capability queries, answered with fixed values.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

uint32_t RendererQueryA() {
  vdk::guest::Enter<"RendererQueryA">();
  return 1;
}

uint32_t RendererQueryB() {
  vdk::guest::Enter<"RendererQueryB">();
  return 0;
}

uint32_t RendererQueryC() {
  vdk::guest::Enter<"RendererQueryC">();
  return 1;
}

}  // namespace tavo::render::core
