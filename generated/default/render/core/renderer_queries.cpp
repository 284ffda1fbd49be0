// The renderer's fixed answers: capability queries and the display description.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

// Answers questions about the renderer and the display with constants, reading no device or shared
// state, so the answers are the same at any time, even before a device exists.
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

uint32_t GetDisplayFlag() {
  vdk::guest::Enter(kGetDisplayFlag);
  return 1;
}
VDK_GUEST_FUNCTION(kGetDisplayFlag, GetDisplayFlag);

// The same size is fixed in QueryRendererWidth, QueryRendererHeight and the loading screen's pixel
// scales, so these values have to change together.
uint32_t GetDisplayWidth() {
  vdk::guest::Enter(kGetDisplayWidth);
  return 1280;
}
VDK_GUEST_FUNCTION(kGetDisplayWidth, GetDisplayWidth);

uint32_t GetDisplayHeight() {
  vdk::guest::Enter(kGetDisplayHeight);
  return 720;
}
VDK_GUEST_FUNCTION(kGetDisplayHeight, GetDisplayHeight);

uint32_t GetDisplayColourDepth() {
  vdk::guest::Enter<"GetDisplayColourDepth">();
  return 32;
}

}  // namespace tavo::render::core
