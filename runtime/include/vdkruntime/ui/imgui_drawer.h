// Dear ImGui on a window: one ImGui context per drawer, fed with the window's SDL events through
// ImGui's SDL2 platform backend and rendered with a GPU plugin's immediate drawer over the
// presented frame. Dialogs register with it and are drawn every painted frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <imgui.h>

#include "vdkruntime/ui/immediate_drawer.h"
#include "vdkruntime/ui/presenter.h"
#include "vdkruntime/ui/window_listener.h"

namespace vdk::ui {

class ImGuiDialog;
class Window;

// The runtime's own style values for its dialogs, next to ImGui's style.
struct SdkStyle {
  float overlay_background_alpha = 0.85f;
  ImVec4 accent_color{0.36f, 0.62f, 0.95f, 1.0f};
  ImVec4 warning_color{1.0f, 0.55f, 0.45f, 1.0f};
  ImVec4 error_color{1.0f, 0.35f, 0.35f, 1.0f};
  ImVec4 muted_color{0.6f, 0.6f, 0.6f, 1.0f};
};

class ImGuiDrawer final : public UIDrawer, public WindowInputListener {
 public:
  // Called once while the font atlas is built; when it adds no font ImGui's default is used.
  using FontCallback = std::function<void(ImFontAtlas* atlas)>;
  // Called once after the dark style was applied.
  using StyleCallback = std::function<void(ImGuiStyle& style, SdkStyle& sdk_style)>;

  // Listens to the window's input with the order value, and draws over its presenter with the
  // same order value once SetPresenter gives one.
  ImGuiDrawer(Window* window, uint32_t z_order, FontCallback font_callback = {},
              StyleCallback style_callback = {});
  ImGuiDrawer(const ImGuiDrawer&) = delete;
  ImGuiDrawer& operator=(const ImGuiDrawer&) = delete;
  ~ImGuiDrawer() override;

  Window* window() const { return window_; }
  ImGuiContext* context() const { return context_; }
  // The drawer's ImGui input-and-output record. UI thread.
  ImGuiIO& GetIO();
  // Whether ImGui wanted the mouse or keyboard in the last painted frame (false while no dialog
  // is open). Any thread: the input system's active callback reads these.
  bool WantCaptureMouse() const { return want_capture_mouse_.load(std::memory_order_acquire); }
  bool WantCaptureKeyboard() const {
    return want_capture_keyboard_.load(std::memory_order_acquire);
  }
  const SdkStyle& sdk_style() const { return sdk_style_; }

  void SetPresenter(Presenter* presenter);
  void SetImmediateDrawer(ImmediateDrawer* immediate_drawer);

  // Dialogs add and remove themselves (ImGuiDialog's constructor and destructor).
  void AddDialog(ImGuiDialog* dialog);
  void RemoveDialog(ImGuiDialog* dialog);
  bool HasDialogs() const { return !dialogs_.empty(); }
  // True while a dialog waits for the player to confirm something.
  bool HasPendingConfirmation() const;

  // One ImGui frame with every dialog (a presenter calls this while painting).
  void Draw(UIDrawContext& context) override;

  void OnKeyDown(KeyEvent& e) override;
  void OnKeyUp(KeyEvent& e) override;
  void OnKeyChar(KeyEvent& e) override;
  void OnMouseDown(MouseEvent& e) override;
  void OnMouseMove(MouseEvent& e) override;
  void OnMouseUp(MouseEvent& e) override;
  void OnMouseWheel(MouseEvent& e) override;

 private:
  void ForwardEvent(const SDL_Event* event);
  void ForwardMouseEvent(MouseEvent& e);
  bool EnsureFontTexture();
  void RenderDrawData(const ImDrawData& draw_data, UIDrawContext& context);
  void DestroyClosedDialogs();
  void PublishCaptureState(bool mouse, bool keyboard);

  Window* window_;
  uint32_t z_order_;
  ImGuiContext* context_ = nullptr;
  SdkStyle sdk_style_;
  Presenter* presenter_ = nullptr;
  ImmediateDrawer* immediate_drawer_ = nullptr;
  std::unique_ptr<ImmediateTexture> font_texture_;
  std::vector<ImGuiDialog*> dialogs_;
  std::atomic<bool> want_capture_mouse_{false};
  std::atomic<bool> want_capture_keyboard_{false};
};

}  // namespace vdk::ui
