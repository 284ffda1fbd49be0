// The steps that close a view's drawing: the deferred draws of its two groups replayed, group 0
// when the view's drawing is finished and the other group at its very end, after which the
// renderer shares its device again and opens the next recording period (each drawn view, the
// main view and every mirror or window view, has its own period).
#include "render/context/context_api.h"
#include "render/core/core_api.h"

namespace tavo::render::context {

void FinishViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"FinishViewDrawing">();
  core::DrawParamSlotsPass0();
}

void EndViewDrawing(vdk::GuestPtr<RenderView> /*view*/) {
  vdk::guest::Enter<"EndViewDrawing">();
  core::DrawParamSlotsPass1();
  core::PrepareDrawParamSlots();
}

}  // namespace tavo::render::context
