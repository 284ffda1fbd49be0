// The steps that close a view's drawing: the deferred draws of its two groups replayed, group 0
// when the view's drawing is finished and the other group at its very end.
#include <atomic>

#include <vdkruntime/logging.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"

namespace tavo::render::context {

namespace {

// The two per-view renderer steps before the first replay and the device's step after the
// second are not built yet; each says so once.
void NotBuilt(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true))
    VDK_LOG_WARN(vdk::RegisterLogCategory("render"), "{}: not built yet", name);
}

}  // namespace

void FinishViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"FinishViewDrawing">();
  static std::atomic<bool> said{false};
  NotBuilt("FinishViewDrawing's per-view steps", said);
  core::DrawParamSlotsPass0();
}

void EndViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"EndViewDrawing">();
  core::DrawParamSlotsPass1();
  static std::atomic<bool> said{false};
  NotBuilt("EndViewDrawing's post-replay step", said);
}

}  // namespace tavo::render::context
