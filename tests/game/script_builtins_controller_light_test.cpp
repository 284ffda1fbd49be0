// The controller slot built-ins and the light, material and renderer built-ins, run from
// assembled nodes through the procedure table; the input, renderer and scene entries they call
// are doubles that log their arguments.

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "script/input/input_records.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kOwner;
using tavo::test::script::kPendingTargetWord;
using tavo::test::script::kTypeCallProcedure;
using tavo::test::script::VectorArg;
using Log = tavo::test::script::CallLog;
using tavo::test::script::F;
using tavo::test::script::N;

// Runs script procedures by planting a handler for an index, evaluating a call node with its
// arguments, and comparing the text that the replaced entries add to a shared log. The two
// fixtures register those doubles in SetUp, so a test controls just the index and the arguments.
// Calls within one test append to the same log and the same error list, so the order of calls is
// part of what is expected unless the log is cleared in between. The address a call returns is
// compared with AfterArgs(n), which shows how many arguments the handler consumed, also when it
// refuses them or does nothing.
constexpr uint16_t kErrorUnservedIndex = 39;

// Fixture for the controller slot procedures. Each double writes a distinct word before its
// arguments, so a log line shows both which entry an index was routed to and what slot and value
// reached it.
class ControllerSlotTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kSetInputRecordCode = 0x8223DD38;
  static constexpr uint32_t kBinding = 0x82964000;  // a binding record of the game
  static constexpr uint32_t kSetPadSlotSetting = 0x8223DDB0;
  static constexpr uint32_t kSetPadSlotWords = 0x8223E128;
  static constexpr uint32_t kCyclePadSlots = 0x8223F388;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t)>(0x82297210, [this](uint32_t r, uint32_t c) {
      Add("code " + std::to_string(r) + " " + std::to_string(c));
    });
    // The vector arrives as an address, so the double reads its three words while the call is
    // running and logs them as unsigned integers, not floats. That lets the test plant plain bit
    // patterns and find them again in the log.
    RegisterDouble<void(uint8_t, uint32_t)>(0x82298618, [this](uint8_t s, uint32_t v) {
      Add("vector " + std::to_string(s) + " " + std::to_string(ReadU32(v)) + " " +
          std::to_string(ReadU32(v + 4)) + " " + std::to_string(ReadU32(v + 8)));
    });
    // The value is logged as signed 16 bits, which makes the narrowing visible: 0xFF05 shows up as
    // -251, not as 65285.
    RegisterDouble<void(uint8_t, uint16_t)>(0x82298688, [this](uint8_t s, uint16_t v) {
      Add("shortA " + std::to_string(s) + " " + std::to_string(static_cast<int16_t>(v)));
    });
    RegisterDouble<void(uint8_t, uint16_t)>(0x822986C8, [this](uint8_t s, uint16_t v) {
      Add("shortB " + std::to_string(s) + " " + std::to_string(static_cast<int16_t>(v)));
    });
    RegisterDouble<void(uint8_t, float)>(0x82298708, [this](uint8_t s, float v) {
      Add("floatA " + std::to_string(s) + " " + F(v));
    });
    RegisterDouble<void(uint8_t, float)>(0x82298748, [this](uint8_t s, float v) {
      Add("floatB " + std::to_string(s) + " " + F(v));
    });
    RegisterDouble<void(uint8_t, float)>(0x82298788, [this](uint8_t s, float v) {
      Add("floatC " + std::to_string(s) + " " + F(v));
    });
    RegisterDouble<void(uint8_t, uint32_t)>(0x822987C8, [this](uint8_t s, uint32_t v) {
      Add("wordD " + std::to_string(s) + " " + std::to_string(v));
    });
    RegisterDouble<void(uint8_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82298A60, [this](uint8_t s, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
          Add("quad " + std::to_string(s) + " " + std::to_string(a) + " " + std::to_string(b) +
              " " + std::to_string(c) + " " + std::to_string(d));
        });
    RegisterDouble<void()>(0x82296E80, [this] { Add("suspend"); });
    RegisterDouble<void()>(0x82296ED0, [this] { Add("resume"); });
  }
};

// One argument serves as both slot and value. The slot is its low byte when that is below 16 and 0
// otherwise, while the value is passed on in the type that the index calls for.
TEST_F(ControllerSlotTest, SettingTakesTheSlotFromTheLowByteOfTheValue) {
  const struct {
    uint32_t index;
    int32_t value;
    const char* expected;
  } cases[] = {
      {406, 0x00001203, "wordD 3 4611"}, {401, 0x0000FF05, "shortA 5 -251"},
      {402, 0x00000110, "shortB 0 272"},  // low byte 16: slot 0
      {403, 7, "floatA 7 7.0000"},        // an integer converted
      {405, 0x2F, "floatC 0 47.000"},
  };
  for (const auto& c : cases) {
    log_.clear();
    EXPECT_EQ(CallProcedure(c.index, kSetPadSlotSetting, {IntArg(c.value)}), AfterArgs(1));
    EXPECT_EQ(log_, Log{c.expected}) << c.index;
  }
  log_.clear();
  // The bits of 1.5f are 0x3FC00000, so the low byte is 0 and so is the slot. Converting the
  // number to an integer first would have given slot 1.
  CallProcedure(404, kSetPadSlotSetting, {FloatArg(1.5f)});  // slot from the float's low byte
  EXPECT_EQ(log_, Log{"floatB 0 1.5000"});
  log_.clear();
  // The vector is planted to get a valid address and then overwritten with integer words. Its
  // first word 0x0102 is 258 with low byte 2, so the slot comes from the first component's bits
  // and all three words are still forwarded.
  const uint32_t v = PlantVector(kConstants, 0, 0, 0);
  PlantU32(v, 0x0102);
  PlantU32(v + 4, 9);
  PlantU32(v + 8, 10);
  CallProcedure(400, kSetPadSlotSetting, {VectorArg(v)});
  EXPECT_EQ(log_, Log{"vector 2 258 9 10"});
  log_.clear();
  // Index 399 lies just below the served range. It still consumes its argument, so evaluation goes
  // on at the right node, but no setting entry is called.
  EXPECT_EQ(CallProcedure(399, kSetPadSlotSetting, {IntArg(1)}), AfterArgs(1));
  EXPECT_TRUE(log_.empty());
}

// Here the slot is a separate argument, read as a number and cut to an integer: 7.9 gives 7. The
// value 300 is no slot from 0 to 15, either whole or as its low byte 44, so it becomes 0. The four
// words follow unchanged.
TEST_F(ControllerSlotTest, WordsTakeTheSlotFromTheTruncatedNumber) {
  CallProcedure(1, kSetPadSlotWords, {FloatArg(7.9f), IntArg(1), IntArg(2), IntArg(3), IntArg(4)});
  CallProcedure(1, kSetPadSlotWords, {IntArg(300), IntArg(1), IntArg(2), IntArg(3), IntArg(4)});
  EXPECT_EQ(log_, (Log{"quad 7 1 2 3 4", "quad 0 1 2 3 4"}));
}

TEST_F(ControllerSlotTest, RecordCodeAndCycles) {
  // The record is one of the game's binding records; any other word is refused (76).
  EXPECT_EQ(CallProcedure(407, kSetInputRecordCode, {IntArg(0x1000), IntArg(5)}), AfterArgs(2));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(errors(), std::vector<uint16_t>{76});
  // Registering the address is what turns the refusal above into a forwarded call. The arguments
  // have the same form before and after, so the live record table decides, not the shape of the
  // word.
  tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kBinding, kBinding,
                                       sizeof(tavo::script::input::ControlRecord));
  EXPECT_EQ(CallProcedure(407, kSetInputRecordCode, {IntArg(kBinding), IntArg(5)}), AfterArgs(2));
  // Index 408 shares the handler of 407 but leaves both arguments unread, hence AfterArgs(0) for a
  // call that was given two.
  EXPECT_EQ(CallProcedure(408, kSetInputRecordCode, {IntArg(kBinding), IntArg(5)}), AfterArgs(0));
  EXPECT_EQ(CallProcedure(530, kCyclePadSlots, {}), AfterArgs(0));
  CallProcedure(531, kCyclePadSlots, {});
  // The log has one code line, from the accepted record, and indices 530 and 531 together give
  // suspend, resume, suspend. The doubles take no arguments, so their order is all there is to
  // compare.
  EXPECT_EQ(log_, (Log{"code " + N(kBinding) + " 5", "suspend", "resume", "suspend"}));
  CallProcedure(532, kCyclePadSlots, {});
  // The error list is cumulative within a test: the 76 from the refused record is still in front
  // of the 39 reported later.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, kErrorUnservedIndex}));
}

// Fixture for the light, material, node colour and renderer procedures. Besides the doubles it
// plants the constants and the scene root word the handlers read from memory, and it registers the
// records that the tests pass as arguments.
class LightMaterialTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kLightOperation = 0x8223EBB0;
  static constexpr uint32_t kMaterialMotion = 0x8223ED78;
  static constexpr uint32_t kMaterialOperation = 0x82240830;
  static constexpr uint32_t kNodeColour = 0x8223FC50;
  static constexpr uint32_t kRendererFloat = 0x8223F8D8;
  static constexpr uint32_t kBlendBank = 0x8223F918;
  static constexpr uint32_t kStubA = 0x8223DFC8;
  static constexpr uint32_t kStubB = 0x8223E008;
  static constexpr uint32_t kMaterial = 0x82961000;
  static constexpr uint32_t kLight = 0x1234;
  static constexpr uint32_t kNamedNode = 0x500;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The light, material and node the tests name are live records, as their makers add them.
    using tavo::engine::objects::AddLiveRecord;
    using tavo::engine::objects::LiveKind;
    AddLiveRecord(LiveKind::kRecord, kLight, 4);
    AddLiveRecord(LiveKind::kRecord, kMaterial, 4);
    AddLiveRecord(LiveKind::kHandle, kNamedNode, 128);
    PlantFloat(0x820092EC, 2.0f);      // the motion scale K
    PlantFloat(0x82005DC0, 255.0f);    // the colour conversion's top byte
    PlantU32(0x82C060A4, 0x82962000);  // the scene root
    // Builds a logging double for entries that take two words. The returned lambda copies the name
    // pointer and this, because it runs long after this local helper has gone out of scope; the
    // names passed are string literals, so the pointer stays valid.
    auto word2 = [this](const char* name) {
      return [this, name](uint32_t a, uint32_t b) {
        Add(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b));
      };
    };
    RegisterDouble<void(uint32_t, uint32_t)>(0x821E0398, word2("enabled"));
    RegisterDouble<void(uint32_t, float, float)>(0x821E0440, [this](uint32_t l, float a, float b) {
      Add("range " + std::to_string(l) + " " + F(a) + " " + F(b));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821E03C0, [this](uint32_t l, uint32_t c) {
      Add("colour " + std::to_string(l) + " " + F(ReadFloat(c)) + " " + F(ReadFloat(c + 4)) + " " +
          F(ReadFloat(c + 8)) + " " + F(ReadFloat(c + 12)));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x827CEDD8, word2("refresh"));
    // Logs whether the material is the expected one as 1 or 0 rather than its address, followed by
    // the two selector words and the two floats. "scroll 1 0 1 ..." therefore means the right
    // material, then 0 and 1.
    auto uv = [this](const char* name) {
      return [this, name](uint32_t m, uint32_t s, uint32_t k, float a, float b) {
        Add(std::string(name) + " " + std::to_string(m == kMaterial) + " " + std::to_string(s) +
            " " + std::to_string(k) + " " + F(a) + " " + F(b));
      };
    };
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, float, float)>(0x821CA7D0, uv("scroll"));
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, float, float)>(0x821CA840, uv("motion"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA8B8, word2("restrict"));
    // The four floats are read through the address at the moment of the call, so the log holds
    // what the handler had written there by then. The material word is ignored, so these lines
    // don't show which material was passed.
    auto colour4 = [this](const char* name) {
      return [this, name](uint32_t, uint32_t c) {
        Add(std::string(name) + " " + F(ReadFloat(c)) + " " + F(ReadFloat(c + 4)) + " " +
            F(ReadFloat(c + 8)) + " " + F(ReadFloat(c + 12)));
      };
    };
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA488, colour4("colour3"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA428, colour4("colour1"));
    RegisterDouble<void(uint32_t, int32_t)>(
        0x821CAAB8, [this](uint32_t, int32_t n) { Add("frame " + std::to_string(n)); });
    RegisterDouble<void(uint32_t)>(0x821CABE0, [this](uint32_t) { Add("flag1"); });
    RegisterDouble<uint32_t(uint32_t, uint8_t, uint32_t)>(
        0x822F6F50, [this](uint32_t node, uint8_t on, uint32_t value) {
          Add("node " + std::to_string(node) + " " + std::to_string(on) + " " +
              std::to_string(value));
          return 0u;
        });
    RegisterDouble<void(float)>(0x821D6848, [this](float f) { Add("rfloat " + F(f)); });
    RegisterDouble<void()>(0x821D6858, [this] { Add("bankA"); });
    RegisterDouble<void()>(0x821D69D8, [this] { Add("bankB"); });
    RegisterDouble<uint32_t(uint32_t)>(0x821BD160, [this](uint32_t w) {
      Add("stubA " + std::to_string(w));
      return 1u;
    });
    RegisterDouble<void(uint32_t)>(0x821BD0F8,
                                   [this](uint32_t w) { Add("stubB " + std::to_string(w)); });
  }
};

// The light 0x1234 appears in the log as 4660. The refresh lines carry the scene root planted in
// SetUp instead of a light, which fits index 437 leaving its argument unread.
TEST_F(LightMaterialTest, LightOperations) {
  CallProcedure(433, kLightOperation, {IntArg(kLight), IntArg(1)});
  CallProcedure(434, kLightOperation, {IntArg(kLight), FloatArg(2.0f), FloatArg(8.0f)});
  CallProcedure(435, kLightOperation,
                {IntArg(kLight), FloatArg(1), FloatArg(0.5f), FloatArg(0.25f), FloatArg(1)});
  EXPECT_EQ(CallProcedure(437, kLightOperation, {IntArg(kLight)}), AfterArgs(0));
  CallProcedure(436, kLightOperation, {});
  // Index 438 consumes the light, unlike 437, but adds no line of its own to the log compared
  // below.
  EXPECT_EQ(CallProcedure(438, kLightOperation, {IntArg(kLight)}), AfterArgs(1));
  EXPECT_EQ(log_, (Log{"enabled 4660 1", "range 4660 2.0000 8.0000",
                       "colour 4660 1.0000 0.5000 0.2500 1.0000",
                       "refresh " + std::to_string(0x82962000) + " 1",
                       "refresh " + std::to_string(0x82962000) + " 0"}));
}

TEST_F(LightMaterialTest, MaterialMotionScalesAndRestricts) {
  const int32_t m = static_cast<int32_t>(kMaterial);
  CallProcedure(451, kMaterialMotion, {IntArg(m), FloatArg(1.5f), FloatArg(-1)});
  CallProcedure(452, kMaterialMotion, {IntArg(m), IntArg(2)});
  CallProcedure(453, kMaterialMotion, {IntArg(m), FloatArg(0.25f), FloatArg(4)});
  CallProcedure(454, kMaterialMotion, {IntArg(m), IntArg(5)});
  // Index 454 turns its argument into a fixed code instead of passing it on: 5 gives 3. Only the
  // low byte is tested, so 0x100 counts as zero and gives 1.
  CallProcedure(454, kMaterialMotion, {IntArg(m), IntArg(0x100)});  // low byte 0
  EXPECT_EQ(log_, (Log{"scroll 1 0 1 3.0000 -2.000", "restrict " + std::to_string(kMaterial) + " 2",
                       "motion 1 0 2 0.5000 8.0000", "restrict " + std::to_string(kMaterial) + " 3",
                       "restrict " + std::to_string(kMaterial) + " 1"}));
  EXPECT_EQ(CallProcedure(455, kMaterialMotion, {IntArg(m)}), AfterArgs(1));
  EXPECT_EQ(errors(), std::vector<uint16_t>{kErrorUnservedIndex});
}

TEST_F(LightMaterialTest, MaterialOperationsByIndex) {
  const int32_t m = static_cast<int32_t>(kMaterial);
  // The colour word is split from its top byte down: 0xFF, 0, 0 and 0x80 are 255, 0, 0 and 128,
  // and the scale 2.0 makes them 510, 0, 0 and 256.
  CallProcedure(157, kMaterialOperation, {IntArg(m), IntArg(0xFF000080)});  // colour bytes
  // Index 159 reaches the same scroll entry as 451 but without the scale, so 3 and 0.5 arrive as
  // they are, the integer converted to a float.
  CallProcedure(159, kMaterialOperation, {IntArg(m), IntArg(3), FloatArg(0.5f)});
  CallProcedure(160, kMaterialOperation, {IntArg(m), IntArg(9)});
  // A float frame number is cut, not rounded: 2.7 becomes frame 2.
  CallProcedure(162, kMaterialOperation, {IntArg(m), FloatArg(2.7f)});
  CallProcedure(162, kMaterialOperation, {IntArg(m), IntArg(3)});
  // Stops the test on a wrong count, since the lines below index into the log and would otherwise
  // read past its end.
  ASSERT_EQ(log_.size(), 5u);
  EXPECT_EQ(log_[1], "scroll 1 0 1 3.0000 0.5000");
  EXPECT_EQ(log_[2], "flag1");
  EXPECT_EQ(log_[3], "frame 2");
  EXPECT_EQ(log_[4], "frame 3");
  EXPECT_EQ(log_[0], "colour1 510.00 0.0000 0.0000 256.00");  // bytes times K, in order

  // A material of 0 skips the whole call without evaluating the colour.
  log_.clear();
  bool called = false;
  PlantProcedure(600, [&](uint32_t, uint32_t first, uint32_t) {
    called = true;
    return first;
  });
  // The nodes are laid out by hand because the second argument has to be a nested procedure call,
  // whose side effect shows whether it was evaluated.
  tavo::test::ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, 157, 0);
  nodes.Add(tavo::test::script::kTypeInteger, 0, 1);
  nodes.Add(kTypeCallProcedure, 600, 1);
  nodes.Add(tavo::test::script::kTypeInteger, 1, 2);
  nodes.Add(tavo::test::script::kTypeEnd, 0, 0);
  PlantSlot(tavo::test::script::kProcedureTable, 8, 157, kMaterialOperation);
  PlantScript(kCallNode, nodes);
  // The call with its arguments takes four nodes of 8 bytes, so evaluation must stop on the end
  // node at index 4, even though the nested call was stepped over without running.
  EXPECT_EQ(Evaluate(kCallNode), kCallNode + 8 * 4);
  EXPECT_FALSE(called);
  EXPECT_TRUE(log_.empty());
}

// The three colour numbers are packed as first * 65536 + second * 256 + third: 255, 128, 0 give
// 16744448 and 1, 2, 3 give 66051. Index 467 takes a node in front of the flag, while 466 starts
// with the flag.
TEST_F(LightMaterialTest, NodeColourActsOnTheTargetOrTheNamedNode) {
  CallProcedure(467, kNodeColour,
                {IntArg(kNamedNode), IntArg(1), IntArg(255), IntArg(128), IntArg(0)});
  PlantU32(kPendingTargetWord, 0x600);
  // The trailing 1 makes the call act on the pending target word, 0x600 or 1536 in the log. The
  // next call leaves it out and acts on the owner.
  CallProcedure(466, kNodeColour, {IntArg(0), IntArg(1), IntArg(2), IntArg(3)}, 1);
  // The components are not cut to a byte before packing: 0x100 moves up 16 bits to 16777216,
  // beyond the usual 24 bits of colour.
  CallProcedure(466, kNodeColour, {IntArg(0), IntArg(0x100), IntArg(0), IntArg(0)});
  EXPECT_EQ(log_, (Log{"node 1280 1 16744448", "node 1536 0 66051",
                       "node " + std::to_string(kOwner) + " 0 16777216"}));
  EXPECT_EQ(CallProcedure(468, kNodeColour, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(errors(), std::vector<uint16_t>{kErrorUnservedIndex});
}

// A light, material or node word where no live record of its kind is (a script's forgery) is
// refused with the script error: the call's further arguments are passed over and nothing is
// written through it.
TEST_F(LightMaterialTest, AForgedLightMaterialOrNodeIsRefusedAndNothingWritten) {
  constexpr int32_t kForged = 0x82968000;
  EXPECT_EQ(CallProcedure(433, kLightOperation, {IntArg(kForged), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(451, kMaterialMotion, {IntArg(kForged), FloatArg(1), FloatArg(1)}),
            AfterArgs(3));
  // Each of these indices consumes both arguments on refusal and adds one error, so the three of
  // them make up half of the six expected below.
  for (const uint32_t index : {158u, 160u, 161u}) {
    EXPECT_EQ(CallProcedure(index, kMaterialOperation, {IntArg(kForged), IntArg(1)}), AfterArgs(2));
  }
  EXPECT_EQ(CallProcedure(467, kNodeColour,
                          {IntArg(kForged), IntArg(1), IntArg(255), IntArg(128), IntArg(0)}),
            AfterArgs(5));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(errors(), std::vector<uint16_t>(6, 76));
}

// Indices 548 and 549 share one handler and differ just in the bank entry they call, without
// arguments. The two stubs forward their single word unchanged.
TEST_F(LightMaterialTest, RendererSettersAndStubs) {
  CallProcedure(1, kRendererFloat, {FloatArg(0.75f)});
  EXPECT_EQ(CallProcedure(548, kBlendBank, {}), AfterArgs(0));
  CallProcedure(549, kBlendBank, {});
  CallProcedure(1, kStubA, {IntArg(5)});
  EXPECT_EQ(CallProcedure(1, kStubB, {IntArg(6)}), AfterArgs(1));
  EXPECT_EQ(log_, (Log{"rfloat 0.7500", "bankA", "bankB", "stubA 5", "stubB 6"}));
}

}  // namespace
