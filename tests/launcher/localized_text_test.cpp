/*
 * Checks how UI text is looked up in the process-wide g_ui_text_map and how {name} tokens in the
 * found text are filled in. The tests put translations straight into the map, call LocalizeText or
 * ExpandPlaceholders, and compare the returned text; a text without an entry comes back as it was
 * given. Because the map outlives a test, both fixtures empty it afterwards, and a new test that
 * fills it needs the same.
 */
#include "localized_text.h"

#include <gtest/gtest.h>

namespace tavo::launcher {
namespace {

// Each test starts from the process's state: English, no translations.
class LocalizedTextTest : public ::testing::Test {
 protected:
  void TearDown() override { g_ui_text_map.clear(); }
};

// TearDown does not reset g_ui_language, so the last check holds only while no earlier test in the
// process leaves another language set.
TEST_F(LocalizedTextTest, EmptyMapGivesTheEnglishText) {
  EXPECT_EQ(LocalizeText(L"Brisko HD is already running."), L"Brisko HD is already running.");
  EXPECT_EQ(g_ui_language, L"en");
}

// The lookup has to ask whether the key is present, not whether its value is empty: an empty
// translation hides the English text.
TEST_F(LocalizedTextTest, MappedTextIsShownEvenWhenEmpty) {
  g_ui_text_map[L"Off"] = L"Kapali";
  g_ui_text_map[L"Active"] = L"";
  EXPECT_EQ(LocalizeText(L"Off"), L"Kapali");
  EXPECT_EQ(LocalizeText(L"Active"), L"");
}

// Leading and trailing spaces and letter case belong to the key, so the entry for "off" serves
// neither "Off" nor "off ".
TEST_F(LocalizedTextTest, KeysAreExactCodeUnitText) {
  g_ui_text_map[L" Unsaved changes."] = L" Kaydedilmemis.";
  g_ui_text_map[L"off"] = L"lower";
  EXPECT_EQ(LocalizeText(L" Unsaved changes."), L" Kaydedilmemis.");
  EXPECT_EQ(LocalizeText(L"Unsaved changes."), L"Unsaved changes.");
  EXPECT_EQ(LocalizeText(L"Off"), L"Off");
  EXPECT_EQ(LocalizeText(L"off "), L"off ");
}

struct ExpandCase {
  const wchar_t* name;
  const wchar_t* template_text;
  const wchar_t* translation;  // nullptr: no translation
  std::vector<PlaceholderPair> pairs;
  const wchar_t* expected;
};

class ExpandPlaceholdersTest : public ::testing::TestWithParam<ExpandCase> {
 protected:
  void TearDown() override { g_ui_text_map.clear(); }
};

TEST_P(ExpandPlaceholdersTest, FillsTheLocalizedTemplate) {
  const ExpandCase& c = GetParam();
  // The key is the template with its tokens still in it, so the lookup has to come before the
  // filling.
  if (c.translation != nullptr) g_ui_text_map[c.template_text] = c.translation;
  EXPECT_EQ(ExpandPlaceholders(c.template_text, c.pairs), c.expected);
}

// Pairs apply in order to the whole text: {a} turns "{a}!" into "<{b}>!", then {b} gives "<B>!". A
// value is not searched again for its own token, which for {key} holding "{key}" would never end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandPlaceholdersTest,
    ::testing::Values(
        ExpandCase{L"Untranslated",
                   L"Unknown argument: {argument}",
                   nullptr,
                   {{L"argument", L"--x"}},
                   L"Unknown argument: --x"},
        ExpandCase{L"SamePlaceholderTwice",
                   L"{key} assigned to {action}. {old} now does what {key} did.",
                   nullptr,
                   {{L"key", L"F"}, {L"action", L"Jump"}, {L"old", L"G"}},
                   L"F assigned to Jump. G now does what F did."},
        ExpandCase{L"ValueHoldingItsOwnToken",
                   L"{key} and {key}",
                   nullptr,
                   {{L"key", L"{key}"}},
                   L"{key} and {key}"},
        ExpandCase{L"ValueHoldingALaterToken",
                   L"{a}!",
                   nullptr,
                   {{L"a", L"<{b}>"}, {L"b", L"B"}},
                   L"<B>!"},
        ExpandCase{
            L"PlaceholderWithoutPairStays", L"{mod} is now on.", nullptr, {}, L"{mod} is now on."},
        ExpandCase{L"TranslationMovesThePlaceholder",
                   L"{mod} was removed.",
                   L"Kaldirildi: {mod}",
                   {{L"mod", L"Big Mod"}},
                   L"Kaldirildi: Big Mod"},
        ExpandCase{L"TranslationDropsThePlaceholder",
                   L"{mod} is now off.",
                   L"Kapatildi.",
                   {{L"mod", L"Big Mod"}},
                   L"Kapatildi."},
        ExpandCase{L"EmptyValueRemovesEveryToken", L"[{x}{x}]", nullptr, {{L"x", L""}}, L"[]"}),
    [](const ::testing::TestParamInfo<ExpandCase>& case_info) {
      std::string name;
      // The narrowing keeps ASCII only, which is enough because GoogleTest takes letters, digits
      // and underscores in these names.
      for (const wchar_t* p = case_info.param.name; *p != 0; ++p)
        name.push_back(static_cast<char>(*p));
      return name;
    });

}  // namespace
}  // namespace tavo::launcher
