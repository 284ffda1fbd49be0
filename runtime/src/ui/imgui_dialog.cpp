/*
 * Lists a dialog with its drawer on construction and unlists it on destruction, and calls OnShow
 * once, before the first OnDraw.
 */
#include "vdkruntime/ui/imgui_dialog.h"

#include "vdkruntime/ui/imgui_drawer.h"

namespace vdk::ui {

ImGuiDialog::ImGuiDialog(ImGuiDrawer* drawer) : drawer_(drawer) {
  if (drawer_ != nullptr) {
    drawer_->AddDialog(this);
  }
}

ImGuiDialog::~ImGuiDialog() {
  if (drawer_ != nullptr) {
    drawer_->RemoveDialog(this);
  }
}

void ImGuiDialog::DrawFrame(ImGuiIO& io) {
  if (!shown_) {
    shown_ = true;
    OnShow();
  }
  OnDraw(io);
}

}  // namespace vdk::ui
