// The sequence table: creation, lookups, the start that binds every actor, and an actor's freeing.
//   Table (100 bytes, pointer 0x82C07D74): +0 first sequence, +4, +8, +12 transform, +96 node.
//   Sequence: +0 first actor, +4 last, +8 count, +12 next, +16 previous, +24 started byte, +28
//   word, +32 name. Actor (400 bytes): +4 track data, +8 track entry, +268 object, +272 follow-up,
//   +276 controller, +284/+285 set bits, +286/+287 cleared, +288/+289 controller bytes, +290
//   place flag, +292 target node, +300 active, +301 play through an entry, +302/+304 and
//   +308/+312 runner switches, +332.. start sounds, +376 sub-list (first, last, count), +388 next.
//   Object: +0 core (+0x70 position, +0xC8 start frame, +0xFC word, +0x188 entry list, +0x194
//   bound actor), +4 info (+0x0C node, +0x20 flags, +0x24 value), +0x0C script slot (+0 store:
//   +4, +8 runners, +16 byte). Frame word 0x82C0628C; global stamp 0x82CA6588.
//   Callees: busy test 0x82131FE0, start sounds 0x82131B98, allocation 0x82189610, free
//   0x82189958, entry started 0x8213ECB8, controller setters 0x8213A0F0, 0x8213A100,
//   0x8213A108, 0x8213A120, evaluation 0x8211CDD0, runner switch 0x8223C6D0, identity 0x8221BF90,
//   node transforms 0x822F7370, 0x822F7558, 0x822F76B8, 0x822F7668, motion sync 0x821AD6A8.
#include <bit>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_sound_api.h"
#include "support/guest_test.h"

namespace tavo::engine::objects {
namespace {

constexpr uint32_t kTableWord = 0x82C07D74;
constexpr uint32_t kTable = 0x82A60000;
constexpr uint32_t kSequences = 0x82A61000;  // 0x200 apart
constexpr uint32_t kActors = 0x82A62000;     // 0x200 apart
constexpr uint32_t kObjects = 0x82A64000;    // 0x100 apart: object, info at +0x40
constexpr uint32_t kCores = 0x82A65000;      // 0x200 apart
constexpr uint32_t kNodes = 0x82A67000;      // 0x100 apart
constexpr uint32_t kTarget = 0x82A68000;
constexpr uint32_t kTargetGlobal = 0x82A68100;
constexpr uint32_t kGlobal = 0x82A68200;
constexpr uint32_t kEntry = 0x82A69000;
constexpr uint32_t kSlot = 0x82A6A000;
constexpr uint32_t kStore = 0x82A6A100;
constexpr uint32_t kName = 0x82A6B000;
constexpr uint32_t kClock = 0x82C0628C;

uint32_t Sequence(uint32_t i) { return kSequences + 0x200 * i; }
uint32_t Actor(uint32_t i) { return kActors + 0x200 * i; }
uint32_t Object(uint32_t i) { return kObjects + 0x100 * i; }
uint32_t Info(uint32_t i) { return Object(i) + 0x40; }
uint32_t Core(uint32_t i) { return kCores + 0x200 * i; }
uint32_t Node(uint32_t i) { return kNodes + 0x100 * i; }

class Sequences : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, -0.0f);  // A, told apart from a literal 0
    PlantU32(kClock, 900);
    PlantU32(kTableWord, kTable);
    PlantU32(kTable, Sequence(0));
    const char* names[] = {"Intro", "Bridge-Fall", "outro"};
    for (uint32_t i = 0; i < 3; ++i) {
      PlantU32(Sequence(i) + 12, i < 2 ? Sequence(i + 1) : 0);
      PlantU32(Sequence(i) + 16, i > 0 ? Sequence(i - 1) : 0);
      PlantString(Sequence(i) + 32, names[i]);
    }
    RegisterDouble<uint8_t(uint32_t)>(0x82131FE0, [this](uint32_t head) {
      busy_asked_.push_back(head);
      return busy_;
    });
    RegisterDouble<void(uint32_t)>(0x82131B98, [this](uint32_t actor) { log_.push_back("sounds"); sounds_.push_back(actor); });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [this](uint32_t size, uint32_t ch) {
      allocs_.push_back({size, ch});
      return next_alloc_;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t cell, uint32_t ch) {
      frees_.push_back({ReadU32(cell), ch});
      PlantU32(cell, 0);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8213ECB8, [this](uint32_t node, uint32_t entry) {
      started_.push_back({node, entry});
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8213A0F0, [this](uint32_t c, uint32_t v) { controller_.push_back({1, c, v}); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8213A100, [this](uint32_t c, uint32_t v) { controller_.push_back({2, c, v}); });
    RegisterDouble<void(uint32_t, uint8_t)>(0x8213A108, [this](uint32_t c, uint8_t v) { controller_.push_back({3, c, v}); });
    RegisterDouble<void(uint32_t, uint8_t)>(0x8213A120, [this](uint32_t c, uint8_t v) { controller_.push_back({4, c, v}); });
    // The evaluation takes the flag, four words (two, the value and the mode) and the position
    // A, the image's float at 0x82005390; the words must be 0 and the float A's word.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float)>(
        0x8211CDD0, [this](uint32_t node, uint32_t c, uint32_t flag, uint32_t a, uint32_t b,
                           uint32_t value, uint32_t /*length*/, uint32_t mode, float f) {
          evaluated_.push_back({node, c, flag});
          EXPECT_EQ((std::vector<uint32_t>{a, b, value, mode, std::bit_cast<uint32_t>(f)}),
                    (std::vector<uint32_t>{0, 0, 0, 0, ReadU32(0x82005390)}));
          return 1u;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8223C6D0, [this](uint32_t runner, uint32_t state, uint32_t quiet) {
          switched_.push_back({runner, state, quiet});
        });
    for (uint32_t a : {0x822F7370u, 0x822F7558u, 0x822F76B8u, 0x822F7668u})
      RegisterDouble<void(uint32_t)>(a, [this, a](uint32_t node) { moved_.push_back({a, node}); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AD6A8, [](uint32_t, uint32_t) {});
  }
  // Actor i of sequence s bound to object i (placed at node i, with core i).
  void PlantActor(uint32_t s, uint32_t i, uint32_t previous) {
    if (previous == 0) PlantU32(Sequence(s), Actor(i));
    else PlantU32(previous + 388, Actor(i));
    PlantU32(Sequence(s) + 4, Actor(i));
    PlantU32(Sequence(s) + 8, ReadU32(Sequence(s) + 8) + 1);
    PlantU32(Actor(i) + 268, Object(i));
    PlantU32(Object(i), Core(i));
    PlantU32(Object(i) + 4, Info(i));
    PlantU32(Info(i) + 0x0C, Node(i));
    PlantU32(Node(i), 2);
    PlantU32(Node(i) + 4, Object(i));
    PlantU32(Node(i) + 0x24, kGlobal);
  }

  uint8_t busy_ = 0;
  uint32_t next_alloc_ = kEntry;
  std::vector<uint32_t> busy_asked_, sounds_;
  std::vector<std::string> log_;
  std::vector<std::pair<uint32_t, uint32_t>> allocs_, frees_, started_, moved_;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> controller_, evaluated_, switched_;
};

TEST_F(Sequences, TheTableIsMadeAndForgotten) {
  next_alloc_ = 0x82A6C000;
  PlantU32(0x82A6C000 + 96, 0x55);
  std::vector<uint32_t> identities;
  RegisterDouble<void(uint32_t)>(0x8221BF90, [&](uint32_t t) { identities.push_back(t); });
  kCreateSequenceTable();
  EXPECT_EQ(ReadU32(kTableWord), 0x82A6C000u);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 0}}));
  EXPECT_EQ(identities, (std::vector<uint32_t>{0x82A6C000 + 12}));
  EXPECT_EQ(ReadU32(0x82A6C000 + 96), 0u);
  EXPECT_EQ(kGetFirstSequence(), 0u);
  kForgetSequenceTable();
  EXPECT_EQ(ReadU32(kTableWord), 0u);
  EXPECT_EQ(kGetFirstSequence(), 0u);
}

TEST_F(Sequences, LookupsByNameNumberAndRecord) {
  struct ByName {
    const char* name;
    uint32_t found;
  };
  for (const ByName& c : {ByName{"intro", Sequence(0)}, ByName{"BRIDGE-FALL", Sequence(1)},
                          ByName{"Outro", Sequence(2)}, ByName{"outr", 0},
                          ByName{"outro2", 0}}) {
    PlantString(kName, c.name);
    EXPECT_EQ(kFindNamedListRecord(kName), c.found) << c.name;
  }
  EXPECT_EQ(kFindNamedListRecord(0), 0u);
  EXPECT_EQ(kGetSequenceIndex(Sequence(2)), 2);
  EXPECT_EQ(kGetSequenceIndex(Sequence(0)), 0);
  EXPECT_EQ(kGetSequenceIndex(0), -1);
  EXPECT_EQ(kGetSequenceByIndex(2), Sequence(2));
  EXPECT_EQ(kGetSequenceByIndex(-4), Sequence(0));
  EXPECT_EQ(kGetSequenceByIndex(3), 0u);
  PlantU32(Sequence(2) + 12, Sequence(0));  // a circle of sequences ends
  EXPECT_EQ(kGetSequenceByIndex(0x7FFFFFFF), 0u);
  PlantString(kName, "missing");
  EXPECT_EQ(kFindNamedListRecord(kName), 0u);
  PlantU32(Sequence(2) + 12, 0);
  // A name that fills its field without terminator is compared within the field only.
  for (uint32_t i = 0; i < 257; ++i) PlantU8(Sequence(1) + 32 + i, 'Q');
  PlantString(kName, std::string(256, 'q'));
  EXPECT_EQ(kFindNamedListRecord(kName), Sequence(1));
  PlantString(kName, std::string(257, 'q'));
  EXPECT_EQ(kFindNamedListRecord(kName), 0u);
  // A chain of previous sequences in a circle ends.
  PlantU32(Sequence(0) + 16, Sequence(2));
  EXPECT_GE(kGetSequenceIndex(Sequence(1)), 1);
  PlantU32(Sequence(0) + 16, 0);
  EXPECT_EQ(kGetFirstSequence(), Sequence(0));
  PlantU32(kTableWord, 0);
  PlantString(kName, "intro");
  EXPECT_EQ(kFindNamedListRecord(kName), 0u);
  EXPECT_EQ(kGetSequenceIndex(Sequence(2)), -1);
  EXPECT_EQ(kGetSequenceByIndex(0), 0u);
}

TEST_F(Sequences, ABusySequenceIsLeftAlone) {
  busy_ = 1;
  PlantU32(Sequence(0) + 28, 0x99);
  kStartSequence(Sequence(0));
  EXPECT_EQ(busy_asked_, (std::vector<uint32_t>{Sequence(0)}));
  EXPECT_EQ(ReadU8(Sequence(0) + 24), 0);
  EXPECT_EQ(ReadU32(Sequence(0) + 28), 0x99u);
  kStartSequence(0);  // no sequence: nothing is asked
  EXPECT_EQ(busy_asked_.size(), 1u);
}

TEST_F(Sequences, StartBindsEveryActorInOrder) {
  PlantActor(0, 0, 0);
  PlantActor(0, 1, Actor(0));
  // Actor 0 plays through a track entry; actor 1 drives its controller and switches scripts.
  PlantU8(Actor(0) + 301, 1);
  PlantU8(Actor(0) + 288, 4);
  PlantU8(Actor(0) + 284, 1);
  PlantU32(Actor(1) + 4, 0x82A6D000);    // track data
  PlantU32(Actor(1) + 272, 0x82A6E000);  // follow-up
  PlantU32(Actor(1) + 276, 0x82A6F000);  // controller
  PlantU8(Actor(1) + 288, 7);
  PlantU8(Actor(1) + 289, 8);
  PlantU8(Actor(1) + 285, 1);
  PlantU8(Actor(1) + 286, 1);
  PlantU8(Actor(1) + 302, 1);
  PlantU32(Actor(1) + 304, 0x31);
  PlantU8(Actor(1) + 308, 1);
  PlantU32(Actor(1) + 312, 0x32);
  PlantU32(Object(1) + 0x0C, kSlot);
  PlantU32(kSlot, kStore);
  PlantU32(kStore + 4, 0x82A6A200);
  PlantU32(kStore + 8, 0x82A6A300);
  PlantU8(kStore + 16, 0);
  PlantU32(Info(0) + 0x20, 0x1);
  PlantU32(Info(1) + 0x24, 0x2);
  kStartSequence(Sequence(0));

  EXPECT_EQ(ReadU8(Sequence(0) + 24), 1);
  EXPECT_EQ(ReadU32(Sequence(0) + 28), 0u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(ReadU8(Actor(i) + 300), 1) << i;
    EXPECT_EQ(ReadU32(Core(i) + 0x194), Actor(i)) << i;
    EXPECT_EQ(ReadU32(Core(i) + 0xC8), 900u) << i;
    EXPECT_EQ(ReadU32(Core(i) + 0xFC), 0xFFFFFFFFu) << i;
    EXPECT_EQ(ReadU32(Info(i) + 0x24) & 0x400000, 0x400000u) << i;
  }
  EXPECT_EQ(sounds_, (std::vector<uint32_t>{Actor(0), Actor(1)}));
  // Actor 0: a 40-byte entry from the second channel, appended to the core's list.
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{40, 1}}));
  EXPECT_EQ(ReadU32(Actor(0) + 8), kEntry);
  EXPECT_EQ(ReadU32(kEntry + 12), Actor(0));
  EXPECT_EQ(ReadU32(kEntry + 20), 900u);
  EXPECT_EQ(ReadU32(kEntry + 24), 0u);
  EXPECT_EQ(ReadU32(kEntry + 28), 5u);
  EXPECT_EQ(ReadU8(kEntry + 37), 1);
  EXPECT_EQ(started_, (std::vector<std::pair<uint32_t, uint32_t>>{{Node(0), kEntry}}));
  EXPECT_EQ(ReadU32(Core(0) + 0x188), kEntry);
  EXPECT_EQ(ReadU32(Info(0) + 0x20), 0x10001u);
  // Actor 1: the controller set and evaluated, both runners switched.
  EXPECT_EQ(controller_, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                             {1, 0x82A6F000, 0x82A6D000}, {2, 0x82A6F000, 0x82A6E000},
                             {3, 0x82A6F000, 7}, {4, 0x82A6F000, 8}}));
  EXPECT_EQ(evaluated_, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                            {Node(1), 0x82A6F000, 1}}));
  EXPECT_EQ(switched_, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                           {0x82A6A200, 0x31, 1}, {0x82A6A300, 0x32, 0}}));
  EXPECT_EQ(ReadU8(Actor(1) + 286), 0);
  EXPECT_EQ(ReadU32(Info(1) + 0x20), 0x8000u);
}

TEST_F(Sequences, UnsetSwitchesAndTargetsAreSkipped) {
  PlantActor(0, 0, 0);
  PlantU32(Actor(0) + 276, 0x82A6F000);
  PlantU32(Actor(0) + 272, 0x82A6F000);  // the follow-up is the controller itself: 0 is given
  PlantU8(Actor(0) + 302, 1);            // state 0: no switch
  PlantU32(Object(0) + 0x0C, kSlot);
  PlantU32(kSlot, kStore);
  PlantU8(Actor(0) + 290, 1);  // placed at a target that is not there
  kStartSequence(Sequence(0));
  EXPECT_TRUE(switched_.empty());
  EXPECT_TRUE(moved_.empty());
  EXPECT_EQ(std::get<2>(controller_[1]), 0u);
  // With a target the node is moved onto it and its subtree brought along.
  PlantU32(Actor(0) + 292, kTarget);
  PlantU32(kTarget + 0x24, kTargetGlobal);
  PlantFloat(kTargetGlobal + 0x34, 12.5f);
  PlantU32(Node(0) + 8, Node(5));  // one child
  PlantU32(Node(5) + 20, 0);
  PlantU32(0x82CA6588, 77);
  kStartSequence(Sequence(0));
  EXPECT_EQ(moved_, (std::vector<std::pair<uint32_t, uint32_t>>{
                        {0x822F7370, Node(0)}, {0x822F7558, Node(0)}, {0x822F76B8, Node(5)},
                        {0x822F7668, Node(0)}}));
  EXPECT_EQ(ReadFloat(kGlobal + 0x34), 12.5f);
  EXPECT_EQ(ReadU32(Node(0) + 40), 77u);
}

TEST_F(Sequences, ATargetOrNodeWithoutPlacementMovesNothing) {
  PlantActor(0, 0, 0);
  PlantU8(Actor(0) + 290, 1);
  PlantU32(Actor(0) + 292, kTarget);
  PlantU32(kTargetGlobal + 0x34, 0);
  PlantFloat(kGlobal + 0x34, 3.0f);
  PlantU32(0x82CA6588, 77);
  PlantU32(Node(0) + 40, 5);
  struct Case {
    uint32_t target_global, node_global;
  };
  for (const Case& c : {Case{0, kGlobal}, Case{kTargetGlobal, 0}}) {
    moved_.clear();
    PlantU32(kTarget + 0x24, c.target_global);
    PlantU32(Node(0) + 0x24, c.node_global);
    PlantFloat(kTargetGlobal + 0x34, 12.5f);
    kStartSequence(Sequence(0));
    EXPECT_EQ(ReadFloat(kGlobal + 0x34), 3.0f) << c.target_global;
    EXPECT_EQ(ReadU32(Node(0) + 40), 5u) << c.target_global;
    for (const auto& [entry, node] : moved_) EXPECT_EQ(entry, 0x822F7370u) << c.target_global;
    EXPECT_EQ(ReadU8(Actor(0) + 300), 1) << c.target_global;  // the actor is bound all the same
  }
}

TEST_F(Sequences, FreeingAnActorFreesItsSubListFirst) {
  const uint32_t actor = Actor(0);
  const uint32_t e1 = 0x82A6C000, e2 = 0x82A6C100;
  PlantU32(actor + 376, e1);
  PlantU32(actor + 380, e2);
  PlantU32(actor + 384, 2);
  PlantU32(e1 + 8, e2);
  PlantU32(e1 + 16, actor + 376);
  PlantU32(e2 + 12, e1);
  PlantU32(e2 + 16, actor + 376);
  kFreeSequenceActor(vdk::GuestPtr<AttachmentRecord>(actor));
  EXPECT_EQ(frees_, (std::vector<std::pair<uint32_t, uint32_t>>{{e1, 0}, {e2, 0}, {actor, 0}}));
  EXPECT_EQ(ReadU32(actor + 384), 0u);
  EXPECT_EQ(ReadU32(e1 + 8), 0u);
}

TEST_F(Sequences, ASubListThatDoesNotNameItsEntryEnds) {
  const uint32_t actor = Actor(0);
  PlantU32(actor + 376, 0x82A6C000);
  PlantU32(0x82A6C000 + 16, 0x82A6CF00);  // owned by another header
  kFreeSequenceActor(vdk::GuestPtr<AttachmentRecord>(actor));
  EXPECT_EQ(frees_.back(), (std::pair<uint32_t, uint32_t>{actor, 0}));
}

}  // namespace
}  // namespace tavo::engine::objects
