// Hostile and edge inputs of the save path and the state it restores: a body whose last record
// fills the 4,096 bytes to the end, a record head running past the body's size, a load that must
// remove the saved variables the body does not hold, an element index equal to the count, a save
// whose buffer could not be had, the revisit words when the world changes, the save-message
// phase the menu gate reads, a load the full variables' pool cannot hold, and name deletions on
// a list that links back on itself.
//   Body: progress record 224 bytes, options 36 bytes, then records (name length, name, flags,
//   count, value) and the end marker 0. Variable: +0x10 flags, +0x11 count, +0x14 value.
//   Storage state 0x82B69000 (error bits +24); dialog state +0x150 (acknowledged +60, phase
//   +64). Page state 0x82B66000 (current slot +0, menu mode +12, stack depth +40, name entry
//   saved +160). Front-end mode 0x82875F48. Progress table 0x82BF7A00 (8 bytes an entry, score
//   at +4); current world 0x82836F60, last world 0x82836F68, total start 0x82876124, world start
//   0x82876128.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/game/pause/pause_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/menus/save_game_api.h"
#include "frontend/menus/script_variables_api.h"
#include "frontend/movie/movie_api.h"
#include "game/frontend_menus_variable_fixture.h"
#include "script/input/controls_api.h"
#include "script/queries/queries_api.h"
#include "sound/api/play_api.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kBody = 0x82F40000;
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kAcknowledged = kStorage + 0x150 + 60;
constexpr uint32_t kPhase = kStorage + 0x150 + 64;
constexpr uint32_t kPageState = 0x82B66000;
constexpr uint32_t kMenuMode = kPageState + 12;
constexpr uint32_t kStackDepth = kPageState + 40;
constexpr uint32_t kNameEntrySaved = kPageState + 160;
constexpr uint32_t kFrontEndMode = 0x82875F48;
constexpr uint32_t kTable = 0x82BF7A00;
constexpr uint32_t kCurrentWorld = 0x82836F60;
constexpr uint32_t kLastWorld = 0x82836F68;
constexpr uint32_t kTotalStartScore = 0x82876124;
constexpr uint32_t kWorldStartScore = 0x82876128;

class SaveHostileTest : public VariableFixture {
 protected:
  void SetUp() override {
    VariableFixture::SetUp();
    RegisterDouble(tavo::engine::game::kIsGamePaused, []() -> uint8_t { return 1; });
    RegisterDouble(tavo::engine::game::kPauseGame, [] {});
    RegisterDouble(tavo::engine::game::kResumeGame, [] {});
    RegisterDouble(tavo::script::input::kPollInput, [](uint32_t) {});
    RegisterDouble(tavo::sound::api::kPlaySoundEvent,
                   [](uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) {
                     return int32_t{1};
                   });
  }
  // Renames the last record of the two-letter name in the built body to another of two letters;
  // false when the body holds no such name.
  bool RenameInBody(uint32_t size, const char* name, const char* other) {
    uint32_t at = 0;
    for (uint32_t i = 0; i + 2 < size; ++i) {
      if (ReadString(kBody + i, 3) == name) at = kBody + i;
    }
    if (at == 0) return false;
    PlantString(at, other);
    return true;
  }
  uint32_t Build() {
    for (uint32_t i = 0; i < 4100; i += 4) PlantU32(kBody + i, 0xEEEEEEEE);
    return menus::BuildSaveBody(kBody);
  }
};

// Fourteen text records of 261 bytes and one of 182 fill the 3,836 bytes after the records
// exactly: the last one leaves no room for the end marker, so the list stops before it.
TEST_F(SaveHostileTest, ARecordThatLeavesNoRoomForTheEndMarkerIsNotWritten) {
  for (int i = 0; i < 15; ++i) {
    const std::string name(1, static_cast<char>('a' + i));
    Declare(name, 6, 1, true, true);
    Set(name, 0, Value(9, Text(3, std::string(i < 14 ? 254 : 175, 'x'))));
  }
  const uint32_t size = Build();
  EXPECT_EQ(size, 260u + 14 * 261 + 1);
  EXPECT_EQ(ReadU8(kBody + size - 1), 0);
  EXPECT_EQ(ReadU32(kBody + 4096), 0xEEEEEEEEu);
  EXPECT_TRUE(menus::CheckSaveBody(kBody, size));
}

// A record whose name ends at the body's last byte has no flags or count inside it: refused,
// whatever lies after the body.
TEST_F(SaveHostileTest, ARecordHeadPastTheBodyIsRefused) {
  Build();
  const std::vector<uint8_t> tail = {2, 'a', 0, /* past the body: */ 0x31, 0, 0};
  for (size_t i = 0; i < tail.size(); ++i) PlantU8(kBody + 260 + static_cast<uint32_t>(i), tail[i]);
  EXPECT_FALSE(menus::CheckSaveBody(kBody, 263));
  EXPECT_TRUE(menus::CheckSaveBody(kBody, 266));
}

// A load replaces exactly the saved variables: one the body does not hold is gone, kept and
// plain ones stay.
TEST_F(SaveHostileTest, ALoadRemovesSavedVariablesTheBodyDoesNotHold) {
  CountAppliedRecords();
  Declare("inbody", 3, 1, true, true);
  const uint32_t size = Build();
  Declare("later", 3, 1, true, true);
  Declare("kept", 3, 1, true, false);
  Declare("plain", 3, 1, false, false);
  ASSERT_EQ(menus::TakeSaveBody(kBody, size, Text(1, "slot")), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "plain", "inbody"}));
}

// Element index count is one past the array: the set changes nothing, in the storage or after it.
TEST_F(SaveHostileTest, AnIndexEqualToTheCountWritesNothing) {
  Declare("w", 3, 3, false, false);
  const uint32_t storage = ReadU32(Find("w") + 0x14);
  ASSERT_NE(storage, 0u);
  const std::vector<uint8_t> before = ReadBytes(storage, 16);
  Set("w", 3, Value(6, 0x12345678));
  EXPECT_EQ(ReadBytes(storage, 16), before);
}

// A save whose body buffer could not be had writes nothing through address 0 and saves nothing.
TEST_F(SaveHostileTest, ASaveWithoutABufferIsRefused) {
  RegisterDouble(tavo::engine::memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  int frees = 0;
  RegisterDouble(tavo::engine::memory::kEngineFree,
                 [&frees](vdk::GuestPtr<vdk::be_u32>, uint32_t) { ++frees; });
  PlantU32(kStorage + 16, 1);  // a device: the save would be written
  EXPECT_EQ(menus::kSaveGameToStorage(Text(1, "slot"), 0), 0);
  EXPECT_EQ(menus::kLoadGameFromStorage(Text(1, "slot")), 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(ReadU8(0x8287615C), 0);  // no save data present
}

// The revisit words when the current world is not the last one: the commit makes the current
// world the last one with its start scores; the restore puts back the start scores and returns
// to the last world.
TEST_F(SaveHostileTest, TheRevisitWordsFollowAWorldChange) {
  auto score = [this](uint32_t i) { return ReadU32(kTable + 8 * i + 4); };
  PlantU32(kTable + 8 * 2 + 4, 20);
  PlantU32(kTable + 8 * 4 + 4, 40);
  PlantU32(kCurrentWorld, 4);
  PlantU32(kLastWorld, 2);
  menus::kCommitRevisitScores();
  EXPECT_EQ(ReadU32(kLastWorld), 4u);
  EXPECT_EQ(ReadU32(kTotalStartScore), 60u);
  EXPECT_EQ(ReadU32(kWorldStartScore), 40u);
  PlantU32(kTable + 8 * 4 + 4, 70);  // world 4 played on
  PlantU32(kCurrentWorld, 4);
  PlantU32(kLastWorld, 2);
  menus::kRestoreRevisitScores();
  EXPECT_EQ(score(4), 40u);
  EXPECT_EQ(score(0), 60u);
  EXPECT_EQ(ReadU32(kCurrentWorld), 2u);
}

// The acknowledgement starts the message phase over; the menu gate leaves the name-entry page
// with the save kept after the first choice of the overwrite question (phase 2), without it after
// phase 1, and goes on with its other steps at phase 0.
TEST_F(SaveHostileTest, TheGateReadsTheMessagePhaseOfTheOverwriteQuestion) {
  PlantU8(kPhase, 2);
  menus::AcknowledgeSaveErrors(4);
  EXPECT_EQ(ReadU8(kPhase), 0);

  int movies = 0;
  RegisterDouble(tavo::frontend::movie::kStartQueuedMovie, [&movies] { ++movies; });
  struct Case {
    uint8_t phase;
    int movies;           // the after-save movie of a kept save on the pause menu's name entry
    uint32_t acknowledged;  // left after the gate
  };
  for (const Case c : {Case{2, 1, 0}, Case{1, 0, 0}, Case{0, 0, 0x200}}) {
    SCOPED_TRACE(int{c.phase});
    movies = 0;
    PlantU32(menus::kCurrentPageSlot.address(), 13);
    PlantU32(menus::kNameEntrySlot.address(), 13);
    PlantU32(kFrontEndMode, 1);
    PlantU32(kMenuMode, 0);
    PlantU32(kStackDepth, 0xFFFFFFFF);
    PlantU32(kNameEntrySaved, 0);
    PlantU32(kAcknowledged, 0x200);
    PlantU8(kPhase, c.phase);
    EXPECT_EQ(menus::UpdateMenuGate(), 1u);
    EXPECT_EQ(movies, c.movies);
    EXPECT_EQ(ReadU32(kAcknowledged), c.acknowledged);
  }
}

// A variable list whose links loop (a node naming itself, or a later node naming an earlier one)
// is cut where it loops: the clearing deletes each node once and leaves no link to a freed node.
TEST_F(SaveHostileTest, AClearingWalkEndsWhereTheListLoops) {
  Declare("a", 3, 1, true, true);
  PlantU32(Find("a"), Find("a"));  // a -> a
  menus::DeleteSavedVariables();
  EXPECT_EQ(ReadU32(kList), 0u);

  Declare("k", 3, 1, true, false);
  Declare("s", 3, 1, true, true);
  const uint32_t k = Find("k");
  PlantU32(Find("s"), k);  // k -> s -> k
  menus::DeleteSavedVariables();
  EXPECT_EQ(ReadU32(kList), k);
  EXPECT_EQ(ReadU32(k), 0u);
  Declare("n", 3, 1, true, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"k", "n"}));
}

// The pool full of kept variables: after the body's word p, its four 800-byte word arrays cannot
// all be held, even with the old saved 900-byte array freed. The load fails whole: the old array
// and the kept (unsaved) p the body's p replaced are back with their values, the progress record
// and the options are as before, nothing was applied, and a failed read is reported (error bit
// 0x1 at storage +24). The list is the same nodes in the same order (old first, p last).
TEST_F(SaveHostileTest, ALoadThePoolCannotHoldLeavesEverythingAsItWas) {
  CountAppliedRecords();
  Declare("p", 3, 1, true, true);
  for (const char* name : {"b0", "b1", "b2", "b3"}) Declare(name, 3, 200, true, true);
  PlantU32(kProgress, 0x11111111);
  const uint32_t size = Build();
  menus::DeleteSavedVariables();

  Declare("old", 3, 225, true, true);
  Set("old", 7, Value(6, 0x1234));
  // Kept 400-byte arrays, then single words, until the pool refuses one.
  int i = 0;
  std::vector<std::string> singles;
  for (const uint32_t count : {100u, 1u}) {
    for (; i < 4000; ++i) {
      const std::string name = "k" + std::to_string(i);
      Declare(name, 3, count, true, false);
      if (Find(name) == 0) break;
      if (count == 1) singles.push_back(name);
    }
    ++i;
  }
  // Room for one small variable: the kept p.
  ASSERT_GE(singles.size(), 2u);
  for (size_t k = singles.size() - 2; k < singles.size(); ++k)
    tavo::frontend::menus::kDeleteScriptVariableByName(Text(3, singles[k]));
  Declare("p", 3, 1, true, false);
  ASSERT_NE(Find("p"), 0u);
  Set("p", 0, Value(6, 0x77));
  const std::vector<std::string> before = Names();
  const uint32_t old_node = Find("old");
  const uint32_t p_node = Find("p");
  ASSERT_GT(before.size(), 2u);
  ASSERT_LT(before.size(), 1000u);
  ASSERT_EQ(Find("k0") != 0 && Find("old") != 0, true);
  PlantU32(kProgress, 0x22222222);
  PlantU32(kStorage + 24, 0);
  applied_ = 0;

  EXPECT_EQ(menus::TakeSaveBody(kBody, size, Text(1, "slot")), 0);

  // The same list in the same order, of the same nodes.
  EXPECT_EQ(Names(), before);
  const uint32_t old = Find("old");
  ASSERT_NE(old, 0u);
  EXPECT_EQ(old, old_node);
  EXPECT_EQ(Find("p"), p_node);
  EXPECT_EQ(ReadU8(old + 0x10), 0x33);  // word, kept, saved
  EXPECT_EQ(ReadU8(old + 0x11), 225);
  EXPECT_EQ(ReadU32(ReadU32(old + 0x14) + 4 * 7), 0x1234u);
  EXPECT_EQ(Find("b0"), 0u);
  const uint32_t p = Find("p");
  ASSERT_NE(p, 0u);
  EXPECT_EQ(ReadU8(p + 0x10), 0x13);  // word, kept
  EXPECT_EQ(ReadU32(p + 0x14), 0x77u);
  EXPECT_EQ(ReadU32(kProgress), 0x22222222u);
  EXPECT_EQ(applied_, 0);
  EXPECT_EQ(ReadU32(kStorage + 24) & 0x1u, 0x1u);
  // Every block the load took is back in the pool: the room of one single word is left, as
  // before the load, and no more.
  Declare(singles.back(), 3, 1, true, false);
  EXPECT_NE(Find(singles.back()), 0u);
  Declare(singles[singles.size() - 2], 3, 1, true, false);
  EXPECT_EQ(Find(singles[singles.size() - 2]), 0u);
}

// One body of four 800-byte arrays, loaded 100 times over the variables it replaces: each load
// frees the old ones it set aside, so the 131,072-byte pool never fills and every load is taken.
TEST_F(SaveHostileTest, LoadsOverTheirOwnVariablesGiveBackTheOldBlocks) {
  CountAppliedRecords();
  for (const char* name : {"b0", "b1", "b2", "b3"}) Declare(name, 3, 200, true, true);
  Declare("k", 3, 1, true, false);
  const uint32_t size = Build();
  for (int load = 0; load < 100; ++load) {
    SCOPED_TRACE(load);
    ASSERT_EQ(menus::TakeSaveBody(kBody, size, Text(1, "slot")), 1);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"k", "b0", "b1", "b2", "b3"}));
}

// Two records of one name in one body, the name also a kept unsaved variable's: the kept one is
// replaced and the later record replaces the earlier, so one variable of that name is left, saved,
// with the later record's value, at the list's tail.
TEST_F(SaveHostileTest, ANameTwiceInOneBodyLeavesTheLaterRecord) {
  CountAppliedRecords();
  Declare("xa", 3, 1, true, true);
  Set("xa", 0, Value(6, 0x101));
  Declare("xb", 3, 1, true, true);
  Set("xb", 0, Value(6, 0x202));
  const uint32_t size = Build();
  // The second record's name "xb" becomes "xa".
  ASSERT_TRUE(RenameInBody(size, "xb", "xa"));
  menus::ClearProgressAndVariables();
  Declare("first", 3, 1, true, false);
  Declare("XA", 3, 1, true, false);
  Set("XA", 0, Value(6, 0x909));
  Declare("last", 3, 1, false, false);

  ASSERT_EQ(menus::TakeSaveBody(kBody, size, Text(1, "slot")), 1);

  EXPECT_EQ(Names(), (std::vector<std::string>{"first", "last", "xa"}));
  const uint32_t xa = Find("xa");
  ASSERT_NE(xa, 0u);
  EXPECT_EQ(ReadU8(xa + 0x10), 0x33);  // word, kept, saved
  EXPECT_EQ(ReadU32(xa + 0x14), 0x202u);
}

// A failed load whose body holds one name twice (the later record an array), the name also a
// kept unsaved variable's: the earlier record's node, which the later one replaced, is freed once
// and never linked back; the kept variable comes back, same node and value, the list in order.
TEST_F(SaveHostileTest, AFailedLoadWithANameTwiceFreesTheReplacedRecordOnce) {
  Declare("pa", 3, 1, true, true);
  Declare("pb", 3, 200, true, true);
  for (const char* name : {"b1", "b2", "b3"}) Declare(name, 3, 200, true, true);
  const uint32_t size = Build();
  ASSERT_TRUE(RenameInBody(size, "pb", "pa"));
  menus::ClearProgressAndVariables();
  Declare("PA", 3, 1, true, false);
  Set("PA", 0, Value(6, 0x55));
  // The pool full, then the room of one 400-byte array: the earlier "pa" fits, the array not.
  int i = 0;
  std::string last_array;
  for (const uint32_t count : {100u, 1u}) {
    for (; i < 4000; ++i) {
      const std::string name = "k" + std::to_string(i);
      Declare(name, 3, count, true, false);
      if (Find(name) == 0) break;
      if (count == 100) last_array = name;
    }
    ++i;
  }
  ASSERT_FALSE(last_array.empty());
  tavo::frontend::menus::kDeleteScriptVariableByName(Text(3, last_array));
  const std::vector<std::string> before = Names();
  const uint32_t pa = Find("pa");
  ASSERT_NE(pa, 0u);

  EXPECT_EQ(menus::TakeSaveBody(kBody, size, Text(1, "slot")), 0);

  EXPECT_EQ(Names(), before);
  EXPECT_EQ(Find("pa"), pa);
  EXPECT_EQ(ReadU8(pa + 0x10), 0x13);  // word, kept
  EXPECT_EQ(ReadU32(pa + 0x14), 0x55u);
}

// A list that links back on itself (k -> s -> k, with t the tail but off the walk): deleting k by
// name, or declaring k anew, frees the old k and cuts s's link back to it, so no link names the
// freed node; the list ends at s (its new tail, where a new k is linked).
TEST_F(SaveHostileTest, ANameDeletionOnALoopingListLeavesNoLinkToTheFreedNode) {
  for (const bool redeclare : {false, true}) {
    SCOPED_TRACE(redeclare ? "declared anew" : "deleted by name");
    menus::ClearProgressAndVariables();
    Declare("k", 3, 1, true, false);
    Declare("s", 3, 1, true, false);
    Declare("t", 3, 1, true, false);
    const uint32_t s = Find("s");
    PlantU32(s, Find("k"));  // s -> k
    if (redeclare)
      Declare("k", 3, 1, true, false);
    else
      menus::kDeleteScriptVariableByName(Text(2, "K"));
    ASSERT_EQ(ReadU32(kList), s);
    ASSERT_EQ(ReadU32(s), redeclare ? Find("k") : 0u);
    EXPECT_EQ(ReadU32(kList + 4), redeclare ? Find("k") : s);
    const std::vector<std::string> expected =
        redeclare ? std::vector<std::string>{"s", "k"} : std::vector<std::string>{"s"};
    EXPECT_EQ(Names(), expected);
  }
}

}  // namespace

// The resume level name a loaded save left in the progress record, as the menu gate's commit
// starts it: a name filling its 20 bytes (the kept level name behind it) is cut to 19 characters,
// a short one is started whole, an empty one is handed on as it is (the level loader refuses it);
// the request is cleared each time and a level started once.
TEST_F(SaveHostileTest, TheGateStartsTheResumeLevelCutToItsField) {
  constexpr uint32_t kResumeLevel = kProgress + 144;
  constexpr uint32_t kKeptLevel = kProgress + 164;
  constexpr uint32_t kCommitRequest = 0x82B67000 + 0x18;
  std::vector<std::string> started;
  RegisterDouble(tavo::engine::game::kGoToNextLevel, [&](uint32_t name, uint32_t) {
    started.push_back(ReadString(name, 64));
  });
  struct Case {
    const char* what;
    std::string name;     // the 20 bytes of the field, zero-padded
    std::vector<std::string> started;
  };
  const Case cases[] = {
      {"fills its field", std::string(20, 'x'), {std::string(19, 'x')}},
      {"short", "meadow", {"meadow"}},
      {"empty", "", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    started.clear();
    for (uint32_t i = 0; i < 20; ++i)
      PlantU8(kResumeLevel + i, i < c.name.size() ? static_cast<uint8_t>(c.name[i]) : 0);
    for (uint32_t i = 0; i < 16; ++i) PlantU8(kKeptLevel + i, 'y');
    PlantU32(menus::kCurrentPageSlot.address(), 1);
    PlantU32(menus::kNameEntrySlot.address(), 13);
    PlantU32(menus::kSaveSlotsSlot.address(), 14);
    PlantU32(kAcknowledged, 0);
    PlantU32(kCommitRequest, 1);
    EXPECT_EQ(menus::UpdateMenuGate(), 1u);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(ReadU32(kCommitRequest), 0u);
  }
}
