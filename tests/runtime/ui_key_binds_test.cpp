#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/ui/key_binds.h>
#include <vdkruntime/ui/window.h>

#include "support/ui_test_support.h"

namespace {

using vdk::ui::ActiveBindForKey;
using vdk::ui::KeyEvent;
using vdk::ui::ProcessKeyEvent;
using vdk::ui::RegisterBind;
using vdk::ui::ScancodeFromKeyName;
using vdk::ui::UnregisterBind;

struct KeyNameCase {
  const char* name;
  std::optional<SDL_Scancode> scancode;
};

void PrintTo(const KeyNameCase& key, std::ostream* os) {
  *os << '"' << key.name << '"';
}

class KeyNames : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNames, MapToScancodes) {
  EXPECT_EQ(ScancodeFromKeyName(GetParam().name), GetParam().scancode) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyNames,
    ::testing::Values(KeyNameCase{"F3", SDL_SCANCODE_F3}, KeyNameCase{"F4", SDL_SCANCODE_F4},
                      KeyNameCase{"F7", SDL_SCANCODE_F7}, KeyNameCase{"f12", SDL_SCANCODE_F12},
                      KeyNameCase{"F13", SDL_SCANCODE_F13}, KeyNameCase{"F24", SDL_SCANCODE_F24},
                      KeyNameCase{"Backtick", SDL_SCANCODE_GRAVE},
                      KeyNameCase{"BACKTICK", SDL_SCANCODE_GRAVE}, KeyNameCase{"a", SDL_SCANCODE_A},
                      KeyNameCase{"Z", SDL_SCANCODE_Z}, KeyNameCase{"0", SDL_SCANCODE_0},
                      KeyNameCase{"1", SDL_SCANCODE_1}, KeyNameCase{"Numpad0", SDL_SCANCODE_KP_0},
                      KeyNameCase{"Numpad9", SDL_SCANCODE_KP_9},
                      KeyNameCase{"PageDown", SDL_SCANCODE_PAGEDOWN},
                      KeyNameCase{"F0", std::nullopt}, KeyNameCase{"F25", std::nullopt},
                      KeyNameCase{"F03", std::nullopt}, KeyNameCase{"", std::nullopt},
                      KeyNameCase{"Numpad10", std::nullopt}, KeyNameCase{"Grave", std::nullopt}),
    [](const ::testing::TestParamInfo<KeyNameCase>& param_info) {
      std::string name = std::to_string(param_info.index) + "_";
      for (const char c : std::string_view(param_info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

KeyEvent Press(SDL_Scancode scancode, bool repeat = false) {
  return KeyEvent(nullptr, scancode, SDL_GetKeyFromScancode(scancode), 0, repeat, nullptr);
}

// Binds are process-wide: each test removes the ones it made.
class KeyBinds : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"bind_settings", "bind_pc_settings", "bind_debug_overlay", "bind_x"}) {
      UnregisterBind(name);
    }
  }
  std::vector<std::string> ran_;
  std::function<void()> Record(const char* name) {
    return [this, name] { ran_.push_back(name); };
  }
};

TEST_F(KeyBinds, TheBindRegisteredLastOnAKeyWinsAndTheEarlierOneReturnsWhenItGoes) {
  ASSERT_TRUE(
      RegisterBind("bind_settings", "F4", "Toggle settings overlay", Record("bind_settings")));
  ASSERT_TRUE(RegisterBind("bind_pc_settings", "F4", "Open or close the PC Settings panel",
                           Record("bind_pc_settings")));
  EXPECT_EQ(ActiveBindForKey("F4"), "bind_pc_settings");

  KeyEvent press = Press(SDL_SCANCODE_F4);
  EXPECT_TRUE(ProcessKeyEvent(press));
  EXPECT_TRUE(press.is_handled());
  EXPECT_EQ(ran_, (std::vector<std::string>{"bind_pc_settings"}));  // exactly one bind ran

  ASSERT_TRUE(UnregisterBind("bind_pc_settings"));
  KeyEvent again = Press(SDL_SCANCODE_F4);
  ProcessKeyEvent(again);
  EXPECT_EQ(ran_, (std::vector<std::string>{"bind_pc_settings", "bind_settings"}));
}

TEST_F(KeyBinds, RegisteringANameAgainReplacesItAsTheNewest) {
  RegisterBind("bind_settings", "F4", "first", Record("first"));
  RegisterBind("bind_pc_settings", "F4", "pc", Record("pc"));
  RegisterBind("bind_settings", "F4", "second", Record("second"));
  EXPECT_EQ(ActiveBindForKey("F4"), "bind_settings");
  KeyEvent press = Press(SDL_SCANCODE_F4);
  ProcessKeyEvent(press);
  EXPECT_EQ(ran_, (std::vector<std::string>{"second"}));
  size_t settings_binds = 0;
  for (const auto& bind : vdk::ui::ListBinds()) {
    settings_binds += bind.name == "bind_settings";
  }
  EXPECT_EQ(settings_binds, 1u);
}

TEST_F(KeyBinds, RepeatsUnboundKeysAndBadRegistrationsRunNothing) {
  RegisterBind("bind_debug_overlay", "F3", "Toggle debug overlay", Record("debug"));
  KeyEvent repeat = Press(SDL_SCANCODE_F3, /*repeat=*/true);
  EXPECT_FALSE(ProcessKeyEvent(repeat));
  KeyEvent unbound = Press(SDL_SCANCODE_F9);
  EXPECT_FALSE(ProcessKeyEvent(unbound));
  EXPECT_FALSE(unbound.is_handled());
  EXPECT_FALSE(RegisterBind("bind_x", "NoSuchKey", "", Record("x")));
  EXPECT_FALSE(RegisterBind("", "F5", "", Record("x")));
  EXPECT_FALSE(RegisterBind("bind_x", "F5", "", nullptr));
  EXPECT_FALSE(UnregisterBind("bind_x"));
  EXPECT_TRUE(ran_.empty());
}

TEST_F(KeyBinds, AnActionMayUnregisterItself) {
  RegisterBind("bind_x", "F6", "", [this] {
    ran_.push_back("x");
    UnregisterBind("bind_x");
  });
  KeyEvent press = Press(SDL_SCANCODE_F6);
  EXPECT_TRUE(ProcessKeyEvent(press));
  KeyEvent second = Press(SDL_SCANCODE_F6);
  EXPECT_FALSE(ProcessKeyEvent(second));
  EXPECT_EQ(ran_, (std::vector<std::string>{"x"}));
}

// The application's input listener hands key-down events to ProcessKeyEvent.
class BindingListener : public vdk::ui::WindowInputListener {
 public:
  void OnKeyDown(KeyEvent& e) override { ProcessKeyEvent(e); }
};

class KeyBindsThroughAWindow : public tavo::test::SdlContextTest {
 protected:
  void TearDown() override { UnregisterBind("bind_debug_overlay"); }
};

TEST_F(KeyBindsThroughAWindow, AScriptedF3PressRunsItsBind) {
  auto window = vdk::ui::Window::Create(context_, "test", 320, 200);
  ASSERT_NE(window, nullptr);
  BindingListener listener;
  window->AddInputListener(&listener, 0);
  int toggles = 0;
  RegisterBind("bind_debug_overlay", "F3", "Toggle debug overlay", [&] { ++toggles; });
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_F3;
  event.key.state = SDL_PRESSED;
  window->HandleKeyEvent(event);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  window->HandleKeyEvent(event);
  EXPECT_EQ(toggles, 1);
}

}  // namespace
