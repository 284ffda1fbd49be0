/*
 * Runs one ImGui context for a window: SDL events come in through the listener methods, dialogs
 * draw between NewFrame and Render, and the resulting geometry goes to the immediate drawer.
 * Nothing is drawn until a window, an immediate drawer and at least one dialog are present.
 * Drawing and event handling share the dialog list and ImGui's capture flags without a lock; a
 * separate copy of the flags is published with release stores. Dialogs that ask to close are
 * deleted at the end of a frame, never while they draw.
 */
#include "vdkruntime/ui/imgui_drawer.h"

#include <algorithm>
#include <cstddef>

#include <backends/imgui_impl_sdl.h>
#include <imgui_internal.h>

#include "ui_log.h"
#include "vdkruntime/ui/imgui_dialog.h"
#include "vdkruntime/ui/window.h"

namespace vdk::ui {
namespace {

// ImGui's vertices go to the immediate drawer as they are.
static_assert(sizeof(ImDrawVert) == sizeof(ImmediateVertex));
// RenderDrawData reinterprets the vertex buffer instead of converting it, so equal sizes are not
// enough: each field must sit at the same offset too.
static_assert(offsetof(ImDrawVert, pos) == offsetof(ImmediateVertex, x));
static_assert(offsetof(ImDrawVert, uv) == offsetof(ImmediateVertex, u));
static_assert(offsetof(ImDrawVert, col) == offsetof(ImmediateVertex, color));
static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t));

// Makes the drawer's ImGui context current for a scope and restores the previous one.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  // A copy would restore the previous context a second time, possibly after another scope has set
  // its own.
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

}  // namespace

ImGuiDrawer::ImGuiDrawer(Window* window, uint32_t z_order, FontCallback font_callback,
                         StyleCallback style_callback)
    : window_(window), z_order_(z_order) {
  IMGUI_CHECKVERSION();
  // The context stays current on the UI thread, so that ImGui calls between frames work too.
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the working folder
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  // Runs after StyleColorsDark, so the callback only has to change what differs from the dark
  // theme.
  if (style_callback) {
    style_callback(ImGui::GetStyle(), sdk_style_);
  }
  if (font_callback) {
    font_callback(io.Fonts);
  }
  // The default font is a fallback: one font added by the callback is enough to keep it out.
  if (io.Fonts->Fonts.empty()) {
    io.Fonts->AddFontDefault();
  }
  // Without a window neither the SDL backend nor the input listener is set up; the destructor
  // repeats this test so that it undoes only what was done.
  if (window_ != nullptr) {
    ImGui_ImplSDL2_InitForSDLRenderer(window_->sdl_window());
    window_->AddInputListener(this, z_order_);
  }
}

ImGuiDrawer::~ImGuiDrawer() {
  // Dialogs still listed are detached but not deleted here.
  for (ImGuiDialog* dialog : dialogs_) {
    dialog->DetachFromDrawer();
  }
  dialogs_.clear();
  SetPresenter(nullptr);
  font_texture_.reset();
  if (window_ != nullptr) {
    window_->RemoveInputListener(this);
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // The SDL backend shuts down against the current context, so this one has to be current for the
  // call, whichever was current before.
  ImGui::SetCurrentContext(context_);
  if (window_ != nullptr) {
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::SetCurrentContext(previous);
  ImGui::DestroyContext(context_);  // leaves no context current when it was the current one
}

ImGuiIO& ImGuiDrawer::GetIO() {
  // Reads the context directly, so it gives this drawer's IO even while another context is
  // current.
  return context_->IO;
}

void ImGuiDrawer::PublishCaptureState(bool mouse, bool keyboard) {
  // The two flags are stored one after the other; a reader on another thread may briefly see the
  // new mouse value with the old keyboard value.
  want_capture_mouse_.store(mouse, std::memory_order_release);
  want_capture_keyboard_.store(keyboard, std::memory_order_release);
}

void ImGuiDrawer::SetPresenter(Presenter* presenter) {
  // Setting the same presenter again must not add this drawer to it twice. Passing null just takes
  // the drawer off its presenter, which is how the destructor uses it.
  if (presenter == presenter_) {
    return;
  }
  if (presenter_ != nullptr) {
    presenter_->RemoveUIDrawer(this);
  }
  presenter_ = presenter;
  if (presenter_ != nullptr) {
    presenter_->AddUIDrawer(this, z_order_);
  }
}

void ImGuiDrawer::SetImmediateDrawer(ImmediateDrawer* immediate_drawer) {
  if (immediate_drawer == immediate_drawer_) {
    return;
  }
  // The font texture belongs to the previous drawer's device.
  {
    ContextScope scope(context_);
    // The atlas holds a raw pointer to the texture, so it is cleared before the texture is
    // released. The next Draw uploads the font through the new drawer.
    ImGui::GetIO().Fonts->SetTexID(nullptr);
  }
  font_texture_.reset();
  immediate_drawer_ = immediate_drawer;
}

void ImGuiDrawer::AddDialog(ImGuiDialog* dialog) {
  if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end()) {
    dialogs_.push_back(dialog);
  }
}

void ImGuiDrawer::RemoveDialog(ImGuiDialog* dialog) {
  std::erase(dialogs_, dialog);
}

bool ImGuiDrawer::HasPendingConfirmation() const {
  return std::any_of(dialogs_.begin(), dialogs_.end(),
                     [](const ImGuiDialog* d) { return d->HasPendingConfirmation(); });
}

// Needs this drawer's context to be current, as Draw arranges. When no texture can be created, the
// atlas gets a null id and the next frame tries again.
bool ImGuiDrawer::EnsureFontTexture() {
  if (font_texture_ != nullptr && font_texture_->IsValid()) {
    return true;
  }
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  font_texture_ = immediate_drawer_->CreateTexture(static_cast<uint32_t>(width),
                                                   static_cast<uint32_t>(height), pixels);
  io.Fonts->SetTexID(font_texture_.get());
  return font_texture_ != nullptr;
}

void ImGuiDrawer::Draw(UIDrawContext& context) {
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (immediate_drawer_ == nullptr || dialogs_.empty() || window_ == nullptr) {
    // No NewFrame runs on this path to refresh the flags. Left as they were, they would keep
    // claiming input for an overlay that is gone.
    io.WantCaptureMouse = false;
    io.WantCaptureKeyboard = false;
    PublishCaptureState(false, false);
    return;
  }
  EnsureFontTexture();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Iterates over a copy because drawing a dialog may add or remove entries in dialogs_. A dialog
  // added during the loop first draws in the next frame.
  const std::vector<ImGuiDialog*> dialogs = dialogs_;
  for (ImGuiDialog* dialog : dialogs) {
    // A dialog's drawing may destroy another dialog.
    if (std::find(dialogs_.begin(), dialogs_.end(), dialog) != dialogs_.end() &&
        !dialog->has_close_pending()) {
      dialog->DrawFrame(io);
    }
  }
  ImGui::Render();
  RenderDrawData(*ImGui::GetDrawData(), context);
  // Comes after the last DrawFrame, so a dialog can ask to close from its own drawing and still
  // return through its own code.
  DestroyClosedDialogs();
  // Dialogs may just have been destroyed: when the last one went, capture is dropped now instead
  // of one frame later.
  PublishCaptureState(io.WantCaptureMouse && !dialogs_.empty(),
                      io.WantCaptureKeyboard && !dialogs_.empty());
}

void ImGuiDrawer::RenderDrawData(const ImDrawData& draw_data, UIDrawContext& context) {
  if (draw_data.DisplaySize.x <= 0 || draw_data.DisplaySize.y <= 0) {
    return;
  }
  immediate_drawer_->Begin(context, draw_data.DisplaySize.x, draw_data.DisplaySize.y);
  const ImVec2 origin = draw_data.DisplayPos;
  for (int n = 0; n < draw_data.CmdListsCount; ++n) {
    const ImDrawList* list = draw_data.CmdLists[n];
    immediate_drawer_->BeginDrawBatch(
        std::span(reinterpret_cast<const ImmediateVertex*>(list->VtxBuffer.Data),
                  static_cast<size_t>(list->VtxBuffer.Size)),
        std::span(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size)));
    for (const ImDrawCmd& command : list->CmdBuffer) {
      // ImDrawCallback_ResetRenderState is a marker value, not a function, and must not be called.
      // Callback commands carry no geometry, so both kinds skip the draw.
      if (command.UserCallback != nullptr) {
        if (command.UserCallback != ImDrawCallback_ResetRenderState) {
          command.UserCallback(list, &command);
        }
        continue;
      }
      ImmediateDraw draw;
      draw.texture = static_cast<const ImmediateTexture*>(command.GetTexID());
      draw.index_offset = command.IdxOffset;
      draw.index_count = command.ElemCount;
      draw.vertex_offset = command.VtxOffset;
      draw.scissor = true;
      // Clip rectangles are moved by the display origin and cut to the display. With origin (0, 0)
      // and a 1280 x 720 display, a clip from (-5, 10) to (300, 900) becomes left 0, top 10, right
      // 300, bottom 720.
      draw.scissor_left = std::max(command.ClipRect.x - origin.x, 0.0f);
      draw.scissor_top = std::max(command.ClipRect.y - origin.y, 0.0f);
      draw.scissor_right = std::min(command.ClipRect.z - origin.x, draw_data.DisplaySize.x);
      draw.scissor_bottom = std::min(command.ClipRect.w - origin.y, draw_data.DisplaySize.y);
      // A clip wholly outside the display ends up with right <= left or bottom <= top and has
      // nothing to draw.
      if (draw.scissor_right <= draw.scissor_left || draw.scissor_bottom <= draw.scissor_top) {
        continue;
      }
      immediate_drawer_->Draw(draw);
    }
    immediate_drawer_->EndDrawBatch();
  }
  immediate_drawer_->End();
}

// Collects first and deletes afterwards, since RemoveDialog changes the list being searched.
// Dialogs are freed with delete, so one that closes itself must have been created with new.
// OnClose runs while the object is still whole, so overrides work.
void ImGuiDrawer::DestroyClosedDialogs() {
  std::vector<ImGuiDialog*> closed;
  for (ImGuiDialog* dialog : dialogs_) {
    if (dialog->has_close_pending()) {
      closed.push_back(dialog);
    }
  }
  for (ImGuiDialog* dialog : closed) {
    RemoveDialog(dialog);
    dialog->DetachFromDrawer();
    dialog->OnClose();
    delete dialog;
  }
}

void ImGuiDrawer::ForwardEvent(const SDL_Event* event) {
  if (event == nullptr || window_ == nullptr) {
    return;
  }
  ContextScope scope(context_);
  ImGui_ImplSDL2_ProcessEvent(event);
}

void ImGuiDrawer::ForwardMouseEvent(MouseEvent& e) {
  ForwardEvent(e.sdl_event());
  // WantCaptureMouse dates from the last frame drawn, so an event is judged against the windows as
  // they were then. The event reaches ImGui either way; the flag only decides whether it is marked
  // handled.
  if (!dialogs_.empty() && GetIO().WantCaptureMouse) {
    e.set_handled(true);
  }
}

// Keys go to ImGui but on to the other listeners as well, so that binds work with an overlay
// open; whether the game sees input is the input system's active callback's decision.
void ImGuiDrawer::OnKeyDown(KeyEvent& e) {
  ForwardEvent(e.sdl_event());
}
void ImGuiDrawer::OnKeyUp(KeyEvent& e) {
  ForwardEvent(e.sdl_event());
}
void ImGuiDrawer::OnKeyChar(KeyEvent& e) {
  ForwardEvent(e.sdl_event());
}
void ImGuiDrawer::OnMouseDown(MouseEvent& e) {
  ForwardMouseEvent(e);
}
void ImGuiDrawer::OnMouseMove(MouseEvent& e) {
  ForwardMouseEvent(e);
}
void ImGuiDrawer::OnMouseUp(MouseEvent& e) {
  ForwardMouseEvent(e);
}
void ImGuiDrawer::OnMouseWheel(MouseEvent& e) {
  ForwardMouseEvent(e);
}

}  // namespace vdk::ui
