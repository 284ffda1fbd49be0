// The object record forwarding procedures, run from assembled nodes through the procedure table
// against the object model's real flag-word and light setters (the descriptor's word +24, the
// light record's +0, +1 and +56 .. +60); the light-list and volume entries are doubles.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::CallLog;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::ObjectArg;

// Guest addresses of the four entries under test. Each is passed to CallProcedure with a procedure
// index, and the entry picks its behaviour from that index, so every test also calls an index its
// entry doesn't serve.
constexpr uint32_t kFlags24 = 0x8224C620;
constexpr uint32_t kLinkParams = 0x8224C710;
constexpr uint32_t kLightEnabled = 0x8224C5A0;
constexpr uint32_t kLinkState = 0x8224C468;

// Two objects are laid out in guest memory: kObject, the target the flag-word and link-parameter
// procedures act on, and object B, which scripts pass as an argument. The doubles append a line to
// log_ for each call, so a test can check both the order of calls and the pointers they received.
class RecordForwardingTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kDescriptor = 0x82958000;
  static constexpr uint32_t kLight = 0x82958400;
  static constexpr uint32_t kHandleB = 0x82959000;
  static constexpr uint32_t kObjectB = 0x82959100;
  static constexpr uint32_t kDescriptorB = 0x82959200;
  static constexpr uint32_t kLightB = 0x82959400;
  static constexpr uint32_t kListNodeB = 0x82959500;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The word 2 marks the owner as a game object. With 1 here the setter leaves the flag word
    // alone, as the end of the flag-word test shows.
    PlantU32(kOwner, 2);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kObject + 28, kLight);
    PlantBytes(kDescriptor, std::vector<uint8_t>(100, 0));
    PlantBytes(kLight, std::vector<uint8_t>(64, 0));
    // Object B, named by scripts: its descriptor's node is its handle.
    PlantU32(kHandleB, 2);
    // Handle and object refer to each other: the handle's +4 names the object, and the object's
    // descriptor names the handle at +12. Keep both directions in step when moving these
    // addresses.
    PlantU32(kHandleB + 4, kObjectB);
    PlantU32(kHandleB + 48, 0);
    PlantU32(kObjectB + 4, kDescriptorB);
    PlantU32(kObjectB + 28, kLightB);
    PlantU32(kDescriptorB + 12, kHandleB);
    PlantBytes(kLightB, std::vector<uint8_t>(64, 0));
    PlantU32(kLightB + 52, kListNodeB);
    LiveObject(kHandleB, kObjectB);
    // The doubles log pointer comparisons as 1 or 0, so "unlink 1" means the node was the one at
    // +52 of B's light record.
    RegisterDouble<void(uint32_t)>(0x82285408, [this](uint32_t node) {
      Add("unlink " + std::to_string(node == kListNodeB));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82285490, [this](uint32_t owner, uint32_t node) {
      Add("relink " + std::to_string(owner) + " " + std::to_string(node == kListNodeB));
    });
    RegisterDouble<uint32_t(uint32_t)>(0x8211F778, [this](uint32_t node) {
      Add("volume " + std::to_string(node == kHandleB));
      return volume_;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82120A68, [this](uint32_t light, uint32_t on) {
      Add("enabled " + std::to_string(light == kLightB) + " " + std::to_string(on));
    });
  }
  // The volume double reads this at call time, so a test may change it after SetUp; 0 stands for
  // no volume.
  uint32_t volume_ = 0;
};

TEST_F(RecordForwardingTest, FlagWordProceduresStoreSetClearOrApply) {
  struct Case {
    const char* name;
    uint32_t index;
    std::vector<int32_t> args;
    uint32_t after;
  };
  // Worked values: 446 gives 0xF0E | 0x101 = 0xF0F, 447 gives 0xF0E & ~0x00F = 0xF00, and 448 in
  // modes 0 and 2 gives 0xF0A | 0x0F0 = 0xFFA.
  const Case cases[] = {{"445 stores", 445, {0x0F0}, 0x0F0},
                        {"446 sets bits", 446, {0x101}, 0xF0F},
                        {"447 clears bits", 447, {0x00F}, 0xF00},
                        {"448 mode 0 sets bits", 448, {0x0F0, 0}, 0xFFA},
                        {"448 mode 2 sets bits", 448, {0x0F0, 2}, 0xFFA},
                        {"448 mode 5 zeroes", 448, {0x0F0, 5}, 0},
                        {"448 mode 6 leaves it", 448, {0x0F0, 6}, 0xF0A},
                        {"another index does nothing", 449, {0x0F0}, 0xF0A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kDescriptor + 24, c.index == 446 || c.index == 447 ? 0xF0E : 0xF0A);
    std::vector<tavo::test::script::ArgNode> args;
    for (int32_t a : c.args) args.push_back(IntArg(a));
    const uint32_t next = c.args.size() == 1
                              ? CallProcedure(c.index, kFlags24, {args[0]})
                              : CallProcedure(c.index, kFlags24, {args[0], args[1]});
    // Index 449 writes nothing, yet its one argument must still be consumed.
    EXPECT_EQ(next, AfterArgs(static_cast<uint32_t>(c.args.size())));
    EXPECT_EQ(ReadU32(kDescriptor + 24), c.after);
  }
  // A target that is no game object has nothing written.
  PlantU32(kOwner, 1);
  PlantU32(kDescriptor + 24, 0xF0A);
  CallProcedure(445, kFlags24, {IntArg(1)});
  EXPECT_EQ(ReadU32(kDescriptor + 24), 0xF0Au);
}

TEST_F(RecordForwardingTest, LinkParametersByIndexReachTheLightRecord) {
  struct Case {
    const char* name;
    uint32_t index;
    uint32_t consumed;
    uint8_t mode, a, b;
    float level;
  };
  // The parameters are cut to their low byte: 0x107 gives 7 and 300 gives 300 - 256 = 44. The
  // level is that unsigned byte turned into a float, so -1 arrives as 255.0 and not as -1.0.
  const Case cases[] = {{"438 takes no argument and writes zeros", 438, 0, 0, 0, 0, 0.0f},
                        {"439 one byte", 439, 1, 1, 7, 0, 0.0f},
                        {"440 three bytes, c = 300 keeps 44", 440, 3, 2, 7, 8, 44.0f},
                        {"another index writes -1 everywhere", 441, 0, 255, 255, 255, 255.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with nines, the last four bytes being 9.0f in big-endian order, so that the zeros
    // written by 438 can be told from bytes left untouched.
    PlantBytes(kLight + 56, std::vector<uint8_t>{9, 9, 9, 9, 0x41, 0x10, 0, 0});
    // Three arguments are supplied in every case; the returned position shows how many the index
    // really consumed.
    EXPECT_EQ(CallProcedure(c.index, kLinkParams, {IntArg(0x107), IntArg(8), IntArg(300)}),
              AfterArgs(c.consumed));
    EXPECT_EQ(ReadU8(kLight + 56), c.mode);
    EXPECT_EQ(ReadU8(kLight + 57), c.a);
    EXPECT_EQ(ReadU8(kLight + 58), c.b);
    EXPECT_EQ(ReadFloat(kLight + 60), c.level);
  }
}

TEST_F(RecordForwardingTest, LightEnabledReachesTheNamedObjectsLightAtIndexFourThirtyTwo) {
  // Only the low byte of the flag is passed on, so 0x102 is logged as 2. Index 433 consumes
  // nothing and adds no second log line.
  EXPECT_EQ(CallProcedure(432, kLightEnabled, {ObjectArg(kObjectB), IntArg(0x102)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(433, kLightEnabled, {ObjectArg(kObjectB), IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(log_, (CallLog{"enabled 1 2"}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(RecordForwardingTest, AForgedObjectIsRefusedAndNothingIsWritten) {
  constexpr uint32_t kForged = 0x82965000;  // a copy of object B's records, not a live object
  PlantU32(kForged + 4, kDescriptorB);
  PlantU32(kForged + 28, kLightB);
  // The forged copy shares B's descriptor and light, so only its own address gives it away. Both
  // calls still consume their arguments, and each reports error 76.
  EXPECT_EQ(CallProcedure(432, kLightEnabled, {ObjectArg(kForged), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(431, kLinkState, {ObjectArg(kForged), IntArg(1), IntArg(1)}),
            AfterArgs(3));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
  EXPECT_EQ(ReadU32(kHandleB + 48), 0u);
}

TEST_F(RecordForwardingTest, LinkStateMovesTheListNodeAndSetsTheFlagAndBytes) {
  struct Case {
    const char* name;
    int32_t a, b;
    uint32_t volume;
    CallLog log;
    uint32_t flags;
    uint8_t placement;
  };
  // Argument a picks the path: nonzero unlinks without asking for a volume, while zero asks first
  // and moves the node only if there is one, unlinking before relinking. Argument b sets or clears
  // 0x20000 in the handle's word +48 and lands in the light's byte +1.
  const Case cases[] = {
      {"a set: unlinked, the node flag from b", 1, 1, 0, {"unlink 1"}, 0x20000, 1},
      {"a clear, no volume: the flag and the bytes only", 0, 0, 0, {"volume 1"}, 0, 0},
      {"a clear: relinked to the volume's list", 0, 1, 0x82966000,
       {"volume 1", "unlink 1", "relink " + std::to_string(0x82966000) + " 1"}, 0x20000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    volume_ = c.volume;
    // The flag starts opposite to what b asks for, so each case must change it, while bit 0x1 has
    // to survive.
    PlantU32(kHandleB + 48, c.b != 0 ? 0x1 : 0x20001);
    // 7 is neither placement value, so a skipped write would show.
    PlantU8(kLightB, 7);
    EXPECT_EQ(CallProcedure(431, kLinkState, {ObjectArg(kObjectB), IntArg(c.a), IntArg(c.b)}),
              AfterArgs(3));
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(ReadU32(kHandleB + 48), c.flags | 0x1);
    EXPECT_EQ(ReadU8(kLightB), c.placement);
    EXPECT_EQ(ReadU8(kLightB + 1), c.b);
  }
  log_.clear();
  // Index 430 leaves its three arguments unconsumed and reaches none of the doubles.
  EXPECT_EQ(CallProcedure(430, kLinkState, {ObjectArg(kObjectB), IntArg(1), IntArg(1)}),
            AfterArgs(0));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
