// The system software's message box as a modal dialog of the runtime's UI over the game: its
// title, text and buttons, the focus moved with the pad's d-pad or left stick or the keyboard's
// arrows, chosen with A, Enter or a click. One box is shown at a time; the others wait their
// turn.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/ui/imgui_dialog.h>

namespace vdk {
class Runtime;
}

namespace vdk::ui {

// What the player did this frame.
enum class MessageBoxInput : uint8_t { kNone, kPrevious, kNext, kConfirm };

// The focus of a box's buttons: moves wrap around; a confirmation chooses the focused button.
class MessageBoxNavigator {
 public:
  MessageBoxNavigator(uint32_t button_count, uint32_t focus_button);
  uint32_t focus() const { return focus_; }
  // The chosen button, on a confirmation.
  std::optional<uint32_t> Apply(MessageBoxInput input);

 private:
  uint32_t count_;
  uint32_t focus_;
};

// Pad buttons pressed since the last frame (a button held when the box opened counts only once
// released and pressed again).
class PadEdges {
 public:
  // The input from the pads' buttons and left sticks this frame.
  MessageBoxInput Update(const std::array<std::optional<uint16_t>, 4>& buttons,
                         const std::array<int16_t, 4>& stick_x);
  // The buttons of any pad pressed at the last update.
  uint32_t pressed() const { return pressed_; }

 private:
  bool primed_ = false;
  std::array<uint32_t, 4> previous_{};
  uint32_t pressed_ = 0;
};

// The buttons of the four pads (none for a pad not connected), and their left sticks' travel.
struct PadReadings {
  std::array<std::optional<uint16_t>, 4> buttons{};
  std::array<int16_t, 4> stick_x{};
};
PadReadings ReadPads();

class SystemMessageBoxDialog final : public ImGuiDialog {
 public:
  SystemMessageBoxDialog(ImGuiDrawer* drawer, system::MessageBoxRequest request,
                         std::function<void(uint32_t)> answer);
  void OnDraw(ImGuiIO& io) override;
  void OnClose() override;
  bool HasPendingConfirmation() const override { return true; }

 private:
  void Choose(uint32_t button);

  system::MessageBoxRequest request_;
  std::function<void(uint32_t)> answer_;
  MessageBoxNavigator navigator_;
  PadEdges pads_;
  bool answered_ = false;
};

// Shows the boxes on the runtime's UI thread while the runtime has an ImGui drawer; without one
// (the window went) a box is answered with its automatic answer.
class SystemMessageBoxPresenter final
    : public system::MessageBoxPresenter,
      public std::enable_shared_from_this<SystemMessageBoxPresenter> {
 public:
  explicit SystemMessageBoxPresenter(Runtime* runtime);
  void Show(const system::MessageBoxRequest& request,
            std::function<void(uint32_t)> answer) override;

 private:
  struct Pending {
    system::MessageBoxRequest request;
    std::function<void(uint32_t)> answer;
  };
  // UI thread: opens the next waiting box when none is open.
  void OpenNext();
  void Closed();

  Runtime* runtime_;
  std::mutex mutex_;
  std::deque<Pending> waiting_;
  bool open_ = false;
};

}  // namespace vdk::ui
