#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/ui/window.h>

#include "support/ui_test_support.h"

namespace {

using tavo::test::SdlContextTest;
using vdk::ui::KeyEvent;
using vdk::ui::UIEvent;
using vdk::ui::Window;
using vdk::ui::WindowState;

class RecordingListener : public vdk::ui::WindowListener {
 public:
  explicit RecordingListener(std::vector<std::string>& log, bool allow_close = true)
      : log_(log), allow_close_(allow_close) {}
  void OnOpened(UIEvent&) override { log_.push_back("opened"); }
  void OnClosing(UIEvent&) override { log_.push_back("closing"); }
  bool OnCloseRequested(UIEvent&) override {
    log_.push_back("close requested");
    return allow_close_;
  }
  void OnClosed(UIEvent&) override { log_.push_back("closed"); }

 private:
  std::vector<std::string>& log_;
  bool allow_close_;
};

class RecordingInput : public vdk::ui::WindowInputListener {
 public:
  RecordingInput(std::string name, std::vector<std::string>& log, bool handle = false)
      : name_(std::move(name)), log_(log), handle_(handle) {}
  void OnKeyDown(KeyEvent& e) override {
    log_.push_back(name_ + " down " + SDL_GetScancodeName(e.scancode()) + " " +
                   SDL_GetKeyName(e.key_code()));
    e.set_handled(handle_);
  }
  void OnKeyUp(KeyEvent& e) override {
    log_.push_back(name_ + " up " + SDL_GetScancodeName(e.scancode()));
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  bool handle_;
};

SDL_Event KeyboardEvent(uint32_t type, SDL_Scancode scancode) {
  SDL_Event event{};  // as a scripted key event is built: only type, scancode and state
  event.type = type;
  event.key.keysym.scancode = scancode;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

using WindowTest = SdlContextTest;

TEST_F(WindowTest, MessageLoopRunsWithAWindowCreatedAndDestroyed) {
  std::vector<std::string> log;
  RecordingListener listener(log);
  std::unique_ptr<Window> window = Window::Create(context_, "test", 320, 200);
  ASSERT_NE(window, nullptr);
  window->AddListener(&listener);
  EXPECT_EQ(window->state(), WindowState::kCreated);
  EXPECT_FALSE(window->HasValidSize());
  EXPECT_EQ(window->GetActualPhysicalWidth(), 0u);
  ASSERT_TRUE(window->Open());
  EXPECT_FALSE(window->Open());
  EXPECT_TRUE(window->IsOpen());
  EXPECT_TRUE(window->HasValidSize());
  EXPECT_GT(window->GetActualPhysicalWidth(), 0u);
  context_.CallInUIThreadDeferred([&] {
    window.reset();  // destroyed inside the loop, while SDL may still hold its events
    context_.CallInUIThreadDeferred([this] { context_.QuitFromUIThread(); });
  });
  EXPECT_EQ(context_.RunMainMessageLoop(), 0);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"opened"}));
}

TEST_F(WindowTest, CloseRequestIsRefusedByAnyListenerAndOtherwiseCloses) {
  std::vector<std::string> log;
  RecordingListener refuse(log, false);
  RecordingListener accept(log, true);
  auto window = Window::Create(context_, "test", 320, 200);
  ASSERT_NE(window, nullptr);
  window->AddListener(&refuse);
  window->Open();
  log.clear();
  window->RequestClose();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"close requested"}));

  window->RemoveListener(&refuse);
  window->AddListener(&accept);
  log.clear();
  window->RequestClose();
  EXPECT_EQ(window->state(), WindowState::kClosed);
  EXPECT_EQ(log, (std::vector<std::string>{"close requested", "closing", "closed"}));
  window->RequestClose();  // closed windows ignore further requests
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(WindowTest, KeyEventsReachInputListenersInDescendingOrderUntilHandled) {
  std::vector<std::string> log;
  RecordingInput app("app", log);
  RecordingInput overlay("overlay", log);
  RecordingInput top("top", log, /*handle=*/true);
  auto window = Window::Create(context_, "test", 320, 200);
  ASSERT_NE(window, nullptr);
  window->AddInputListener(&app, 0);
  window->AddInputListener(&overlay, 64);

  // A scancode-only event gets its key code from the layout.
  window->HandleKeyEvent(KeyboardEvent(SDL_KEYDOWN, SDL_SCANCODE_F3));
  window->HandleKeyEvent(KeyboardEvent(SDL_KEYUP, SDL_SCANCODE_F3));
  EXPECT_EQ(log, (std::vector<std::string>{"overlay down F3 F3", "app down F3 F3", "overlay up F3",
                                           "app up F3"}));

  log.clear();
  window->AddInputListener(&top, 100);
  window->HandleKeyEvent(KeyboardEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
  EXPECT_EQ(log, (std::vector<std::string>{"top down A A"}));

  log.clear();
  window->RemoveInputListener(&top);
  window->RemoveInputListener(&overlay);
  window->HandleKeyEvent(KeyboardEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
  EXPECT_EQ(log, (std::vector<std::string>{"app down A A"}));
}

TEST_F(WindowTest, TitleAndDpiFallback) {
  auto window = Window::Create(context_, "first", 320, 200);
  ASSERT_NE(window, nullptr);
  window->SetTitle("second");
  EXPECT_EQ(window->title(), "second");
  EXPECT_STREQ(SDL_GetWindowTitle(window->sdl_window()), "second");
  EXPECT_EQ(window->GetDefaultDpi(), 96u);
}

TEST(WindowWithoutSdl, CreateOnAnUninitialisedContextGivesNothing) {
  vdk::ui::SDLWindowedAppContext context;
  EXPECT_EQ(Window::Create(context, "test", 320, 200), nullptr);
}

}  // namespace
