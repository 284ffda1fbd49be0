// The steps that close a view's drawing: the deferred draws of its two groups replayed, group 0
// when the view's drawing is finished and the other group at its very end.
#include <vdkruntime/log_once.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"

namespace tavo::render::context {

// The two per-view renderer steps before the first replay and the device's step after the
// second are not built yet; each says so once.
void FinishViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"FinishViewDrawing">();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"),
                    "FinishViewDrawing's per-view steps: not built yet");
  core::DrawParamSlotsPass0();
}

void EndViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"EndViewDrawing">();
  core::DrawParamSlotsPass1();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"),
                    "EndViewDrawing's post-replay step: not built yet");
}

}  // namespace tavo::render::context
