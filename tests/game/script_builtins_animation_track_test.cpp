// The object animation built-ins, the object key table, and the event-track start and engine
// switch built-ins, run from assembled nodes through the procedure table; the animation, object
// layer, world sequencing and track player entries are doubles that log their arguments.
// Key table of a model record D: +408 four keys, +424 the count in use, +428 four 16-bit values.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/builtins/builtins_api.h"
#include "script_builtins_call_fixture.h"

namespace {

namespace builtins = tavo::script::builtins;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kOwner;
using tavo::test::script::kPendingTargetWord;
using tavo::test::script::ObjectArg;
using tavo::test::script::TextArg;
using Log = tavo::test::script::CallLog;
using tavo::test::script::F;
using tavo::test::script::N;

// Calls the animation and event-track built-ins with assembled argument nodes and compares the
// lines that the doubles log with the expected engine calls. Several built-ins share one procedure
// address, and the index passed first to CallProcedure picks the operation; an index that the
// procedure does not serve records error 39 or 40. Where the return value is checked, AfterArgs(n)
// tells how many argument nodes the procedure read. The key table test calls kSetObjectKeyValue
// directly on planted memory.
constexpr uint16_t kErrorUnservedIndex = 39;
constexpr uint16_t kErrorUnservedIndexB = 40;

// Gives the owner an object with an animation component and replaces the engine's animation
// entries by doubles that log their arguments. A test sets item_ before a call to choose what the
// item lookup returns, with 0 standing for no item.
class AnimationTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kSelect = 0x8223EF30;
  static constexpr uint32_t kPauseOrAdvance = 0x8223F258;
  static constexpr uint32_t kRecordOperation = 0x8223F960;
  static constexpr uint32_t kItemFloat = 0x8223F3E8;
  static constexpr uint32_t kRemember = 0x8223FC08;
  static constexpr uint32_t kItem = 0x82963000;
  static constexpr uint32_t kKindCell = 0x82963100;
  static constexpr uint32_t kAnimation = 0x82964000;   // the owner object's animation component
  static constexpr uint32_t kOtherNode = 0x82964400;   // a pending target's node, same object

  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The first word of the object names its animation component; without it the built-ins skip
    // the target and no double would be reached.
    PlantU32(tavo::test::script::kObject, kAnimation);
    // A node's word at +4 names its game object, so this node shares the owner's component and
    // differs from it in the log by its address alone.
    PlantU32(kOtherNode + 4, tavo::test::script::kObject);
    // A value other than zero lets a test tell the default position from a float that was left at
    // 0.
    PlantFloat(0x82005390, 0.25f);  // K0 (the image's zero word, read as the default position)
    RegisterDouble<void(uint32_t, int16_t)>(0x8211D408, [this](uint32_t node, int16_t n) {
      Add("select " + N(node) + " " + std::to_string(n));
    });
    RegisterDouble<void(uint32_t)>(0x827CC2A0, [this](uint32_t node) { Add("pause " + N(node)); });
    RegisterDouble<void(uint32_t)>(0x827CC2C0,
                                   [this](uint32_t node) { Add("advance " + N(node)); });
    // The fields are logged in call order: node, record number, on flag, value, mode, position.
    // The expected strings in RecordOperationsPassTheirArguments follow that order.
    RegisterDouble<void(uint32_t, int32_t, uint8_t, uint32_t, uint8_t, float)>(
        0x82126628,
        [this](uint32_t node, int32_t n, uint8_t on, uint32_t v, uint8_t mode, float f) {
          Add("play " + N(node) + " " + std::to_string(n) + " " + N(on) + " " + N(v) + " " +
              N(mode) + " " + F(f));
        });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x82126078, [this](uint32_t node, uint32_t n) { Add("stop " + N(node) + " " + N(n)); });
    RegisterDouble<void(uint32_t, int32_t, uint32_t, uint32_t)>(
        0x821261C8, [this](uint32_t node, int32_t n, uint32_t bit, uint32_t on) {
          Add("bit " + N(node) + " " + std::to_string(n) + " " + N(bit) + " " + N(on));
        });
    RegisterDouble<void(uint32_t, int32_t)>(0x82126420, [this](uint32_t node, int32_t n) {
      Add("finish " + N(node) + " " + std::to_string(n));
    });
    // The lookup is logged even when it finds nothing, so a test can tell a failed lookup from one
    // that was not made.
    RegisterDouble<uint32_t(uint32_t, uint16_t, uint32_t)>(
        0x8212C3F8, [this](uint32_t list, uint16_t i, uint32_t node) {
          Add("item " + N(list) + " " + N(i) + " " + N(node));
          return item_;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, float)>(
        0x82289E80, [this](uint32_t item, uint32_t i, uint32_t j, float f) {
          Add("itemfloat " + N(item) + " " + N(i) + " " + N(j) + " " + F(f));
        });
    RegisterDouble<void(uint32_t)>(0x82254E68,
                                   [this](uint32_t node) { Add("remember " + N(node)); });
  }
  uint32_t item_ = 0;
};

TEST_F(AnimationTest, SelectAndPauseActOnTheTarget) {
  const std::string owner = N(kOwner);
  // An argument of 0 selects -1. Other numbers are not shifted by one: 70000 is cut to 16 bits,
  // 70000 - 65536 = 4464.
  CallProcedure(455, kSelect, {IntArg(0)});
  CallProcedure(455, kSelect, {IntArg(70000)});
  // Index 456 reads no argument and selects -32768, the lowest 16-bit number.
  EXPECT_EQ(CallProcedure(456, kSelect, {}), AfterArgs(0));
  PlantU32(kPendingTargetWord, kOtherNode);
  // The final argument 1 makes this call act on the pending target; the next call goes without it
  // and falls back to the owner.
  CallProcedure(457, kPauseOrAdvance, {}, 1);
  CallProcedure(458, kPauseOrAdvance, {});
  EXPECT_EQ(log_, (Log{"select " + owner + " -1", "select " + owner + " 4464",
                       "select " + owner + " -32768", "pause " + N(kOtherNode),
                       "advance " + owner}));
  // 459 lies just past the two indexes served by this procedure, and 454 just before those of
  // kSelect; each records one error.
  CallProcedure(457 + 2, kPauseOrAdvance, {});
  CallProcedure(454, kSelect, {});
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorUnservedIndex, kErrorUnservedIndex}));
}

TEST_F(AnimationTest, ATargetWithoutAnAnimationComponentIsLeftAlone) {
  // No component, then a component word naming memory that is not there.
  for (const uint32_t component : {0u, 0x30000000u}) {
    // The second component word is not zero, so a test against zero alone would let the built-ins
    // go on to memory that is not mapped.
    SCOPED_TRACE(component);
    log_.clear();
    PlantU32(tavo::test::script::kObject, component);
    CallProcedure(455, kSelect, {IntArg(3)});
    CallProcedure(456, kSelect, {});
    CallProcedure(457, kPauseOrAdvance, {});
    CallProcedure(458, kPauseOrAdvance, {});
    CallProcedure(551, kRecordOperation, {IntArg(2), IntArg(7), IntArg(9)});
    CallProcedure(555, kRecordOperation, {IntArg(3)});
    CallProcedure(557, kRecordOperation, {IntArg(3)});
    EXPECT_TRUE(log_.empty());
    // A missing component is no script error: the calls end quietly, whatever the operation.
    EXPECT_TRUE(errors().empty());
  }
}

TEST_F(AnimationTest, RecordOperationsPassTheirArguments) {
  const std::string o = N(kOwner);
  // The second argument is reduced to a flag, so 7 is logged as 1. Index 551 has no position
  // argument and passes the default 0.25.
  CallProcedure(551, kRecordOperation, {IntArg(2), IntArg(7), IntArg(9)});
  CallProcedure(552, kRecordOperation, {IntArg(2), IntArg(0), IntArg(9), FloatArg(1.5f)});
  // The mode is cut to a byte: 0x104 arrives as 4. Index 554 passes mode 3 and takes its fourth
  // argument as the position.
  CallProcedure(553, kRecordOperation, {IntArg(2), IntArg(1), IntArg(9), IntArg(0x104)});
  CallProcedure(554, kRecordOperation, {IntArg(2), IntArg(1), IntArg(9), FloatArg(0.5f)});
  CallProcedure(555, kRecordOperation, {IntArg(3)});
  CallProcedure(556, kRecordOperation, {IntArg(3), IntArg(5), IntArg(1)});
  CallProcedure(557, kRecordOperation, {IntArg(3)});
  EXPECT_EQ(log_, (Log{"play " + o + " 2 1 9 0 0.2500", "play " + o + " 2 0 9 0 1.5000",
                       "play " + o + " 2 1 9 4 0.2500", "play " + o + " 2 1 9 3 0.5000",
                       "stop " + o + " 3", "bit " + o + " 3 5 1", "finish " + o + " 3"}));
  // Two arguments are supplied but the position after the first is returned: an unserved index
  // gives up once the record number has been read.
  EXPECT_EQ(CallProcedure(560, kRecordOperation, {IntArg(3), IntArg(4)}), AfterArgs(1));
  EXPECT_EQ(errors(), std::vector<uint16_t>{kErrorUnservedIndex});
}

TEST_F(AnimationTest, ItemFloatIsSetOnlyOnAKindSevenItem) {
  const std::string o = N(kOwner);
  // The kind is not in the item itself: the item's word at +12 leads to a cell whose first
  // halfword holds it.
  PlantU32(kItem + 12, kKindCell);
  PlantU16(kKindCell, 7);
  item_ = kItem;
  // Script item numbers start at 1, so 3 is looked up as index 2, in list 1 for this procedure
  // index.
  EXPECT_EQ(CallProcedure(532, kItemFloat, {IntArg(3), FloatArg(2.5f)}), AfterArgs(2));
  PlantU16(kKindCell, 6);
  // With kind 6 the float argument is not even read, so the result is the position after one
  // argument.
  EXPECT_EQ(CallProcedure(532, kItemFloat, {IntArg(1), FloatArg(2.5f)}), AfterArgs(1));
  // A lookup that returns 0 must end the call before the kind is read through the item.
  item_ = 0;
  CallProcedure(532, kItemFloat, {IntArg(1), FloatArg(2.5f)});
  EXPECT_EQ(log_, (Log{"item 1 2 " + o, "itemfloat " + N(kItem) + " 0 0 2.5000", "item 1 0 " + o,
                       "item 1 0 " + o}));
  EXPECT_TRUE(errors().empty());
  item_ = kItem;
  CallProcedure(533, kItemFloat, {IntArg(1)});  // list 0; the item exists: 39
  CallProcedure(534, kItemFloat, {IntArg(1)});  // not served: 40
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorUnservedIndex, kErrorUnservedIndexB}));
}

TEST_F(AnimationTest, RememberStoresTheObjectsHandle) {
  constexpr uint32_t kGameObject = 0x82964000;
  // The built-in walks from the object's word at +4 to a record, and from that record's word at
  // +12 to the handle it passes on.
  PlantU32(kGameObject + 4, 0x82964100);
  PlantU32(0x82964100 + 12, 0x82964200);
  PlantU32(0x82964200 + 4, kGameObject);  // the handle names its object again
  LiveObject(0x82964200, kGameObject);
  CallProcedure(1, kRemember, {ObjectArg(kGameObject)});
  // A null object is not skipped: the entry is still called, with handle 0.
  CallProcedure(1, kRemember, {ObjectArg(0)});
  EXPECT_EQ(log_, (Log{"remember " + N(0x82964200), "remember 0"}));
}

// A key is looked for before room is considered, so a full table still accepts a new value for a
// key it holds but drops an unknown one.
TEST_F(AnimationTest, KeyTableReplacesOrAppendsUpToFourKeys) {
  constexpr uint32_t kModel = 0x82965000;
  for (uint32_t key = 1; key <= 4; ++key)
    builtins::kSetObjectKeyValue(kModel, key, 10 + key);
  EXPECT_EQ(ReadU32(kModel + 424), 4u);
  builtins::kSetObjectKeyValue(kModel, 5, 99);  // full: nothing
  builtins::kSetObjectKeyValue(kModel, 3, 42);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kModel + 408 + 4 * i), i + 1);
  // Values are halfwords in the order of the keys: slot 1 keeps key 2's 10 + 2 = 12, and slot 2
  // now holds the 42 stored over key 3's 13.
  EXPECT_EQ(ReadU16(kModel + 428 + 2), 12);
  EXPECT_EQ(ReadU16(kModel + 428 + 4), 42);
  EXPECT_EQ(ReadU32(kModel + 424), 4u);
  // A damaged count is taken as a full table: nothing is written past the four entries.
  PlantU32(kModel + 424, 200);
  // The four halfwords at +428 end at +436, so this marker is the first word past the table.
  PlantU32(kModel + 436, 0xFEEDFACE);
  // Key 9 is not in the table, so a trusted count would lead to an append.
  builtins::kSetObjectKeyValue(kModel, 9, 1);
  EXPECT_EQ(ReadU32(kModel + 436), 0xFEEDFACEu);
}

// Replaces the level and track player entries by doubles that log their calls, and plants the name
// formats and the current level name that the built-ins read from guest memory. Tests set
// current_number_ for the current level's number, and picked_level_ for the address of the name
// that the random pick returns.
class EventTrackTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kStart = 0x8223F5A8;
  static constexpr uint32_t kStartRandom = 0x8223F4F0;
  static constexpr uint32_t kSwitch = 0x8223FDB0;
  static constexpr uint32_t kPercentage = 0x8223FE10;
  static constexpr uint32_t kCurrentName = 0x82966000;
  static constexpr uint32_t kT1 = kConstants;
  // The three argument texts lie 0x100 bytes apart, enough for the 200-character names used below.
  static constexpr uint32_t kT2 = kConstants + 0x100;
  static constexpr uint32_t kT4 = kConstants + 0x200;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The built-ins compose level names and track paths with these formats, so they have to be in
    // place before a start is called.
    PlantString(0x82014F30, "%s%d");
    PlantString(0x82014F28, "%s%s");
    PlantString(0x82014EF8, "%d");
    PlantString(0x82014F08, "%s%d/%s");
    PlantString(0x82014F1C, "%s/%s");
    PlantString(kCurrentName, "town");
    RegisterDouble<int32_t()>(0x82101EB0, [this] { return current_number_; });
    RegisterDouble<uint32_t()>(0x82101EA0, [] { return kCurrentName; });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82102CA8, [this](uint32_t name, uint32_t mode) {
      Add("level " + ReadString(name) + " " + N(mode));
    });
    RegisterDouble<void()>(0x82114888, [this] { Add("buffer"); });
    RegisterDouble<void(uint32_t)>(0x821149F0,
                                   [this](uint32_t p) { Add("path " + ReadString(p)); });
    RegisterDouble<void(uint32_t)>(0x82114B30, [this](uint32_t w) { Add("word " + N(w)); });
    RegisterDouble<void(uint32_t)>(0x82114B40,
                                   [this](uint32_t t) { Add("return " + ReadString(t)); });
    RegisterDouble<void(uint16_t)>(0x82114918, [this](uint16_t s) { Add("state " + N(s)); });
    // The pick has two results, written through its pointers: the level name and the name to go
    // back to. Both are 0 when no level is picked.
    RegisterDouble<void(uint32_t, uint32_t)>(0x821025F8, [this](uint32_t a, uint32_t b) {
      PlantU32(a, picked_level_);
      PlantU32(b, picked_level_ == 0 ? 0 : kConstants + 0x300);
    });
    RegisterDouble<void(uint32_t)>(0x82114AA8,
                                   [this](uint32_t t) { Add("back " + ReadString(t)); });
    RegisterDouble<void(uint32_t)>(0x8210D9B8, [this](uint32_t on) { Add("switch " + N(on)); });
    RegisterDouble<void(uint32_t)>(0x8210DA28, [this](uint32_t v) { Add("percent " + N(v)); });
  }
  Log Start(const char* level, const char* track, const char* back) {
    PlantText(kT1, level);
    PlantText(kT2, track);
    PlantText(kT4, back);
    // The log is cleared for each start, so the lines returned belong to this one call.
    log_.clear();
    EXPECT_EQ(CallProcedure(1, kStart, {TextArg(kT1), TextArg(kT2), IntArg(77), TextArg(kT4)}),
              AfterArgs(4));
    return log_;
  }
  int32_t current_number_ = 0;
  uint32_t picked_level_ = 0;
};

TEST_F(EventTrackTest, StartNamesTheLevelTrackAndReturnLevel) {
  // An asterisk stands for the current level, here town with number 0, which adds no digits to the
  // name.
  const Log tail_same = {"buffer", "path town/intro", "word 77", "return town", "state 2"};
  EXPECT_EQ(Start("*", "intro", "*"), tail_same);  // no level change
  // The level comparison ignores case: Town is the current town, so no level line appears, but the
  // path keeps the spelling given.
  EXPECT_EQ(Start("Town", "intro", "*"),
            (Log{"buffer", "path Town/intro", "word 77", "return town", "state 2"}));
  current_number_ = 3;
  // The current level is now town3, so plain Town is a different level and is loaded first. The
  // return text *$* becomes the current name and number, town3.
  EXPECT_EQ(Start("Town", "intro", "*$*"), (Log{"level Town 1", "buffer", "path Town/intro",
                                                "word 77", "return town3", "state 2"}));
  // *$* names the current level, so nothing is loaded. In home$* the asterisk alone is replaced
  // and the dollar sign stays, giving home$3.
  EXPECT_EQ(Start("*$*", "x", "home$*"),
            (Log{"buffer", "path town3/x", "word 77", "return home$3", "state 2"}));
  // In a level to start, cave$12 loses its dollar sign and becomes cave12; in a return level, *$7
  // keeps it and becomes town$7.
  EXPECT_EQ(Start("cave$12", "y", "*$7"), (Log{"level cave12 1", "buffer", "path cave12/y",
                                               "word 77", "return town$7", "state 2"}));
  current_number_ = 0;
  // With current number 0, home$* drops the dollar sign along with the number.
  EXPECT_EQ(Start("cave", "z", "home$*"),
            (Log{"level cave 1", "buffer", "path cave/z", "word 77", "return home", "state 2"}));
}

TEST_F(EventTrackTest, HostileNamesAreCutToTheWorkBuffers) {
  const std::string long_name(200, 'q');
  const Log log = Start(long_name.c_str(), long_name.c_str(), long_name.c_str());
  // The entries are indexed below, so a shorter log has to stop the test here.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "level " + std::string(47, 'q') + " 1");
  // The whole path is held to 47 characters, slash and track included; the level name uses them up
  // by itself.
  EXPECT_EQ(log[2].size(), std::string("path ").size() + 47);
  EXPECT_EQ(log[4], "return " + std::string(47, 'q'));
  log_.clear();
  // Integers of 0 where texts are expected must not stop the start from reaching its last step.
  CallProcedure(1, kStart, {IntArg(0), IntArg(0), IntArg(1), IntArg(0)});  // no texts at all
  EXPECT_EQ(log_.back(), "state 2");
}

TEST_F(EventTrackTest, RandomStartUsesThePickedLevel) {
  PlantText(kT4, "*");
  PlantText(kConstants + 0x300, "back");
  // The pick returns an address, so the level is chosen by pointing at kT2, where its name is
  // planted.
  picked_level_ = kT2;
  PlantText(kT2, "dock");
  CallProcedure(1, kStartRandom, {IntArg(5), TextArg(kT4)});
  // Here the word and the return level are set before the level loads, and no path is set; kStart
  // loads the level first.
  EXPECT_EQ(log_, (Log{"word 5", "return town", "level dock 1", "back back", "state 2"}));
  log_.clear();
  // With no level picked the call ends after the word and the return level: no level, back or
  // state line follows, though both arguments were read.
  picked_level_ = 0;
  EXPECT_EQ(CallProcedure(1, kStartRandom, {IntArg(6), TextArg(kT1)}), AfterArgs(2));
  EXPECT_EQ(log_, (Log{"word 6", "return " + ReadString(kT1)}));
}

TEST_F(EventTrackTest, EngineSwitchAndPercentage) {
  EXPECT_EQ(CallProcedure(566, kSwitch, {}), AfterArgs(0));
  CallProcedure(567, kSwitch, {});
  // The percentage is passed on as it stands; 150 is not held to 100.
  EXPECT_EQ(CallProcedure(568, kPercentage, {IntArg(150)}), AfterArgs(1));
  CallProcedure(569, kPercentage, {IntArg(50)});
  CallProcedure(565, kSwitch, {});
  // The log is read after the two unserved calls, 569 and 565, and holds no line from them; each
  // left one error 39 instead.
  EXPECT_EQ(log_, (Log{"switch 1", "switch 0", "percent 150"}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorUnservedIndex, kErrorUnservedIndex}));
}

}  // namespace
