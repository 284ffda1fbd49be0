// The system message box on the runtime's UI thread.
#include <vdkruntime/ui/system_message_box.h>

#include <utility>

#include <vdkruntime/input/input_system.h>
#include <vdkruntime/runtime.h>
#include <vdkruntime/ui/app_context.h>
#include <vdkruntime/ui/imgui_drawer.h>

namespace vdk::ui {

namespace {

// Stick travel that counts as a push left or right.
constexpr int16_t kStickThreshold = 16000;
// Button masks are 16 bits wide, so these two bits can share a 32-bit mask with them, and a stick
// push goes through the same edge detection as a button.
constexpr uint32_t kStickLeft = 1u << 16;  // bits above the pad's buttons
constexpr uint32_t kStickRight = 1u << 17;

}  // namespace

// A count of zero is raised to one because Apply divides by it, and a focus outside the range
// falls back to the first button. focus_ is computed from count_, so count_ must be declared
// before it.
MessageBoxNavigator::MessageBoxNavigator(uint32_t button_count, uint32_t focus_button)
    : count_(button_count == 0 ? 1 : button_count),
      focus_(focus_button < count_ ? focus_button : 0) {}

std::optional<uint32_t> MessageBoxNavigator::Apply(MessageBoxInput input) {
  switch (input) {
    // Adding count_ before subtracting keeps the unsigned value from wrapping below zero: from
    // button 0 of 3, (0 + 3 - 1) % 3 gives 2, the last one.
    case MessageBoxInput::kPrevious: focus_ = (focus_ + count_ - 1) % count_; break;
    case MessageBoxInput::kNext: focus_ = (focus_ + 1) % count_; break;
    case MessageBoxInput::kConfirm: return focus_;
    case MessageBoxInput::kNone: break;
  }
  return std::nullopt;
}

// Turns held states into presses by comparing each pad with its previous call. At most one input
// is returned: the lowest pad index wins, and on one pad A goes before left, and left before
// right. pressed_ gathers the new presses of the four pads for callers that look for other
// buttons.
MessageBoxInput PadEdges::Update(const std::array<std::optional<uint16_t>, 4>& buttons,
                                 const std::array<int16_t, 4>& stick_x) {
  MessageBoxInput input = MessageBoxInput::kNone;
  pressed_ = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // An absent pad reads as nothing held, so a button already down when the pad appears counts as
    // a press.
    uint32_t now = buttons[i].value_or(0);
    if (stick_x[i] <= -kStickThreshold) now |= kStickLeft;
    if (stick_x[i] >= kStickThreshold) now |= kStickRight;
    // Keeps only the bits that are new: with A held before and A plus left held now, only left
    // remains. The first call yields nothing, so a button held while the dialog opens can't answer
    // it.
    const uint32_t pressed = primed_ ? now & ~previous_[i] : 0;
    previous_[i] = now;
    pressed_ |= pressed;
    // Skips only the choice of input; the history above has to be updated for each pad, or a press
    // would be seen again on the next call.
    if (input != MessageBoxInput::kNone) continue;
    if (pressed & input::kA) input = MessageBoxInput::kConfirm;
    else if (pressed & (input::kDpadLeft | input::kDpadUp | kStickLeft)) input = MessageBoxInput::kPrevious;
    else if (pressed & (input::kDpadRight | input::kDpadDown | kStickRight)) input = MessageBoxInput::kNext;
  }
  primed_ = true;
  return input;
}

// Reads the four pads once. A pad without a state, or a missing input system, leaves its entry as
// PadReadings initialised it.
PadReadings ReadPads() {
  PadReadings readings;
  input::CurrentInputSystem current;
  if (input::InputSystem* system = current.get()) {
    for (uint32_t i = 0; i < 4; ++i) {
      input::GamepadState state;
      if (system->GetState(i, &state)) {
        readings.buttons[i] = state.buttons;
        readings.stick_x[i] = state.thumb_lx;
      }
    }
  }
  return readings;
}

// navigator_ is built from the member request_, since the parameter has been moved from by then.
// request_ must therefore be declared before navigator_.
SystemMessageBoxDialog::SystemMessageBoxDialog(ImGuiDrawer* drawer,
                                               system::MessageBoxRequest request,
                                               std::function<void(uint32_t)> answer)
    : ImGuiDialog(drawer),
      request_(std::move(request)),
      answer_(std::move(answer)),
      navigator_(static_cast<uint32_t>(request_.buttons.size()), request_.focus_button) {}

// Delivers at most one answer. answered_ is set before the callback runs, so a second call from
// inside it, or later from OnClose, does nothing.
void SystemMessageBoxDialog::Choose(uint32_t button) {
  if (answered_) return;
  answered_ = true;
  if (answer_) answer_(button);
  Close();
}

void SystemMessageBoxDialog::OnClose() {
  // Closed without a choice (the drawer went): the box still gets an answer.
  if (!answered_) Choose(navigator_.focus());
}

void SystemMessageBoxDialog::OnDraw(ImGuiIO& io) {
  if (answered_) return;
  const PadReadings pads = ReadPads();
  MessageBoxInput input = pads_.Update(pads.buttons, pads.stick_x);
  // The keyboard is consulted only when the pads gave no input, so one frame moves the focus by
  // one step at most.
  if (input == MessageBoxInput::kNone) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow))) input = MessageBoxInput::kPrevious;
    else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow))) input = MessageBoxInput::kNext;
    else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter))) {
      input = MessageBoxInput::kConfirm;
    }
  }
  // Leaves before a window is begun, so there is no End to make up for.
  if (std::optional<uint32_t> chosen = navigator_.Apply(input)) {
    Choose(*chosen);
    return;
  }

  // The game behind stays visible but dimmed.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::SetNextWindowBgAlpha(0.5f);
  // Begun before the box so that it lies behind it, and takes no input, so that clicks go to the
  // box.
  ImGui::Begin("##vdk_system_message_box_shade", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::End();

  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // The box is at least 320 wide and at most 80% of the display; its text wraps at 75% of the
  // display width.
  ImGui::SetNextWindowSizeConstraints(ImVec2(320, 0), ImVec2(io.DisplaySize.x * 0.8f, FLT_MAX));
  // An empty title becomes a space, and the suffix after ## gives the window its id without being
  // shown.
  const std::string title = (request_.title.empty() ? std::string(" ") : request_.title) +
                            "##vdk_system_message_box";
  if (ImGui::Begin(title.c_str(), nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::PushTextWrapPos(io.DisplaySize.x * 0.75f);
    ImGui::TextUnformatted(request_.text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Separator();
    for (uint32_t i = 0; i < request_.buttons.size(); ++i) {
      if (i != 0) ImGui::SameLine();
      const bool focused = i == navigator_.focus();
      // Marks the focused button with the pressed colour. focused is kept in a variable so that
      // push and pop follow the same decision.
      if (focused) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
      // The index in the hidden part of the label keeps ids apart when two buttons carry the same
      // text.
      const std::string label = request_.buttons[i] + "##vdk_box_button" + std::to_string(i);
      const bool clicked = ImGui::Button(label.c_str());
      if (focused) ImGui::PopStyleColor();
      if (clicked) {
        // Returning here skips the End below, so the window has to be ended first.
        ImGui::End();
        Choose(i);
        return;
      }
    }
  }
  ImGui::End();
}

SystemMessageBoxPresenter::SystemMessageBoxPresenter(Runtime* runtime) : runtime_(runtime) {}

// Queues the request under the lock and asks the UI thread to open it, so the caller need not be
// on that thread. The answer arrives through the callback, not as a result of this call. The
// queued call holds only a weak reference, so it neither keeps the presenter alive nor touches it
// once it is gone.
void SystemMessageBoxPresenter::Show(const system::MessageBoxRequest& request,
                                     std::function<void(uint32_t)> answer) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back({request, std::move(answer)});
  }
  WindowedAppContext* context = runtime_->ui_context();
  std::weak_ptr<SystemMessageBoxPresenter> self = weak_from_this();
  const bool queued = context != nullptr && context->CallInUIThread([self] {
    if (auto presenter = self.lock()) presenter->OpenNext();
  });
  if (!queued) {
    // No UI thread to show it on: answered as where no dialog can be shown.
    std::deque<Pending> all;
    {
      std::lock_guard lock(mutex_);
      // Takes over everything that waits, not just this request, and empties the queue under the
      // lock. The answers are then given with the lock released, so a callback may call Show
      // again.
      all.swap(waiting_);
    }
    for (Pending& pending : all) pending.answer(system::AutomaticAnswer(pending.request));
  }
}

void SystemMessageBoxPresenter::OpenNext() {
  Pending next;
  {
    std::lock_guard lock(mutex_);
    // One box is open at a time. Testing and setting open_ under the same lock means that two
    // calls can't both open one; a request that finds a box open stays queued until Closed.
    if (open_ || waiting_.empty()) return;
    next = std::move(waiting_.front());
    waiting_.pop_front();
    open_ = true;
  }
  ImGuiDrawer* drawer = runtime_->imgui_drawer();
  if (drawer == nullptr) {
    // With no drawer the request is answered automatically, and Closed then clears open_ and moves
    // on to the next one. Without that the queue would stall.
    next.answer(system::AutomaticAnswer(next.request));
    Closed();
    return;
  }
  std::weak_ptr<SystemMessageBoxPresenter> self = weak_from_this();
  // The drawer deletes the dialog once it closed itself.
  new SystemMessageBoxDialog(drawer, std::move(next.request),
                             [self, answer = std::move(next.answer)](uint32_t button) {
                               // The answer goes out before Closed, so the next box can't open
                               // ahead of it, and it is delivered even if the presenter no longer
                               // exists.
                               answer(button);
                               if (auto presenter = self.lock()) presenter->Closed();
                             });
}

void SystemMessageBoxPresenter::Closed() {
  {
    // The lock ends with this block because OpenNext, which may be called directly below, takes
    // mutex_ itself.
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  // Not from inside the drawer's frame (the answer comes from a dialog's draw): a later turn.
  WindowedAppContext* context = runtime_->ui_context();
  std::weak_ptr<SystemMessageBoxPresenter> self = weak_from_this();
  if (context == nullptr || !context->CallInUIThreadDeferred([self] {
        if (auto presenter = self.lock()) presenter->OpenNext();
      })) {
    // With nowhere to defer to, the next request is handled right here. Each round takes one
    // request off the queue, so the calls end when it is empty.
    OpenNext();
  }
}

}  // namespace vdk::ui
