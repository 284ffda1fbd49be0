// The steps that close a view's drawing: the deferred draws of its two groups replayed.
#include <atomic>

#include <vdkruntime/logging.h>

#include "render/context/context_api.h"

namespace tavo::render::context {

namespace {

// The view steps and the replays they run are not built yet; each says so once.
void NotBuilt(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true))
    VDK_LOG_WARN(vdk::RegisterLogCategory("render"), "{}: not built yet", name);
}

}  // namespace

void FinishViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"FinishViewDrawing">();
  static std::atomic<bool> said{false};
  NotBuilt("FinishViewDrawing", said);
}

void EndViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"EndViewDrawing">();
  static std::atomic<bool> said{false};
  NotBuilt("EndViewDrawing", said);
}

}  // namespace tavo::render::context
