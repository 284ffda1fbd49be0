// Base of the dialogs an ImGui drawer draws. A dialog registers with its drawer on construction
// and is drawn every frame until it is destroyed or closes itself.
//
// Close() ends a dialog from inside: after the current frame the drawer calls OnClose and deletes
// the dialog, so a dialog that may call Close must be made with new and not be owned elsewhere.
// A dialog that its owner destroys (the overlays) simply never calls Close.
#pragma once

#include <imgui.h>

namespace vdk::ui {

class ImGuiDrawer;

class ImGuiDialog {
 public:
  explicit ImGuiDialog(ImGuiDrawer* drawer);
  ImGuiDialog(const ImGuiDialog&) = delete;
  ImGuiDialog& operator=(const ImGuiDialog&) = delete;
  virtual ~ImGuiDialog();

  // True while the dialog waits for the player to confirm something (the drawer reports it).
  virtual bool HasPendingConfirmation() const { return false; }
  // Once, before the first OnDraw.
  virtual void OnShow() {}
  // Once, when the dialog closed itself, right before the drawer deletes it.
  virtual void OnClose() {}
  // Every frame while the dialog is open, on the UI thread, inside the drawer's ImGui frame.
  virtual void OnDraw(ImGuiIO& io) = 0;

  ImGuiDrawer* imgui_drawer() const { return drawer_; }
  void Close() { close_pending_ = true; }
  bool has_close_pending() const { return close_pending_; }

 private:
  friend class ImGuiDrawer;
  void DrawFrame(ImGuiIO& io);
  void DetachFromDrawer() { drawer_ = nullptr; }

  ImGuiDrawer* drawer_;
  bool shown_ = false;
  bool close_pending_ = false;
};

}  // namespace vdk::ui
