/*
 * Checks when a simple message box may appear and that its text reaches standard error when none
 * does. The decision depends on four environment variables, which the tests set through scoped
 * objects, so the environment of whoever runs them does not decide the result.
 */
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/ui/message_box.h>

#include "runtime/scoped_env.h"

namespace {

using tavo::test::ScopedEnv;
using vdk::ui::MessageBoxesAllowed;
using vdk::ui::ShowSimpleMessageBox;
using vdk::ui::SimpleMessageBoxType;

TEST(SimpleMessageBox, EchoesItsTextToStandardErrorAndShowsNoBoxUnderTheTestSwitch) {
  // A display is named so that the refusal comes from the test switch and not from a missing
  // display.
  ScopedEnv display("DISPLAY", ":99");
  ScopedEnv no_box("VDK_TEST_NO_MESSAGE_BOX", "1");
  ::testing::internal::CaptureStderr();
  const bool shown = ShowSimpleMessageBox(SimpleMessageBoxType::kError,
                                          "Failed to load GPU plugin 'x'. See log for details.");
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(shown);
  // The text comes out unchanged, with one newline added.
  EXPECT_EQ(error, "Failed to load GPU plugin 'x'. See log for details.\n");
}

// For the variables, nullopt means unset, which differs from set but empty. The label becomes part
// of the test's name, so it must be unique and hold only letters, digits and underscores.
struct PermissionCase {
  const char* label;
  std::optional<std::string_view> display;
  std::optional<std::string_view> wayland;
  std::optional<std::string_view> test_switch;
  std::optional<std::string_view> non_intrusive;
  bool allowed;
};

class MessageBoxPermission : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(MessageBoxPermission, NeedsADisplayAndNeitherSwitch) {
  const PermissionCase& c = GetParam();
  ScopedEnv display("DISPLAY", c.display);
  ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
  ScopedEnv test_switch("VDK_TEST_NO_MESSAGE_BOX", c.test_switch);
  ScopedEnv non_intrusive("TAVO_NONINTRUSIVE", c.non_intrusive);
  EXPECT_EQ(MessageBoxesAllowed(), c.allowed);
}

// Empty text counts differently by variable: an empty DISPLAY is no display, while
// TAVO_NONINTRUSIVE forbids boxes even when empty. Either kind of display is enough alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxPermission,
    ::testing::Values(
        PermissionCase{"x11_display", ":0", std::nullopt, std::nullopt, std::nullopt, true},
        PermissionCase{"wayland_display", std::nullopt, "wayland-0", std::nullopt, std::nullopt,
                       true},
        PermissionCase{"no_display", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        PermissionCase{"empty_display", "", std::nullopt, std::nullopt, std::nullopt, false},
        PermissionCase{"test_switch", ":0", std::nullopt, "1", std::nullopt, false},
        PermissionCase{"non_intrusive_any_value", ":0", std::nullopt, std::nullopt, "", false}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(SimpleMessageBox, WithoutADisplayOnlyEchoes) {
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  // The switch is cleared, so the missing display alone has to prevent the box.
  ScopedEnv no_box("VDK_TEST_NO_MESSAGE_BOX", std::nullopt);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ShowSimpleMessageBox(SimpleMessageBoxType::kWarning, "two\nlines"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "two\nlines\n");
}

}  // namespace
