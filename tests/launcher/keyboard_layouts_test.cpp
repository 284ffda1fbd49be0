#include "keyboard_layouts.h"

#include <gtest/gtest.h>

#include "app_state.h"
#include "mods.h"

namespace tavo::launcher {
namespace {

SettingsModel ModelWithLayouts() {
  SettingsModel model;
  model.keyLayouts = {{L"qwerty", L"QWERTY", L"first", {}},
                      {L"azerty", L"AZERTY", L"", {}},
                      {L"qwerty", L"QWERTY", L"second", {}}};
  return model;
}

TEST(FindKeyboardLayoutTest, GivesTheFirstLayoutWithExactlyThatId) {
  const SettingsModel model = ModelWithLayouts();
  const KeyLayoutEntry* found = FindKeyboardLayout(model, L"qwerty");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &model.keyLayouts[0]);
  EXPECT_EQ(FindKeyboardLayout(model, L"azerty"), &model.keyLayouts[1]);
  EXPECT_EQ(FindKeyboardLayout(model, L"QWERTY"), nullptr);
  EXPECT_EQ(FindKeyboardLayout(model, L"qwerty "), nullptr);
  EXPECT_EQ(FindKeyboardLayout(model, L""), nullptr);
  EXPECT_EQ(FindKeyboardLayout(SettingsModel(), L"qwerty"), nullptr);
}

TEST(FindKeyboardLayoutTest, LooksInTheAppsModel) {
  const SettingsModel saved = g_app_state.model;
  g_app_state.model = ModelWithLayouts();
  const KeyLayoutEntry* found = FindKeyboardLayout(L"azerty");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, L"AZERTY");
  g_app_state.model = saved;
}

}  // namespace
}  // namespace tavo::launcher
