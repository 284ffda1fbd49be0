// The debug text display. Its on-screen path (glyph quads or a blit into the screen surface) is
// not built yet, so each line goes to the log with its position.
#include <vdk/guest/strings.h>
#include <vdkruntime/logging.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

namespace {

constexpr size_t kMaxDebugLine = 256;

vdk::LogCategoryId DebugTextLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("debug_text");
  return id;
}

}  // namespace

void DrawDebugTextLine(uint32_t text, int32_t x, int32_t y) {
  vdk::guest::Enter<"DrawDebugTextLine">();
  VDK_LOG_INFO(DebugTextLog(), "({}, {}) {}", x, y, vdk::guest::ReadString(text, kMaxDebugLine));
}

}  // namespace tavo::render::core
