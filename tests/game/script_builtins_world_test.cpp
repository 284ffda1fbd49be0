// World and level control, movie, front-end and mode, controller device entry, segment-list and
// ramp-channel procedures, run from assembled nodes through the image's procedure table, with
// doubles that record the other subsystems' entries they call. Globals at their literal
// addresses: last level name 0x82BF7480 (30 bytes), loading-text switch 0x82839516, deferred
// status 0x82C7F303 and delay 0x82C7F302, frame counter 0x82C06284, clock-paused byte
// 0x82C07D5A, clamped setting 0x82837320 (bound 0x820056A4), engine clock 0x82C0628C, mode word
// 0x82875DF4, refresh-rate word 0x82839520, data-file word 0x82875A6C, movie byte 0x82C068EC.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::ObjectArg;
using tavo::test::script::TextArg;
using tavo::test::script::VectorArg;

// One handler may serve many script procedures and tell them apart by index: kWorldControl is
// tested with 96 to 106, 333, 335 and 413. The tests therefore pass an index along with the
// handler's address.
constexpr uint32_t kWorldControl = 0x82244570;
constexpr uint32_t kMovieProcedures = 0x82242EC8;
constexpr uint32_t kEndLoadingScreen = 0x822430F8;
constexpr uint32_t kNamedGroups = 0x82243128;
constexpr uint32_t kSelectMode = 0x822431E8;
constexpr uint32_t kDataFile = 0x82243298;
constexpr uint32_t kModeLowBits = 0x82243308;
constexpr uint32_t kRefreshRate = 0x82243B30;
constexpr uint32_t kFrontEndScreens = 0x82243F68;
constexpr uint32_t kControllerProcedures = 0x82243490;
// The five segment handlers from here to kSegmentSwitch are tested under index 1 throughout; what
// is expected of them does not depend on the index.
constexpr uint32_t kCreateSegmentSet = 0x822437F0;
constexpr uint32_t kAddSegmentToSet = 0x82243890;
constexpr uint32_t kSetSegmentSetLevel = 0x82243958;
constexpr uint32_t kFreeSegmentSet = 0x822439D8;
constexpr uint32_t kSegmentSwitch = 0x82243A38;
constexpr uint32_t kRampChannels = 0x82242CA8;

constexpr uint32_t kLastLevelName = 0x82BF7480;
constexpr uint32_t kOtherObject = 0x82960000;  // an object argument: +4 its state record
constexpr uint32_t kOtherState = 0x82960100;
constexpr uint32_t kOtherHandle = 0x82960200;
constexpr uint32_t kCell = 0x82960300;

// Runs a procedure against doubles that append a line of text to one shared log. Comparing the log
// checks at once which entries were called, with what arguments and in what order across different
// doubles.
class WorldProcedureTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    // 2 is also the word that marks a child as a game object in the attach-mode test.
    PlantU32(kOwner, 2);
    PlantU32(kOtherObject + 4, kOtherState);
    PlantU32(kOtherState + 12, kOtherHandle);
    PlantU32(kOtherHandle + 4, kOtherObject);  // the handle names its object again
    // The forged object further down gets no such call, and the procedures refuse it with error 76
    // even though its state record is a real one.
    LiveObject(kOtherHandle, kOtherObject);
  }
  // Upper-case digits without a prefix: 1000 is logged as "3E8". The expected strings in the tests
  // rely on this form. A 32-bit value needs at most 8 digits and the zero.
  static std::string Hex(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%X", v);
    return s;
  }
  // A double at the address that records its name and its integer arguments.
  void Record0(uint32_t address, const char* name) {
    // The lambda keeps the pointer and not a copy of the characters, so the name must outlive the
    // double; the tests pass string literals.
    RegisterDouble<void()>(address, [this, name] { calls_.push_back(name); });
  }
  void Record1(uint32_t address, const char* name) {
    RegisterDouble<void(uint32_t)>(
        address, [this, name](uint32_t a) { calls_.push_back(std::string(name) + " " + Hex(a)); });
  }
  void Record2(uint32_t address, const char* name) {
    RegisterDouble<void(uint32_t, uint32_t)>(address, [this, name](uint32_t a, uint32_t b) {
      calls_.push_back(std::string(name) + " " + Hex(a) + " " + Hex(b));
    });
  }
  void Record3(uint32_t address, const char* name) {
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        address, [this, name](uint32_t a, uint32_t b, uint32_t c) {
          calls_.push_back(std::string(name) + " " + Hex(a) + " " + Hex(b) + " " + Hex(c));
        });
  }
  // Spells out a braced list for each size because the arguments here come in a vector. The last
  // branch passes exactly three, so a longer vector would lose its tail without notice.
  uint32_t Call(uint32_t index, uint32_t handler, const std::vector<ArgNode>& args) {
    switch (args.size()) {
      case 0:
        return CallProcedure(index, handler, {});
      case 1:
        return CallProcedure(index, handler, {args[0]});
      case 2:
        return CallProcedure(index, handler, {args[0], args[1]});
      default:
        return CallProcedure(index, handler, {args[0], args[1], args[2]});
    }
  }
  // Grows over the whole test; a test with several stages clears it between them.
  std::vector<std::string> calls_;
};

// ---- World control

TEST_F(WorldProcedureTest, TheEngineObjectCellTakesTheObjectsHandle) {
  RegisterDouble<uint32_t()>(0x82131318, [] { return kCell; });
  PlantU32(kCell + 4, 0x55);
  // Index 96 writes the cell's first word and leaves the second at its planted 0x55.
  EXPECT_EQ(CallProcedure(96, kWorldControl, {ObjectArg(kOtherObject)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kCell), kOtherHandle);
  EXPECT_EQ(ReadU32(kCell + 4), 0x55u);
  CallProcedure(97, kWorldControl, {ObjectArg(kOtherObject)});
  EXPECT_EQ(ReadU32(kCell + 4), kOtherHandle);
  PlantU32(kCell + 4, 0x55);
  // With a null object, index 97 still writes 0 to the first word but skips the second, which is
  // why 0x55 is planted again beforehand.
  CallProcedure(97, kWorldControl, {ObjectArg(0)});
  EXPECT_EQ(ReadU32(kCell), 0u);
  EXPECT_EQ(ReadU32(kCell + 4), 0x55u);  // a 0 item is not stored twice
}

TEST_F(WorldProcedureTest, SettleActivityAndStampsActOnTheObjectArgument) {
  Record1(0x821272F0, "settle");
  Record1(0x82126AB0, "activity");
  Record1(0x822F76B8, "invalidate");
  // The frame counter and the object's stamp start equal, the case in which index 106 moves the
  // stamp back by one, from 50 to 49. A stamp of 7 differs from the counter and stays.
  PlantU32(0x82C06284, 50);
  PlantU32(kOtherState + 20, 50);
  CallProcedure(98, kWorldControl, {ObjectArg(kOtherObject)});
  CallProcedure(99, kWorldControl, {ObjectArg(kOtherObject)});
  CallProcedure(106, kWorldControl, {ObjectArg(kOtherObject)});
  EXPECT_EQ(ReadU32(kOtherState + 20), 49u);
  PlantU32(kOtherState + 20, 7);
  CallProcedure(106, kWorldControl, {ObjectArg(kOtherObject)});
  EXPECT_EQ(ReadU32(kOtherState + 20), 7u);
  const std::string o = Hex(kOtherObject);
  const std::string h = Hex(kOtherHandle);
  // Settle and activity receive the object, while invalidate receives its handle. Invalidate is
  // logged twice, so it runs whether or not the stamp had to be moved.
  EXPECT_EQ(calls_, (std::vector<std::string>{"settle " + o, "activity " + o, "invalidate " + h,
                                              "invalidate " + h}));
  calls_.clear();
  // Indexes 104 and 105 consume their argument and reach none of the recorded entries.
  EXPECT_EQ(CallProcedure(104, kWorldControl, {ObjectArg(kOtherObject)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(105, kWorldControl, {IntArg(1)}), AfterArgs(1));
  EXPECT_TRUE(calls_.empty());
}

// The same object laid out by a script where no live object is: settled, suspended or stamped
// through nothing, each refused with the script error.
TEST_F(WorldProcedureTest, SettleActivityAndStampsRefuseAForgedObject) {
  constexpr uint32_t kForged = 0x82968000;
  Record1(0x821272F0, "settle");
  Record1(0x82126AB0, "activity");
  Record1(0x822F76B8, "invalidate");
  PlantU32(0x82C06284, 50);
  // Pointing at a genuine state record makes a wrongly accepted stamp visible: the word at +20
  // would drop from 50 to 49.
  PlantU32(kForged + 4, kOtherState);  // its state record: the live object's
  PlantU32(kOtherState + 20, 50);
  // A refused call still steps past its argument, so the script continues at the next node.
  for (const uint32_t index : {98u, 99u, 106u})
    EXPECT_EQ(CallProcedure(index, kWorldControl, {ObjectArg(kForged)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kOtherState + 20), 50u);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76, 76}));
}

// The three stages share the last-name buffer and run in order: going back reads "oldlevel" from
// it, a normal level overwrites it, and the special name leaves a substitute in it.
TEST_F(WorldProcedureTest, LevelChangesByNameKeepTheLastName) {
  Record2(0x82102CA8, "go");
  Record0(0x820F3138, "reset");
  Record0(0x82104C98, "stepA");
  Record0(0x82104BE0, "stepB");
  Record1(0x8210C568, "loading");
  // The image texts are upper case while the script passes "back" and "SpEcIaL"; both are expected
  // to match, so the comparison must ignore case.
  PlantString(0x82005418, "BACK");
  PlantString(0x82005514, "SPECIAL");
  PlantBytes(0x820054BC, std::vector<uint8_t>{'r', 'e', 'p', 'l', 'a', 'c', 'e', 0});
  PlantString(kLastLevelName, "oldlevel");
  const uint32_t back = PlantText(kConstants, "back");
  const uint32_t level = PlantText(kConstants + 0x40, "level2");
  const uint32_t special = PlantText(kConstants + 0x80, "SpEcIaL");

  // For "back" the level change receives the address of the last-name buffer instead of the
  // script's text, and the reset comes before it.
  CallProcedure(101, kWorldControl, {TextArg(back)});
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"reset", "go " + Hex(kLastLevelName) + " 0", "stepA"}));
  calls_.clear();
  // With the loading-text switch on, index 100 ends with the loading call. It also passes 1 as the
  // second argument of the level change, where 101 and 102 pass 0.
  PlantU8(0x82839516, 1);
  EXPECT_EQ(CallProcedure(100, kWorldControl, {TextArg(level)}), AfterArgs(1));
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"go " + Hex(level) + " 1", "stepB", "loading 82886618"}));
  EXPECT_EQ(ReadString(kLastLevelName, 32), "level2");
  calls_.clear();
  PlantU8(0x82839516, 0);
  // The level change still gets the script's own text, but the name kept for later is "replace".
  // With the switch off there is no loading call, and index 102 runs neither step.
  CallProcedure(102, kWorldControl, {TextArg(special)});
  EXPECT_EQ(calls_, (std::vector<std::string>{"go " + Hex(special) + " 0"}));
  EXPECT_EQ(ReadString(kLastLevelName, 32), "replace");
  EXPECT_TRUE(errors().empty());
}

TEST_F(WorldProcedureTest, ALevelNameLongerThanItsBufferIsCut) {
  Record2(0x82102CA8, "go");
  PlantString(0x82005418, "BACK");
  PlantString(0x82005514, "SPECIAL");
  // The buffer holds 30 bytes, so 60 characters are cut to 29 and a zero. The marker directly
  // behind it would change if the zero or one more character were written too far.
  PlantU8(kLastLevelName + 30, 0xEE);  // the byte after the buffer
  const uint32_t name = PlantText(kConstants, std::string(60, 'x'));
  CallProcedure(101, kWorldControl, {TextArg(name)});
  // Reads up to 64 bytes, more than the buffer has, so a missing zero would show up as a longer
  // string.
  EXPECT_EQ(ReadString(kLastLevelName, 64), std::string(29, 'x'));
  EXPECT_EQ(ReadU8(kLastLevelName + 30), 0xEE);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{92}));
}

TEST_F(WorldProcedureTest, DeferStatusAndClockPause) {
  // The argument is narrowed to a byte: 0x111 is stored as 0x11. The delay byte is set to 1 by the
  // same call.
  CallProcedure(103, kWorldControl, {IntArg(0x111)});
  EXPECT_EQ(ReadU8(0x82C7F303), 0x11);
  EXPECT_EQ(ReadU8(0x82C7F302), 1);

  Record0(0x8210D6E0, "pause");
  Record0(0x8210D760, "resume");
  struct Step {
    int32_t p;
    uint8_t flag;
  };
  // Four steps give three calls, because the second 0 finds the clock already running. 256 counts
  // as nonzero and pauses, yet the byte stored is its low one, 0.
  for (const Step& s : {Step{1, 1}, Step{0, 0}, Step{0, 0}, Step{256, 0}}) {
    CallProcedure(335, kWorldControl, {IntArg(s.p)});
    EXPECT_EQ(ReadU8(0x82C07D5A), s.flag) << s.p;
  }
  EXPECT_EQ(calls_, (std::vector<std::string>{"pause", "resume", "pause"}));
}

// 0.25 lies below the planted bound and is raised to 0.5; 2.0 lies above it and is stored as it
// is.
TEST_F(WorldProcedureTest, TheClampedSettingKeepsTheImagesLowerBound) {
  PlantFloat(0x820056A4, 0.5f);
  CallProcedure(413, kWorldControl, {FloatArg(0.25f)});
  EXPECT_EQ(ReadFloat(0x82837320), 0.5f);
  CallProcedure(413, kWorldControl, {FloatArg(2.0f)});
  EXPECT_EQ(ReadFloat(0x82837320), 2.0f);
}

TEST_F(WorldProcedureTest, AChangedAttachModeMovesGameObjectChildrenUnderTheRoot) {
  constexpr uint32_t kState = 0x82961000;
  constexpr uint32_t kParent = 0x82961100;
  constexpr uint32_t kChildA = 0x82962000;  // a game object with an active motion source
  constexpr uint32_t kChildB = 0x82962100;  // not a game object: stays
  constexpr uint32_t kChildC = 0x82962200;  // a game object without motion
  constexpr uint32_t kChildAObject = 0x82962300;
  constexpr uint32_t kChildCObject = 0x82962400;
  constexpr uint32_t kMotionCell = 0x82962500;
  constexpr uint32_t kMotion = 0x82962600;
  PlantU32(kObject + 4, kState);
  PlantU32(kOwner + 28, kParent);
  // The children form a linked list: the first is at the owner's +8 and each next one at +20 of
  // the one before, giving A, B, C. The unmoved child sits in the middle, so the walk has to
  // continue past it to reach C.
  PlantU32(kOwner + 8, kChildA);
  PlantU32(kChildA + 20, kChildB);
  PlantU32(kChildB + 20, kChildC);
  PlantU32(kChildA, 2);
  PlantU32(kChildA + 4, kChildAObject);
  PlantU32(kChildB, 4);
  PlantU32(kChildC, 2);
  PlantU32(kChildC + 4, kChildCObject);
  // A's motion is found through a cell: the object's +8 names the cell, and the cell names the
  // motion record, whose +4 holds the source.
  PlantU32(kChildAObject + 8, kMotionCell);
  PlantU32(kMotionCell, kMotion);
  PlantU32(kMotion + 4, 0x1234);  // the motion source
  // Answering 1 makes the source count as active, which leads to the detach call. The query
  // receives the source word, 0x1234, and not the motion record.
  RegisterDouble<uint32_t(uint32_t)>(0x821B0498, [this](uint32_t s) {
    calls_.push_back("active? " + Hex(s));
    return 1u;
  });
  Record2(0x821BA8F8, "detach");
  Record1(0x8210EDE0, "to root");
  Record3(0x822F75A0, "reparent");

  PlantU8(kState + 40, 1);
  CallProcedure(333, kWorldControl, {IntArg(1)});  // the current mode: nothing
  EXPECT_TRUE(calls_.empty());
  // The mode is the argument's low byte, so 0x100 means 0 and differs from the current 1. Were the
  // whole word taken, the last argument of the reparent call would not be 0.
  EXPECT_EQ(CallProcedure(333, kWorldControl, {IntArg(0x100)}), AfterArgs(1));  // mode 0
  // A is detached from its motion before it moves to the root, and the owner is reparented after
  // its children have been moved, with the new mode as the last argument.
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"active? 1234", "detach " + Hex(kMotion) + " " + Hex(kChildA),
                                      "to root " + Hex(kChildA), "to root " + Hex(kChildC),
                                      "reparent " + Hex(kOwner) + " " + Hex(kParent) + " 0"}));
  EXPECT_EQ(ReadU8(kState + 40), 0);
  calls_.clear();
  // Both directions reparent the owner; the children are moved when the mode leaves 1 and not when
  // it leaves 0.
  CallProcedure(333, kWorldControl, {IntArg(1)});  // from 0: no child moves
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"reparent " + Hex(kOwner) + " " + Hex(kParent) + " 1"}));
}

// ---- Movies, loading screen, groups, modes, front end

TEST_F(WorldProcedureTest, MovieProceduresByIndex) {
  // The doubles' byte parameters show the narrowing: 300 is 0x12C, whose low byte is 0x2C, so the
  // log reads 44.
  RegisterDouble<void(uint32_t, uint8_t, uint8_t)>(
      0x822271E0, [this](uint32_t n, uint8_t a, uint8_t b) {
        calls_.push_back("queue " + Hex(n) + " " + std::to_string(a) + " " + std::to_string(b));
      });
  Record0(0x822272A0, "start");
  Record0(0x82227330, "run");
  RegisterDouble<void(uint32_t, uint8_t)>(0x822271C8, [this](uint32_t o, uint8_t n) {
    calls_.push_back("option " + std::to_string(o) + " " + std::to_string(n));
  });
  // A nonzero start value proves that index 702 itself clears the byte, since it is checked before
  // any other movie procedure runs.
  PlantU8(0x82C068EC, 7);
  const uint32_t name = PlantText(kConstants, "intro");
  EXPECT_EQ(CallProcedure(702, kMovieProcedures, {TextArg(name), IntArg(300), IntArg(2)}),
            AfterArgs(3));
  EXPECT_EQ(ReadU8(0x82C068EC), 0);
  CallProcedure(703, kMovieProcedures, {});
  CallProcedure(704, kMovieProcedures, {});
  CallProcedure(705, kMovieProcedures, {IntArg(3)});
  // Index 706 answers its first argument's own node although an argument was planted: it consumes
  // none.
  EXPECT_EQ(CallProcedure(706, kMovieProcedures, {IntArg(3)}), AfterArgs(0));
  EXPECT_EQ(calls_, (std::vector<std::string>{"queue " + Hex(name) + " 44 2", "start", "run",
                                              "start", "option 32 3"}));
}

TEST_F(WorldProcedureTest, LoadingScreenGroupsModesAndFrontEnd) {
  Record0(0x82103498, "end loading");
  // Stands in for the look-up of a group by name: a fixed address for "grp" and 0 for any other
  // name, so both outcomes can be tested.
  RegisterDouble<uint32_t(uint32_t)>(0x821317B0, [this](uint32_t name) {
    return ReadString(name, 16) == "grp" ? 0x82970000u : 0u;
  });
  Record1(0x82132170, "activate");
  Record1(0x82132520, "states");
  RegisterDouble<uint32_t(uint32_t)>(0x82296640, [this](uint32_t text) {
    calls_.push_back("notice " + Hex(text));
    return 0u;
  });
  Record1(0x821021F0, "mode code");
  Record1(0x82226A78, "data file");
  Record0(0x8210A3E0, "screen0");
  Record0(0x82107910, "update");
  Record0(0x82105038, "screen2");
  Record1(0x82104ED8, "screen3");
  const uint32_t grp = PlantText(kConstants, "grp");
  const uint32_t none = PlantText(kConstants + 16, "none");

  // The planted argument is not consumed; the answer is the node where it starts.
  EXPECT_EQ(CallProcedure(1, kEndLoadingScreen, {IntArg(5)}), AfterArgs(0));
  // A group that is found goes to its entry by address. For an unknown name index 711 gives a
  // notice, while 712 stays silent, so four calls leave three lines in the log.
  CallProcedure(711, kNamedGroups, {TextArg(grp)});
  CallProcedure(711, kNamedGroups, {TextArg(none)});
  CallProcedure(712, kNamedGroups, {TextArg(grp)});
  CallProcedure(712, kNamedGroups, {TextArg(none)});
  // The numbers 1, 2 and 3 lead to 0x82009964, 0x82009960 and 0.
  for (int32_t n : {1, 2, 3})
    CallProcedure(713, kSelectMode, {IntArg(n)});
  EXPECT_EQ(CallProcedure(714, kDataFile, {TextArg(grp)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(0x82875A6C), 1u);
  // The last two lines logged by this loop come from one entry, screen3, called with 0 and then
  // with 1.
  for (uint32_t index = 871; index <= 875; ++index)
    EXPECT_EQ(CallProcedure(index, kFrontEndScreens, {}), AfterArgs(0));
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"end loading", "activate 82970000", "notice 82014F60",
                                      "states 82970000", "mode code 82009964", "mode code 82009960",
                                      "mode code 0", "data file " + Hex(grp), "screen0", "update",
                                      "screen2", "screen3 0", "screen3 1"}));
  calls_.clear();
  // Indexes the handlers do not serve: nothing is evaluated or called.
  const struct {
    uint32_t index;
    uint32_t handler;
  } unserved[] = {{710, kNamedGroups},     {712 + 1, kNamedGroups}, {714, kSelectMode},
                  {713, kDataFile},        {816, kModeLowBits},     {831, kRefreshRate},
                  {870, kFrontEndScreens}, {876, kFrontEndScreens}};
  // A text argument is planted for each of them, so an answer at its own node shows that it was
  // not evaluated. Two rows swap neighbours: 714 is served by kDataFile but not by kSelectMode,
  // and 713 the other way round.
  for (const auto& u : unserved)
    EXPECT_EQ(CallProcedure(u.index, u.handler, {TextArg(grp)}), AfterArgs(0)) << u.index;
  EXPECT_TRUE(calls_.empty());
}

TEST_F(WorldProcedureTest, ModeWordLowBitsAndRefreshRate) {
  // The low two bits are replaced and the rest kept: 0x1233 ends in binary 11 and becomes 0x1231
  // under index 817, while 818 turns 0x0001 into 0x0002.
  PlantU16(0x82875DF4, 0x1233);
  CallProcedure(817, kModeLowBits, {});
  EXPECT_EQ(ReadU16(0x82875DF4), 0x1231);
  PlantU16(0x82875DF4, 0x0001);
  CallProcedure(818, kModeLowBits, {});
  EXPECT_EQ(ReadU16(0x82875DF4), 0x0002);
  struct Case {
    ArgNode arg;
    uint32_t stored;
  };
  // An integer 50 is stored as it is and the other arguments give 60. The float 50.0 also gives
  // 60, so it is not converted to a number first; its bit pattern, 0x42480000, is far from 50.
  for (const Case& c : {Case{IntArg(50), 50}, Case{IntArg(49), 60}, Case{IntArg(60), 60},
                        Case{FloatArg(50.0f), 60}}) {
    // Cleared before each case so that the value read afterwards must have been written by this
    // call.
    PlantU32(0x82839520, 0);
    EXPECT_EQ(CallProcedure(832, kRefreshRate, {c.arg}), AfterArgs(1));
    EXPECT_EQ(ReadU32(0x82839520), c.stored);
  }
}

// ---- Controller device entries

TEST_F(WorldProcedureTest, DeviceEntryProceduresPassTimeSlotAndEntry) {
  // The time that the stamping entries receive is this word, logged as "3E8".
  PlantU32(0x82C0628C, 0x3E8);
  RegisterDouble<void(uint32_t, uint8_t, int8_t)>(
      0x82297560, [this](uint32_t t, uint8_t s, int8_t e) {
        calls_.push_back("stampA " + Hex(t) + " " + std::to_string(s) + " " + std::to_string(e));
      });
  RegisterDouble<uint32_t(uint32_t, uint8_t, int8_t)>(
      0x82297580, [this](uint32_t t, uint8_t s, int8_t e) {
        calls_.push_back("stampB " + Hex(t) + " " + std::to_string(s) + " " + std::to_string(e));
        return 0u;
      });
  RegisterDouble<void(uint32_t, uint8_t)>(0x822975E0, [this](uint32_t t, uint8_t s) {
    calls_.push_back("table " + Hex(t) + " " + std::to_string(s));
  });
  Record1(0x82297600, "all");
  Record0(0x82297628, "flag");
  Record0(0x82297630, "flag from global");
  RegisterDouble<void(uint8_t, int8_t)>(0x82297518, [this](uint8_t s, int8_t e) {
    calls_.push_back("clear " + std::to_string(s) + " " + std::to_string(e));
  });
  RegisterDouble<void(uint8_t)>(
      0x82297538, [this](uint8_t s) { calls_.push_back("clear table " + std::to_string(s)); });
  Record0(0x82297558, "clear all");
  RegisterDouble<void(uint32_t, uint8_t, int8_t)>(
      0x822975C0, [this](uint32_t t, uint8_t s, int8_t e) {
        calls_.push_back("processB " + Hex(t) + " " + std::to_string(s) + " " + std::to_string(e));
      });
  // The field next counts the arguments consumed, which can be fewer than those planted: 744 and
  // 749 are given arguments and read none.
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t next;
    std::string call;
  };
  // A slot above 15 becomes 0 and is not wrapped: 17 gives 0, where masking four bits would give
  // 1, and 15 stays. The float 3.0 also gives slot 0. The entry is cut to a signed byte instead,
  // so 0x1FF arrives as -1 and 19 passes unchanged.
  const Case cases[] = {
      {741, {IntArg(3), IntArg(5)}, 2, "stampA 3E8 3 5"},
      {742, {IntArg(17), IntArg(0x1FF)}, 2, "stampB 3E8 0 -1"},
      {743, {FloatArg(3.0f)}, 1, "table 3E8 0"},
      {744, {IntArg(3)}, 0, "all 3E8"},
      {745, {}, 0, "flag"},
      {746, {}, 0, "flag from global"},
      {747, {IntArg(15), IntArg(19)}, 2, "clear 15 19"},
      {748, {IntArg(16)}, 1, "clear table 0"},
      {749, {IntArg(3), IntArg(4)}, 0, "clear all"},
      {750, {IntArg(2), IntArg(1)}, 2, "processB 3E8 2 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    calls_.clear();
    EXPECT_EQ(Call(c.index, kControllerProcedures, c.args), AfterArgs(c.next));
    EXPECT_EQ(calls_, std::vector<std::string>{c.call});
  }
  calls_.clear();
  // An index the handler does not serve still steps over one argument here, unlike the front-end
  // handlers, which answer the first argument's own node.
  EXPECT_EQ(CallProcedure(760, kControllerProcedures, {IntArg(3), IntArg(4)}), AfterArgs(1));
  EXPECT_TRUE(calls_.empty());
}

// ---- Segment lists and ramp channels

TEST_F(WorldProcedureTest, SegmentListProceduresConvertAndForward) {
  Record2(0x82196A80, "create");
  // Reads the third component behind the first pointer and the first behind the second, so the
  // expected 3 and 4 show that both vectors arrive by address and in the right order.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      0x82196B30, [this](uint32_t s, uint32_t a, uint32_t b) {
        calls_.push_back("add " + std::to_string(s) + " " + std::to_string(ReadFloat(a + 8)) + " " +
                         std::to_string(ReadFloat(b)));
      });
  // Logs the float's bits and not its value, because the level is handed on unconverted: the
  // integer 1 arrives as the bit pattern 1, while a converted 1.0 would read 3F800000.
  RegisterDouble<void(uint32_t, float)>(0x82196A38, [this](uint32_t s, float level) {
    uint32_t bits;
    std::memcpy(&bits, &level, 4);
    calls_.push_back("level " + std::to_string(s) + " " + Hex(bits));
  });
  Record1(0x82196990, "free");
  Record2(0x82196A28, "switch");
  const uint32_t a = PlantVector(kConstants, 1, 2, 3);
  // The vectors lie back to back: three floats take 12 bytes.
  const uint32_t b = PlantVector(kConstants + 12, 4, 5, 6);
  // Set number and capacity are converted to integers by dropping the fraction, so 2.7 becomes 2
  // and 10.0 is logged as A.
  EXPECT_EQ(CallProcedure(1, kCreateSegmentSet, {FloatArg(2.7f), FloatArg(10.0f)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(1, kAddSegmentToSet, {IntArg(1), VectorArg(a), VectorArg(b)}),
            AfterArgs(3));
  CallProcedure(1, kSetSegmentSetLevel, {IntArg(4), IntArg(1)});
  CallProcedure(1, kFreeSegmentSet, {IntArg(0)});
  // The switch's first argument is not held to the range of set numbers: 7 is passed on, while set
  // 5 is refused below.
  CallProcedure(1, kSegmentSwitch, {IntArg(7), IntArg(1)});
  EXPECT_EQ(calls_, (std::vector<std::string>{"create 2 A", "add 1 3.000000 4.000000", "level 4 1",
                                              "free 0", "switch 7 1"}));
  EXPECT_TRUE(errors().empty());

  // Hostile set numbers and a capacity of 0 are reported and nothing is handed on.
  calls_.clear();
  // Set numbers 0 and 4 were accepted above, and 5, 9, 100 and -1 are refused here. A refused call
  // still consumes its arguments, and the six calls leave six errors.
  EXPECT_EQ(CallProcedure(1, kCreateSegmentSet, {IntArg(5), IntArg(10)}), AfterArgs(2));
  CallProcedure(1, kCreateSegmentSet, {IntArg(-1), IntArg(10)});
  CallProcedure(1, kCreateSegmentSet, {IntArg(2), IntArg(0)});
  EXPECT_EQ(CallProcedure(1, kAddSegmentToSet, {IntArg(9), VectorArg(a), VectorArg(b)}),
            AfterArgs(3));
  CallProcedure(1, kSetSegmentSetLevel, {IntArg(5), FloatArg(1.0f)});
  CallProcedure(1, kFreeSegmentSet, {IntArg(100)});
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(errors(), std::vector<uint16_t>(6, 93));
}

// A set's storage is capacity segments of 32 bytes sized by one 32-bit byte count: a negative
// capacity or one whose byte count does not fit 32 bits is reported (error 93) and nothing is
// created; the largest capacity that fits is handed on.
TEST_F(WorldProcedureTest, CreateSegmentSetRefusesCapacitiesItsStorageCannotHold) {
  Record2(0x82196A80, "create");
  // 0x7FFFFFF segments need 0xFFFFFFE0 bytes, which still fits; one more needs 0x100000000, whose
  // low 32 bits are 0. -0x7FFFFFF would wrap to a harmless-looking 32 bytes, so checking the byte
  // count after the multiplication would not catch it.
  const struct {
    int32_t capacity;
    const char* call;  // nullptr: refused
  } cases[] = {
      {-1, nullptr},        {INT32_MIN, nullptr}, {-0x7FFFFFF, nullptr},
      {0x8000000, nullptr}, {INT32_MAX, nullptr}, {0x7FFFFFF, "create 3 7FFFFFF"},
      {1, "create 3 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    calls_.clear();
    // Errors pile up over the cases and are never cleared, so each case is judged by the growth
    // since this point.
    const size_t errors_before = errors().size();
    EXPECT_EQ(CallProcedure(1, kCreateSegmentSet, {IntArg(3), IntArg(c.capacity)}), AfterArgs(2));
    if (c.call == nullptr) {
      EXPECT_TRUE(calls_.empty());
      // Compares the whole list with copies of 93, which works because no other error is expected
      // from any case.
      EXPECT_EQ(errors(), std::vector<uint16_t>(errors_before + 1, 93));
    } else {
      EXPECT_EQ(calls_, std::vector<std::string>{c.call});
      EXPECT_EQ(errors().size(), errors_before);
    }
  }
}

TEST_F(WorldProcedureTest, RampChannelProceduresByIndex) {
  RegisterDouble<void(uint8_t, int32_t, uint8_t)>(
      0x82231750, [this](uint8_t c, int32_t d, uint8_t m) {
        calls_.push_back("switch " + std::to_string(c) + " " + std::to_string(d) + " " +
                         std::to_string(m));
      });
  // The level is converted to a float here: the integer 3 is logged as 3.000000, unlike the
  // segment level, which keeps the argument's bits.
  RegisterDouble<void(uint8_t, int32_t, float)>(0x82231950, [this](uint8_t c, int32_t d, float l) {
    calls_.push_back("ramp " + std::to_string(c) + " " + std::to_string(d) + " " +
                     std::to_string(l));
  });
  RegisterDouble<void(uint8_t)>(
      0x82231740, [this](uint8_t on) { calls_.push_back("on " + std::to_string(on)); });
  // The channel is cut to a byte, 300 to 44, and the duration loses its fraction, 2.9 to 2.
  EXPECT_EQ(CallProcedure(699, kRampChannels, {IntArg(300), FloatArg(2.9f), IntArg(1)}),
            AfterArgs(3));
  CallProcedure(700, kRampChannels, {IntArg(1), IntArg(60), IntArg(3)});
  // The low byte of 256 is 0, so this switches off rather than on.
  CallProcedure(701, kRampChannels, {IntArg(256)});
  // Index 698 is not served: its argument stays unread and the log gains no line.
  EXPECT_EQ(CallProcedure(698, kRampChannels, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(calls_, (std::vector<std::string>{"switch 44 2 1", "ramp 1 60 3.000000", "on 0"}));
}

}  // namespace
