// Records that refer to earlier settings, keyboard layouts and keyboard actions by id: which
// entries sharing an id they reach, and streams of many such records.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_doubles.h"
#include "settings_stream.h"
#include "text_ops.h"

namespace tavo::launcher {
namespace {

using test::FixtureBytes;
using Defaults = std::map<std::wstring, TextPair>;

// The expectations below are written for records that reach four entries of an id.
static_assert(kMaxEntriesReachedPerId == 4);

// The complete stream of valid.txt with `records` added before its END line.
std::string CompleteStreamWith(const std::string& records) {
  // The search runs from the back so that the closing line is found even if the same characters
  // occur earlier. The new records come after those of valid.txt, so they can refer to its
  // entries, and its entries keep the lowest indexes.
  std::string stream = FixtureBytes(L"streams\\valid.txt");
  const size_t end = stream.rfind("END\n");
  EXPECT_NE(end, std::string::npos);
  stream.insert(end, records);
  return stream;
}

std::string Repeated(const std::string& line, size_t count) {
  std::string lines;
  for (size_t i = 0; i < count; ++i)
    lines += line;
  return lines;
}

// Takes the stream text itself, not a fixture name, and the exit code is always 0. The unnamed
// namespace keeps it apart from the type of the same name in settings_model_test.cpp.
struct StreamRead {
  bool ok = false;
  SettingsModel model;
  UiTextMap text_map;
  std::wstring language;
  std::wstring error;

  explicit StreamRead(const std::string& stream) {
    ok = ReadSettingsStream(stream, 0, model, text_map, language, error);
  }
};

// valid.txt's own entries come first in each list.
constexpr size_t kValidSettings = 3;
constexpr size_t kValidLayouts = 2;
constexpr size_t kValidInputs = 2;

TEST(SettingsStreamIdsTest, RecordsReachTheFirstFourEntriesSharingAnId) {
  // The position of each record matters, since it reaches entries that come before it. Value a
  // arrives when two settings exist; b and c arrive when there are six.
  const StreamRead read(CompleteStreamWith(
      Repeated("SETTING\tdup\n", 2) + "VALUE\tdup\ta\tA\n" + Repeated("SETTING\tdup\n", 4) +
      "VALUE\tdup\tb\tB\nVALUE\tdup\tc\tC\nREQUIRES\tdup\tfullscreen\t1\nSLIDER\tdup\n" +
      Repeated("KEYLAYOUT\tdup\n", 6) + "KEYDEFAULT\tdup\tjump\tSpace\tEnter\n" +
      Repeated("KEYINPUT\tdup\n", 6) + "KEYBIND\tdup\tShift\tCtrl\n"));
  ASSERT_TRUE(read.ok) << test::ToUtf8(read.error);
  const SettingsModel& m = read.model;
  ASSERT_EQ(m.settings.size(), kValidSettings + 6);
  ASSERT_EQ(m.keyLayouts.size(), kValidLayouts + 6);
  ASSERT_EQ(m.keyInputs.size(), kValidInputs + 6);

  const std::vector<TextPair> abc = {{L"a", L"A"}, {L"b", L"B"}, {L"c", L"C"}};
  const std::vector<TextPair> bc = {{L"b", L"B"}, {L"c", L"C"}};
  // Settings 0 and 1 were there for all three values. Settings 2 and 3 came after a, so they get b
  // and c. Settings 4 and 5 are past the limit of four and get nothing.
  const std::vector<std::vector<TextPair>> choices = {abc, abc, bc, bc, {}, {}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const bool reached = i < 4;
    const SettingEntry& s = m.settings[kValidSettings + i];
    EXPECT_EQ(s.key, L"dup");
    EXPECT_EQ(s.choices, choices[i]);
    EXPECT_EQ(s.requiresKey, reached ? L"fullscreen" : L"");
    EXPECT_EQ(s.requiresValue, reached ? L"1" : L"");
    EXPECT_EQ(s.isSlider, reached);
    const Defaults defaults = {{L"jump", {L"Space", L"Enter"}}};
    EXPECT_EQ(m.keyLayouts[kValidLayouts + i].defaults,
              reached ? defaults : Defaults());
    EXPECT_EQ(m.keyInputs[kValidInputs + i].binding,
              reached ? (TextPair{L"Shift", L"Ctrl"}) : TextPair{});
  }
  // The entries of valid.txt keep what their own records gave them.
  EXPECT_EQ(m.settings[1].choices, (std::vector<TextPair>{{L"low", L"Low"}, {L"high", L"High"}}));
  EXPECT_EQ(m.keyInputs[1].binding, (TextPair{L"Mouse1", L"Ctrl"}));
}

// 50 keys, each on ten SETTING lines and then on twenty VALUE lines, the keys taking turns.
TEST(SettingsStreamIdsTest, EveryKeyOfManyRepeatedOnesReachesItsFirstFourSettings) {
  constexpr size_t kKeys = 50;
  std::string records;
  // Rounds are the outer loop, so the settings of one key lie 50 apart and the limit has to be
  // counted for each key, not over neighbouring entries.
  for (size_t round = 0; round < 10; ++round) {
    for (size_t key = 0; key < kKeys; ++key)
      records += "SETTING\tk" + std::to_string(key) + "\n";
  }
  for (size_t value = 0; value < 20; ++value) {
    for (size_t key = 0; key < kKeys; ++key)
      records += "VALUE\tk" + std::to_string(key) + "\tv" + std::to_string(value) + "\n";
  }
  const StreamRead read(CompleteStreamWith(records));
  ASSERT_TRUE(read.ok) << test::ToUtf8(read.error);
  const std::vector<SettingEntry>& settings = read.model.settings;
  ASSERT_EQ(settings.size(), kValidSettings + 10 * kKeys);
  std::vector<TextPair> twenty;
  // The VALUE lines carry no label field, so the second text of each choice is empty.
  for (size_t value = 0; value < 20; ++value)
    twenty.push_back({L"v" + std::to_wstring(value), L""});
  size_t choices = 0;
  for (size_t i = kValidSettings; i < settings.size(); ++i) {
    // Undoes the nesting above: the added setting at offset 120 has round 120 / 50 = 2 and key 120
    // % 50 = 20, so it is k20 and within its first four.
    const size_t round = (i - kValidSettings) / kKeys;
    EXPECT_EQ(settings[i].key, L"k" + std::to_wstring((i - kValidSettings) % kKeys));
    EXPECT_EQ(settings[i].choices, round < 4 ? twenty : std::vector<TextPair>{}) << i;
    choices += settings[i].choices.size();
  }
  // Four settings for each of 50 keys with 20 choices each make 4,000, against 10,000 if all ten
  // were reached.
  EXPECT_EQ(choices, 4 * kKeys * 20);
}

// 200,000 entries with distinct ids, each named by one later record; and 200,000 VALUE records
// for one key held by 1,000 settings.
TEST(SettingsStreamIdsTest, ReadsLargeStreamsOfRecordsByIdInFull) {
  constexpr size_t kMany = 200000;
  // Entries come first and the records naming them later, so each lookup faces all 200,000 ids.
  // Scanning the list for each record would take about 20 billion comparisons per kind; the test
  // sets no time limit, but would become extremely slow.
  std::string records;
  for (const char* entry : {"SETTING", "KEYLAYOUT", "KEYINPUT"}) {
    for (size_t i = 0; i < kMany; ++i)
      records += std::string(entry) + "\tid" + std::to_string(i) + "\n";
  }
  for (size_t i = 0; i < kMany; ++i) {
    const std::string id = std::to_string(i);
    records += "VALUE\tid" + id + "\tv" + id + "\nKEYDEFAULT\tid" + id + "\tjump\tk" + id +
               "\nKEYBIND\tid" + id + "\tb" + id + "\n";
  }
  const StreamRead distinct(CompleteStreamWith(records));
  ASSERT_TRUE(distinct.ok) << test::ToUtf8(distinct.error);
  const SettingsModel& m = distinct.model;
  ASSERT_EQ(m.settings.size(), kValidSettings + kMany);
  ASSERT_EQ(m.keyLayouts.size(), kValidLayouts + kMany);
  ASSERT_EQ(m.keyInputs.size(), kValidInputs + kMany);
  // Differences are counted, each adding 1, so that a broken reader gives one failure and not up
  // to 600,000 messages.
  size_t mismatches = 0;
  for (size_t i = 0; i < kMany; ++i) {
    const std::wstring id = std::to_wstring(i);
    mismatches += m.settings[kValidSettings + i].choices != std::vector<TextPair>{{L"v" + id, L""}};
    const Defaults defaults = {{L"jump", {L"k" + id, L""}}};
    mismatches += m.keyLayouts[kValidLayouts + i].defaults != defaults;
    mismatches += m.keyInputs[kValidInputs + i].binding != TextPair{L"b" + id, L""};
  }
  EXPECT_EQ(mismatches, 0u);

  // Without the limit, 200,000 values for 1,000 settings would store 200 million choices. With it
  // there are 800,000.
  records = Repeated("SETTING\tsame\n", 1000);
  for (size_t i = 0; i < kMany; ++i)
    records += "VALUE\tsame\tv" + std::to_string(i) + "\n";
  const StreamRead one_key(CompleteStreamWith(records));
  ASSERT_TRUE(one_key.ok) << test::ToUtf8(one_key.error);
  const std::vector<SettingEntry>& settings = one_key.model.settings;
  ASSERT_EQ(settings.size(), kValidSettings + 1000);
  for (size_t i = 0; i < 1000; ++i) {
    const std::vector<TextPair>& choices = settings[kValidSettings + i].choices;
    if (i >= 4) {
      ASSERT_TRUE(choices.empty()) << i;
      continue;
    }
    // Stops before front() and back(), which must not be called on an empty list.
    ASSERT_EQ(choices.size(), kMany) << i;
    EXPECT_EQ(choices.front().first, L"v0");
    // The last value proves that the limit counts settings reached and does not cap the number of
    // choices in one setting.
    EXPECT_EQ(choices.back().first, L"v199999");
  }
}

}  // namespace
}  // namespace tavo::launcher
