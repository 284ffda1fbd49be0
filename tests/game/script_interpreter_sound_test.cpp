// The sound event, slot, flag and object entry procedures and the sound and volume built-ins, run
// from assembled procedure calls through the image's procedure table, with doubles for the sound
// layer, the volume settings, the object layer and the animation layer.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "frontend/ui/ui_api.h"
#include "motion/animation/animation_api.h"
#include "script_interpreter_fixture.h"
#include "sound/api/sound_api.h"

namespace tavo::test::script {
namespace {

namespace snd = tavo::sound::api;
namespace objects = tavo::engine::objects;

// Table of category words, 4 bytes apart. Handlers read a category from here instead of holding it
// as a constant, so the words planted in SetUp show up in the logged calls and tell which table
// entry a built-in index selects.
constexpr uint32_t kCategories = 0x828373E8;
constexpr uint32_t kScale = 0x8200933C;
// Holds a nonzero mode only while a procedure is playing an event, so the event double samples it
// during the call and Run checks that it is back at 0 afterwards.
constexpr uint32_t kModeByte = 0x82B3CB24;
constexpr uint32_t kAnimation = 0x82970000;  // the owner's animation component
constexpr uint32_t kAnimationSet = 0x82970200;
constexpr uint32_t kChannels = 0x82970400;  // 140-byte entries
constexpr uint32_t kLink = 0x82970800;      // the owner's link record (object +40)
constexpr uint32_t kEmitter = 0x82970900;   // the owner's component (object +36)
// Entries are 40 bytes apart, and the word at +32 of an entry is the address of its flag byte.
constexpr uint32_t kFlagTable = 0x82970A00;
constexpr uint32_t kNamed = 0x82971000;  // a named object and its descriptor
constexpr uint32_t kNamedDescriptor = 0x82971100;
constexpr uint32_t kNamedHandle = 0x82971200;
constexpr uint32_t kText = 0x82972000;
constexpr uint32_t kEvent = 0x82973000;  // a sound event record of the game's data (52 bytes)

// As a signed number -2, which selects all instances; for pause and resume it turns into the push
// and pop calls instead of a category call.
constexpr uint32_t kAll = 0xFFFFFFFE;
// As a signed number -1: no category, target or entry, depending on the argument position it is
// logged in.
constexpr uint32_t kNone = 0xFFFFFFFF;
// 39 and 40 both report a built-in index its handler does not know; which of the two is used
// depends on the handler. 16 reports an entry number past the object's entries.
constexpr uint16_t kError39 = 39;
constexpr uint16_t kError40 = 40;
constexpr uint16_t kErrorIndex = 16;

// Planted value of category word k. For k from 0 to 9 this gives 0x100 to 0x109, all distinct and
// apart from -1 and -2, so a log line names exactly one table entry.
uint32_t Category(uint32_t k) {
  return 0x100 + k;
}

// Builds the text that both the doubles and the expectations use, so a logged call and its
// expected form compare as plain strings. Arguments are printed as signed decimals: Call("stop",
// {kNone}) gives "stop -1" and Category(1) gives "257".
std::string Call(const char* name, std::initializer_list<uint32_t> args) {
  std::string text = name;
  for (const uint32_t a : args)
    text += " " + std::to_string(static_cast<int32_t>(a));
  return text;
}

// Runs one built-in procedure at a time through the evaluator and compares the ordered log of the
// service calls it made. The doubles write to calls_, which Run empties before each evaluation,
// while the script errors of the fixture add up over a whole test.
class SoundTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    // Tests that need another word, such as -2 in word 2, overwrite it after this loop.
    for (uint32_t k = 0; k < 10; ++k)
      PlantU32(kCategories + 4 * k, Category(k));
    PlantFloat(kScale, 100.0f);
    PlantU32(kObject + 0, kAnimation);
    PlantU32(kObject + 36, kEmitter);
    PlantU32(kObject + 40, kLink);
    PlantU32(kAnimation + 0x14, kAnimationSet);
    // -1 here means that the animation set has no default entry; tests of the default entry plant
    // a 2 over it.
    PlantU32(kAnimationSet + 0x44, 0xFFFFFFFF);
    // An object argument is followed from the object to its descriptor (+4) and on to its handle
    // (+12). The link test expects that handle, not the object's address, to reach the animation
    // layer.
    PlantU32(kNamed + 4, kNamedDescriptor);
    PlantU32(kNamedDescriptor + 12, kNamedHandle);
    PlantU32(kNamedHandle + 4, kNamed);  // the handle names its object again
    LiveObject(kNamedHandle, kNamed);
    RegisterDoubles();
  }

  // Plants the handler at the procedure index and runs call(index; args) followed by an end
  // node; answers the node the call returned as an index into the array.
  uint32_t Run(uint32_t handler, uint32_t index, const std::vector<AssembledNode>& args) {
    // The slot is planted anew for each run because one handler serves several indices and picks
    // its behaviour from the index in the call node. This also lets a test run a handler under an
    // index it does not accept.
    PlantSlot(kProcedureTable, 8, index, handler);
    ScriptNodes nodes;
    // The call sits at depth 0 and its arguments at depth 1, so the closing end node at depth 0 is
    // what bounds the argument list.
    nodes.Add(kTypeCallProcedure, index, 0);
    for (const AssembledNode& a : args)
      nodes.Add(a.type, a.payload, a.depth);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    // Cleared after planting, so the log holds just this evaluation. errors() is not cleared,
    // which is why later expectations in a test list earlier errors too.
    calls_.clear();
    const uint32_t next = Evaluate(kNodes);
    EXPECT_EQ(ReadU8(kModeByte), 0u);  // 0 again after every procedure
    // Nodes are 8 bytes, so this is the index of the end node when all arguments were passed over:
    // with two arguments the call is node 0, the arguments are 1 and 2, and the result is 3. A
    // handler that rejects its index must still give this number, or the script would resume
    // inside the arguments.
    return (next - kNodes) / 8;
  }

  static AssembledNode Int(int32_t v) { return {static_cast<uint32_t>(v), 0, 1, kTypeInteger}; }
  // The payload holds the float's bit pattern, not a converted number; NaN cases write the pattern
  // 0x7FC00000 directly instead.
  static AssembledNode Flt(float f) { return {std::bit_cast<uint32_t>(f), 0, 1, kTypeFloat}; }
  // An event argument is the address of its data record, passed as an integer.
  static AssembledNode Event() { return {kEvent, 0, 1, kTypeInteger}; }

  void Log(std::string text) { calls_.push_back(std::move(text)); }

  // Each double that logs does so with its arguments in the order received, so comparing the whole
  // vector checks the sequence of calls as well as their values.
  void RegisterDoubles() {
    RegisterDouble(snd::kStopSoundInstance, [this](uint32_t id) { Log(Call("stop", {id})); });
    RegisterDouble(snd::kPauseSoundInstance, [this](uint32_t id) { Log(Call("pause", {id})); });
    RegisterDouble(snd::kResumeSoundInstance, [this](uint32_t id) { Log(Call("resume", {id})); });
    RegisterDouble(snd::kPushSoundPause, [this]() { Log("push"); });
    RegisterDouble(snd::kPopSoundPause, [this]() { Log("pop"); });
    RegisterDouble(snd::kSetSoundParameterByName, [this](uint32_t c, uint32_t v) {
      Log(Call("parameter", {c, v}));
    });
    RegisterDouble(snd::kStopTrackedSound, [this]() { Log("stop tracked"); });
    // Models a single pending event: the first call writes it to the caller's word, empties
    // pending_ and answers 1; a further call answers 0 and leaves the word untouched.
    RegisterDouble(snd::kTakePendingSoundEvent, [this](uint32_t word) {
      Log("take");
      if (pending_ == 0) return 0u;
      PlantU32(word, pending_);
      pending_ = 0;
      return 1u;
    });
    RegisterDouble(snd::kPlaySoundEvent, [this](int32_t a, int32_t b, uint32_t c, uint32_t e,
                                                uint32_t x, uint32_t y) {
      Log(Call("play", {static_cast<uint32_t>(a), static_cast<uint32_t>(b), c, e, x, y}));
      return -2;
    });
    RegisterDouble(snd::kPlayRegisteredSoundEvent, [this](uint32_t first, uint32_t target,
                                                          uint32_t entry, uint32_t category,
                                                          uint32_t event, uint32_t c, uint32_t d) {
      // The mode byte is appended as an eighth value here because it is 0 again by the time Run
      // returns; this is the only point where a test can see it.
      Log(Call("event", {first, target, entry, category, event, c, d, ReadU8(kModeByte)}));
      return -2;
    });
    RegisterDouble(snd::kPlaySoundByCategory,
                   [this](uint32_t target, uint32_t entry, uint32_t category, uint32_t event,
                          uint32_t c, uint32_t d, uint32_t second) {
                     Log(Call("by category", {target, entry, category, event, c, d, second}));
                     return -2;
                   });
    // Setting and removing a group log the same name and differ in their argument count:
    // "operation 5 6" against "operation 9".
    RegisterDouble(snd::kSetSoundLimitGroup, [this](uint32_t a, uint32_t b) {
      Log(Call("operation", {a, b}));
      return 7u;
    });
    RegisterDouble(snd::kRemoveSoundLimitGroup, [this](uint32_t a) {
      Log(Call("operation", {a}));
      return 7u;
    });
    RegisterDouble(snd::kLoadSoundBankList, [this](uint32_t n) { Log(Call("load", {n})); });
    RegisterDouble(snd::kUnloadSoundBank, [this](uint32_t n) {
      Log(Call("unload", {n}));
      return 1u;
    });
    RegisterDouble(snd::kSoundEngineNoOpA,
                   [this](int32_t n) { Log(Call("noop a", {static_cast<uint32_t>(n)})); });
    RegisterDouble(snd::kSoundEngineNoOpB, [this](uint8_t b) { Log(Call("noop b", {b})); });
    RegisterDouble(snd::kSoundEngineNoOpC, [this](uint32_t e, uint32_t a, uint32_t c, uint32_t b) {
      Log(Call("noop c", {e, a, c, b}));
    });
    // Scaled by 4 so that quarters survive the cast to an integer: 3.0 is logged as 12. An integer
    // argument passed on as raw bits instead of being converted would be logged as 0.
    RegisterDouble(snd::kEmptySoundFloatHook,
                   [this](float f) { Log(Call("float hook", {static_cast<uint32_t>(f * 4)})); });
    RegisterDouble(snd::kSoundZeroQuery, [this](uint32_t c) {
      Log(Call("zero query", {c}));
      return 0u;
    });
    RegisterDouble(snd::kGetSoundFlagTable, []() { return kFlagTable; });
    // Two entries, so the numbers 1 and 2 are in range for the flag procedure.
    RegisterDouble(snd::kGetSoundFlagCount, []() { return 2u; });
    RegisterDouble(snd::kSoundWildcardName, [this]() {
      Log("wildcard");
      return 0u;
    });
    RegisterDouble(engine::game::kSetMovieAndSoundVolume,
                   [this](int32_t v) { Log(Call("movie volume", {static_cast<uint32_t>(v)})); });
    RegisterDouble(engine::game::kSetVolumeSettingA,
                   [this](int32_t v) { Log(Call("volume a", {static_cast<uint32_t>(v)})); });
    RegisterDouble(engine::game::kSetVolumeSettingB,
                   [this](int32_t v) { Log(Call("volume b", {static_cast<uint32_t>(v)})); });
    RegisterDouble(engine::game::kSetVolumeSettingC,
                   [this](int32_t v) { Log(Call("volume c", {static_cast<uint32_t>(v)})); });
    RegisterDouble(engine::game::kSetVolumeSettingD,
                   [this](int32_t v) { Log(Call("volume d", {static_cast<uint32_t>(v)})); });
    // The text address encodes the id, so the bank calls show which id was looked up: id 3 gives
    // kText + 3.
    RegisterDouble(frontend::ui::kGetLocalizedText, [](uint32_t id) { return kText + id; });
    RegisterDouble(motion::animation::kSetLinkNode, [this](uint32_t link, uint32_t node) {
      Log(Call("link", {link, node}));
    });
    // The pair is handed over by address, so its two words are read while the call is running.
    RegisterDouble(motion::animation::kApplyAnimationPair, [this](uint32_t pair) {
      Log(Call("pair", {ReadU32(pair), ReadU32(pair + 4)}));
    });
    RegisterDouble(
        objects::kSetSoundEmitterEnabled,
        [this](objects::ObjectPtr o, vdk::GuestPtr<objects::SoundEmitterComponent> e, uint8_t on) {
          Log(Call("active", {o.address(), e.address(), on}));
        });
    RegisterDouble(objects::kMarkChannelForSound, [this](vdk::GuestPtr<vdk::be_u32> o, uint16_t n) {
      Log(Call("select", {o.address(), n}));
    });
    RegisterDouble(objects::kClearPartByteB,
                   [this](vdk::GuestPtr<objects::GameObject> o, uint16_t n) {
                     Log(Call("clear entry", {o.address(), n}));
                     return 0u;
                   });
    RegisterDouble(objects::kStoreGlobalSlot, [this](uint32_t value, int32_t slot) {
      Log(Call("store slot", {value, static_cast<uint32_t>(slot)}));
    });
    // The answer is an arbitrary word that the test then expects, unchanged, as the event of the
    // play call.
    RegisterDouble(objects::kLoadGlobalSlot, [this](int32_t slot) {
      Log(Call("load slot", {static_cast<uint32_t>(slot)}));
      return 0x5107u;
    });
  }

  std::vector<std::string> calls_;
  // Event the next take call hands out; 0 means none is pending.
  uint32_t pending_ = 0;
};

using Calls = std::vector<std::string>;

// The category words are not in index order: stop 772, 773, 774 and 775 use words 0, 1, 3 and 4,
// and 776 uses word 2. An index outside the handler's range falls back to -1 and reports no error.
TEST_F(SoundTest, StopPauseAndResumeSelectTheirCategory) {
  // With -2 in word 2, stop passes the value on as it is, whereas pause and resume must recognise
  // it and call push or pop.
  PlantU32(kCategories + 8, kAll);  // word 2 names every instance
  struct Case {
    uint32_t handler, index;
    bool argument;
    Calls calls;
  };
  const Case cases[] = {
      {0x822639A0, 772, false, {Call("stop", {Category(0)})}},
      {0x822639A0, 773, false, {Call("stop", {Category(1)})}},
      {0x822639A0, 774, false, {Call("stop", {Category(3)})}},
      {0x822639A0, 775, false, {Call("stop", {Category(4)})}},
      {0x822639A0, 776, false, {Call("stop", {kAll})}},
      {0x822639A0, 777, false, {Call("stop", {kAll})}},
      {0x822639A0, 771, false, {Call("stop", {kNone})}},
      {0x82263A48, 794, true, {Call("pause", {Category(0)})}},
      {0x82263A48, 796, true, {Call("pause", {Category(3)})}},
      {0x82263A48, 798, true, {"push"}},  // word 2 holds -2
      {0x82263A48, 799, true, {"push"}},
      {0x82263A48, 793, true, {Call("pause", {kNone})}},
      {0x82263AF8, 801, true, {Call("resume", {Category(1)})}},
      {0x82263AF8, 804, true, {"pop"}},
      {0x82263AF8, 805, true, {"pop"}},
      {0x82263AF8, 806, true, {Call("resume", {kNone})}},
  };
  for (const Case& c : cases) {
    std::vector<AssembledNode> args;
    // Pause and resume take one argument that must be passed over but never reaches the sound
    // layer: the 3 appears in none of the expected calls.
    if (c.argument) args.push_back(Int(3));
    EXPECT_EQ(Run(c.handler, c.index, args), args.size() + 1) << c.index;
    EXPECT_EQ(calls_, c.calls) << c.index;
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(SoundTest, CategoryParametersAndVolumes) {
  const std::pair<uint32_t, Calls> cases[] = {
      {789, {Call("parameter", {Category(6), 44})}}, {790, {Call("parameter", {Category(5), 44})}},
      {791, {Call("parameter", {Category(7), 44})}}, {792, {Call("parameter", {Category(8), 44})}},
      {793, {Call("parameter", {Category(9), 44})}}, {788, {Call("parameter", {kNone, 44})}},
  };
  // An unknown index (788) still sets the parameter, with category -1 and no error, unlike the
  // volume procedure below, which reports 39 and calls nothing.
  for (const auto& [index, calls] : cases) {
    Run(0x82263E18, index, {Int(44)});
    EXPECT_EQ(calls_, calls) << index;
  }
  const std::pair<uint32_t, const char*> volumes[] = {{784, "movie volume"},
                                                      {785, "volume a"},
                                                      {786, "volume b"},
                                                      {787, "volume c"},
                                                      {788, "volume d"}};
  for (const auto& [index, name] : volumes) {
    EXPECT_EQ(Run(0x82263F20, index, {Int(200)}), 2u);
    EXPECT_EQ(calls_, Calls{Call(name, {200})});
  }
  EXPECT_EQ(Run(0x82263F20, 783, {Int(200)}), 2u);
  EXPECT_TRUE(calls_.empty());
  // A single entry, which also shows that none of the parameter and volume runs before it reported
  // an error.
  EXPECT_EQ(errors(), std::vector<uint16_t>{kError39});
}

TEST_F(SoundTest, SoundControlByIndex) {
  PlantU32(kEmitter, 0);
  Run(0x82263BA8, 753, {});
  EXPECT_EQ(calls_, Calls{"stop tracked"});
  Run(0x82263BA8, 754, {});
  EXPECT_EQ(calls_, Calls{"take"});  // no pending event: nothing played
  pending_ = 0x55;
  Run(0x82263BA8, 754, {});
  // The word written by the take call, 0x55, is what gets played, under category word 3 and with
  // -1 for both leading ids.
  EXPECT_EQ(calls_, (Calls{"take", Call("play", {kNone, kNone, Category(3), 0x55, 0, 0})}));
  Run(0x82263BA8, 780, {Int(5), Int(6)});
  EXPECT_EQ(calls_, Calls{Call("operation", {5, 6})});
  Run(0x82263BA8, 781, {Int(9)});
  EXPECT_EQ(calls_, Calls{Call("operation", {9})});
  // The text id is signed: -1 must reach the lookup as it is, giving kText - 1.
  Run(0x82263BA8, 782, {Int(-1)});
  EXPECT_EQ(calls_, Calls{Call("load", {kText - 1})});
  Run(0x82263BA8, 783, {Int(3)});
  EXPECT_EQ(calls_, Calls{Call("unload", {kText + 3})});
  // The switch reaches the emitter as one byte, so 0x101 arrives as 1.
  Run(0x82263BA8, 752, {Int(0x101)});
  EXPECT_EQ(calls_, Calls{Call("active", {kObject, kEmitter, 1})});
  Run(0x82263BA8, 751, {{kNamed, 0, 1, kTypeObject}});
  // The owner's own link record comes from its +40 word; the node it is linked to is the handle of
  // the named object.
  EXPECT_EQ(calls_, Calls{Call("link", {kLink, kNamedHandle})});
  PlantU32(kObject + 40, 0);  // no link record: nothing
  Run(0x82263BA8, 751, {{kNamed, 0, 1, kTypeObject}});
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(errors().empty());
}

TEST_F(SoundTest, SoundControlUnderAnotherIndexIsAScriptErrorAndSkipsItsArguments) {
  // 760 is an event index, not a control index. Answering 3 proves that both arguments were
  // skipped although nothing was done with them.
  EXPECT_EQ(Run(0x82263BA8, 760, {Int(1), Int(2)}), 3u);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(errors(), std::vector<uint16_t>{kError40});
}

TEST_F(SoundTest, EmptySoundCallsOnlyEvaluate) {
  Run(0x822638E0, 770, {Int(5), Int(6)});
  // The two indices differ in the first value and the category: 770 passes the owner with word 1,
  // 769 passes -1 with word 4. The script's 5 and 6 end up on either side of the category.
  EXPECT_EQ(calls_, Calls{Call("noop c", {kOwner, 5, Category(1), 6})});
  Run(0x822638E0, 769, {Int(5), Int(6)});
  EXPECT_EQ(calls_, Calls{Call("noop c", {kNone, 5, Category(4), 6})});
  Run(0x82263FC8, 100, {Flt(2.5f)});
  EXPECT_EQ(calls_, Calls{Call("noop a", {250})});
  // A NaN converts to the smallest 32-bit integer, 0x80000000, instead of to 0.
  Run(0x82263FC8, 100, {{0x7FC00000, 0, 1, kTypeFloat}});
  EXPECT_EQ(calls_, Calls{Call("noop a", {0x80000000})});
  // 3.0e7 times 100 is 3.0e9, above the largest signed 32-bit value of 2147483647, so the
  // conversion saturates at 0x7FFFFFFF.
  Run(0x82263FC8, 100, {Flt(3.0e7f)});
  EXPECT_EQ(calls_, Calls{Call("noop a", {0x7FFFFFFF})});
  Run(0x82264020, 101, {Int(0x1FF)});
  EXPECT_EQ(calls_, Calls{Call("noop b", {0xFF})});
  Run(0x82264060, 102, {Int(3)});
  EXPECT_EQ(calls_, Calls{Call("float hook", {12})});
  EXPECT_EQ(Run(0x822641E8, 814, {Int(1), Int(2), Int(3), Int(4), Int(5)}), 6u);
  EXPECT_EQ(Run(0x82264280, 815, {Int(1), Int(2)}), 3u);
  EXPECT_TRUE(errors().empty());
  // The same handlers under the next index up: each accepts one index only. 815 is valid for the
  // second handler but an error for the first, and the arguments are skipped either way.
  EXPECT_EQ(Run(0x822641E8, 815, {Int(1), Int(2), Int(3), Int(4), Int(5)}), 6u);
  EXPECT_EQ(Run(0x82264280, 816, {Int(1), Int(2)}), 3u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kError40, kError40}));
}

TEST_F(SoundTest, SoundSlotsAndTheFlagTable) {
  Run(0x822640A0, 811, {Int(4)});
  // The query's answer, 0 from the double, is what is stored in slot 4.
  EXPECT_EQ(calls_, (Calls{Call("zero query", {Category(3)}), Call("store slot", {0, 4})}));
  Run(0x822640A0, 812, {Int(4)});
  // The first value of -3 stands where the script gives no number of its own; event indices with
  // an extra number argument put that number there instead.
  EXPECT_EQ(calls_, (Calls{Call("load slot", {4}), Call("event", {0xFFFFFFFD, kNone, kNone,
                                                                  Category(3), 0x5107, 0, 0, 0})}));
  Run(0x822640A0, 813, {Int(4)});
  EXPECT_EQ(errors(), std::vector<uint16_t>{kError40});

  constexpr uint32_t kFlags = 0x82970B00;
  PlantU32(kFlagTable + 32, kFlags);
  // The second entry starts 40 bytes on, and its flag address again sits at +32.
  PlantU32(kFlagTable + 40 + 32, kFlags + 1);
  // Numbers count from 1: 2 clears the flag of the second entry, at table offset 40. 0, 3 and -1
  // lie outside 1 to 2 and must leave both flags at 1 without reporting an error.
  for (const int32_t n : {0, 3, -1, 2}) {
    PlantU8(kFlags, 1);
    PlantU8(kFlags + 1, 1);
    Run(0x82264140, 813, {Int(n)});
    EXPECT_EQ(ReadU8(kFlags), 1u) << n;
    EXPECT_EQ(ReadU8(kFlags + 1), n == 2 ? 0u : 1u) << n;
  }
  // Another index: tested before the argument is evaluated, and the argument skipped.
  int evaluated = 0;
  // The counter makes evaluation visible: the function would be called if the handler evaluated
  // its argument before testing the index.
  PlantFunction(300, [&](uint32_t, uint32_t first, uint32_t) {
    ++evaluated;
    return first;
  });
  EXPECT_EQ(Run(0x82264140, 814, {{300, 0, 1, kTypeCallFunction}}), 2u);
  EXPECT_EQ(evaluated, 0);
  // The first of the two errors comes from index 813 under the slot handler above, the second from
  // index 814 here.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kError40, kError40}));
}

TEST_F(SoundTest, SoundEventsByIndex) {
  struct Case {
    uint32_t index;
    std::vector<AssembledNode> args;
    std::string call;
  };
  // The index fixes the target (the owner or -1), the category word and the mode. 759 and 760
  // differ just in the mode byte, 0 against 2; 763 and 767 take the first value from their second
  // argument; 816 goes through the by-category call with two category words.
  const std::vector<Case> cases = {
      {755, {Event()}, Call("event", {0xFFFFFFFD, kOwner, kNone, Category(0), kEvent, 0, 0, 0})},
      {756, {Event()}, Call("event", {0xFFFFFFFD, kOwner, kNone, Category(1), kEvent, 0, 0, 0})},
      {759, {Event()}, Call("event", {0xFFFFFFFD, kNone, kNone, Category(3), kEvent, 0, 0, 0})},
      {760, {Event()}, Call("event", {0xFFFFFFFD, kNone, kNone, Category(3), kEvent, 0, 0, 2})},
      {763, {Event(), Int(4)}, Call("event", {4, kOwner, kNone, Category(0), kEvent, 0, 0, 0})},
      {767, {Event(), Int(4)}, Call("event", {4, kNone, kNone, Category(4), kEvent, 0, 0, 0})},
      {769, {Event()}, Call("event", {0xFFFFFFFD, kNone, kNone, kNone, kEvent, 0, 0, 0})},
      {816, {Event()}, Call("by category", {kNone, kNone, Category(4), kEvent, 0, 0, Category(7)})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(0x822642F0, c.index, c.args), c.args.size() + 1) << c.index;
    EXPECT_EQ(calls_, Calls{c.call}) << c.index;
  }
}

// The event is a record of the game's sound data: a word naming the image's constants, a
// built-in's table slot, a live game object's interior or memory that is not committed is
// reported (76) and plays no event (0), so the play writes nothing through it; -1 stays -1.
TEST_F(SoundTest, AnEventThatIsNoDataRecordIsRefused) {
  constexpr uint16_t kErrorBadAddress = 76;
  const struct {
    const char* what;
    uint32_t word;
  } cases[] = {{"an image constant", kScale},
               {"a built-in's table slot", 0x828398E8 + 8 * 100},
               {"a game object's interior", kObject + 8},
               {"uncommitted memory", 0x30000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run(0x822642F0, 755, {Int(static_cast<int32_t>(c.word))});
    EXPECT_EQ(calls_, Calls{Call("event", {0xFFFFFFFD, kOwner, kNone, Category(0), 0, 0, 0, 0})});
  }
  // One report for each refused word, in the order of the cases; the play call still happens, with
  // event 0.
  EXPECT_EQ(errors(), std::vector<uint16_t>(std::size(cases), kErrorBadAddress));
  Run(0x822642F0, 759, {Int(-1)});
  EXPECT_EQ(calls_, Calls{Call("event", {0xFFFFFFFD, kNone, kNone, Category(3), kNone, 0, 0, 0})});
  EXPECT_EQ(errors().size(), std::size(cases));
}

TEST_F(SoundTest, SoundEventsOnAnObjectsEntries) {
  // No entry array: entry -1, mode 1.
  Run(0x822642F0, 757, {Event(), Int(1)});
  // The entry is selected and the wildcard name fetched before the event is played. Without an
  // entry array, entry 1 is no error and the event is played with entry -1.
  EXPECT_EQ(calls_,
            (Calls{Call("select", {kObject, 1}), "wildcard",
                   Call("event", {0xFFFFFFFD, kOwner, kNone, Category(1), kEvent, 0, 0, 1})}));
  // With a count of 3, entry numbers 0 to 2 are valid. The first word of a 140-byte entry is what
  // the event receives, so entry 1 gives 0xE1 and entry 2, at offset 280, gives 0xE2.
  PlantU32(kAnimation + 0x94, kChannels);
  PlantU32(kAnimation + 0x98, 3);
  PlantU32(kChannels + 140, 0xE1);
  PlantU32(kChannels + 280, 0xE2);
  Run(0x822642F0, 765, {Event(), Int(6), Int(0x10001)});  // the entry number's low 16 bits
  EXPECT_EQ(calls_, (Calls{Call("select", {kObject, 1}), "wildcard",
                           Call("event", {6, kOwner, 0xE1, Category(1), kEvent, 0, 0, 1})}));
  Run(0x822642F0, 758, {Event()});  // no default entry: no selection
  EXPECT_EQ(calls_,
            (Calls{Call("event", {0xFFFFFFFD, kOwner, kNone, Category(1), kEvent, 0, 0, 1})}));
  // Index 758 takes no entry argument and uses this default, so the event now carries the word of
  // entry 2.
  PlantU32(kAnimationSet + 0x44, 2);
  Run(0x822642F0, 758, {Event()});
  EXPECT_EQ(calls_,
            (Calls{Call("select", {kObject, 2}), "wildcard",
                   Call("event", {0xFFFFFFFD, kOwner, 0xE2, Category(1), kEvent, 0, 0, 1})}));
  EXPECT_TRUE(errors().empty());
  // An entry past the object's entries: played without one, and a script error.
  Run(0x822642F0, 757, {Event(), Int(3)});
  // Just the last call is compared, so this leaves open whether a selection came before it.
  EXPECT_EQ(calls_.back(),
            Call("event", {0xFFFFFFFD, kOwner, kNone, Category(1), kEvent, 0, 0, 1}));
  EXPECT_EQ(errors(), std::vector<uint16_t>{kErrorIndex});
}

TEST_F(SoundTest, ObjectPairsAreScaledAndTruncated) {
  // 1.5 times 100 is 150. -2.259 times 100 is about -225.9 and is cut toward zero to -225;
  // rounding down would give -226.
  Run(0x822645C0, 809, {Flt(1.5f), Flt(-2.259f)});
  EXPECT_EQ(ReadU32(kLink), 150u);
  EXPECT_EQ(ReadU32(kLink + 4), static_cast<uint32_t>(-225));
  // NaN again becomes 0x80000000, and an integer argument is converted to a float before scaling,
  // so 3 gives 300.
  Run(0x822645C0, 809, {{0x7FC00000, 0, 1, kTypeFloat}, Int(3)});
  EXPECT_EQ(ReadU32(kLink), 0x80000000u);
  EXPECT_EQ(ReadU32(kLink + 4), 300u);
  // Index 810 hands the scaled pair to the animation layer, where 809 stores it in the link
  // record.
  Run(0x822645C0, 810, {Int(1), Int(2)});
  EXPECT_EQ(calls_, Calls{Call("pair", {100, 200})});
  PlantU32(kObject + 40, 0);
  Run(0x822645C0, 809, {Int(1), Int(2)});  // no link record: nothing stored
  EXPECT_TRUE(errors().empty());
  // An index the handler does not know still skips both arguments, hence 3.
  EXPECT_EQ(Run(0x822645C0, 808, {Int(1), Int(2)}), 3u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kError39});
}

TEST_F(SoundTest, ObjectEntryFlags) {
  // The entry number is 16 bits wide: 0x10005 arrives as 5.
  Run(0x82264710, 778, {Int(0x10005)});
  EXPECT_EQ(calls_, Calls{Call("clear entry", {kObject, 5})});
  Run(0x82264710, 779, {});
  EXPECT_TRUE(calls_.empty());  // no default entry
  PlantU32(kAnimationSet + 0x44, 2);
  // Index 779 takes no argument and works on the default entry; with -1 there, as in the run
  // before, it makes no call.
  Run(0x82264710, 779, {});
  EXPECT_EQ(calls_, Calls{Call("clear entry", {kObject, 2})});
  EXPECT_EQ(Run(0x82264710, 777, {Int(1)}), 2u);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(errors(), std::vector<uint16_t>{kError39});
}

}  // namespace
}  // namespace tavo::test::script
