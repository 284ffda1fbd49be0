// Control, input binding and controller slot procedures run from assembled
// nodes through the image's procedure table, with doubles for the pad-input
// code.
//   Binding record: +0 token count, +4 tokens (12 bytes each, the first's
//   16-bit code the kind: 0xF006 or 0xF01A). Engine clock 0x82C0628C.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/input/input_records.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::TextArg;
using Calls = std::vector<std::vector<uint32_t>>;

// Runs the control, binding and controller slot procedures through the procedure table and checks
// which input entries they reach, with which words and in what order. The doubles append each call
// to calls_ as a list of numbers, and tests compare that list along with the address returned by
// CallProcedure and the reported errors. The base fixture plants one capturable, registered
// binding, and tests change its memory or the number of failing captures to steer the handlers.
// The fixture for the axes adds doubles that keep bounds in its own fields, so a handler's reads
// and writes act on shared state.
constexpr uint32_t kControlRecords = 0x8223C638;
constexpr uint32_t kBindings = 0x8223D0F0;
constexpr uint32_t kSettingWords = 0x8223D858;
constexpr uint32_t kTableEntry = 0x8223D948;
constexpr uint32_t kCentreAxes = 0x8223DA50;
constexpr uint32_t kExtendRange = 0x8223DBD0;

// From here to kGetControlValue these are the entries that the handlers call, not handlers
// themselves. Tests register doubles at these addresses, while the group above is passed to
// CallProcedure.
constexpr uint32_t kEnableControl = 0x82296C30;
constexpr uint32_t kDisableControl = 0x82296C50;
constexpr uint32_t kStoreSettingsWord = 0x8210D7C0;
constexpr uint32_t kCaptureBinding = 0x82297980;
constexpr uint32_t kSetBindingValue = 0x82297018;
constexpr uint32_t kBindingName = 0x82297BF8;
constexpr uint32_t kPollInput = 0x82297ED0;
constexpr uint32_t kResetBinding = 0x822970E0;
constexpr uint32_t kSetFiveWords = 0x822982D8;
constexpr uint32_t kSetControlPair = 0x82298808;
constexpr uint32_t kGetWords = 0x82298348;
constexpr uint32_t kGetPairA = 0x82298418;
constexpr uint32_t kGetPairB = 0x82298448;
constexpr uint32_t kSetPairA = 0x822984A8;
constexpr uint32_t kSetPairB = 0x822984D0;
constexpr uint32_t kSetPairC = 0x822984F8;
constexpr uint32_t kGetControlValue = 0x82297D38;
constexpr uint32_t kClock = 0x82C0628C;

// Fixture with a log of number lists. In the doubles registered by its SetUp the first number is
// the index of the procedure that normally leads to the entry, so 164 marks a capture even when
// index 167 caused it.
class ControlProceduresTest : public BuiltinCallTest {
protected:
  static constexpr uint32_t kBinding = 0x82970000;
  static constexpr uint32_t kTokens = 0x82970100;
  static constexpr uint32_t kText = 0x82971000;
  static constexpr uint32_t kName = 0x82972000;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    RegisterDouble<void(uint32_t)>(kEnableControl, [this](uint32_t r) {
      Log({69, r});
    });
    RegisterDouble<void(uint32_t)>(kDisableControl, [this](uint32_t r) {
      Log({68, r});
    });
    RegisterDouble<void(uint32_t)>(kStoreSettingsWord, [this](uint32_t v) {
      Log({163, v});
    });
    // Stands in for one capture attempt and fails captures_left_ times before it succeeds. The
    // failure value 0x100 is nonzero as a word but has a zero low byte, so a handler that tested
    // the whole word would take the first failure for a success.
    RegisterDouble<uint32_t(uint32_t, uint8_t)>(
        kCaptureBinding, [this](uint32_t b, uint8_t m) {
          Log({164, b, m});
          return captures_left_-- > 0 ? 0x100u
                                      : 1u; // low byte 0 until the last attempt
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kSetBindingValue, [this](uint32_t b, uint32_t v) {
          Log({165, b, v});
          return 1u;
        });
    // Returns the address of the name, not the text itself, so a test chooses the name by planting
    // a string at kName before the call.
    RegisterDouble<uint32_t(uint32_t)>(kBindingName, [this](uint32_t b) {
      Log({166, b});
      return kName;
    });
    RegisterDouble<void(uint32_t)>(kPollInput, [this](uint32_t t) {
      Log({167, t});
    });
    RegisterDouble<void(uint32_t)>(kResetBinding, [this](uint32_t b) {
      Log({168, b});
    });
    // One token of kind 0xF006 makes the default binding capturable. Tests that need one that
    // isn't overwrite the count or the kind afterwards.
    PlantU32(kBinding, 1);
    PlantU32(kBinding + 4, kTokens);
    // The binding the scripts name is a live binding record, as its maker adds it.
    tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kBinding, kBinding, 8);
    PlantU16(kTokens, 0xF006);
    // The clock stands still at a recognisable value, so a poll logged as {167, 4321} proves that
    // the handler passed on the word read from here.
    PlantU32(kClock, 4321);
  }
  void Log(std::vector<uint32_t> call) { calls_.push_back(std::move(call)); }
  // The input block's control table: two records from 0x82973000.
  void PlantControlTable() {
    using tavo::script::input::InputBlock;
    // The field addresses come from offsetof on the real structure, so the planted table follows
    // its layout if fields move. The count has to be planted too, as it sets where the table ends.
    const uint32_t block = tavo::script::input::kInputBlock.address();
    PlantU32(block + offsetof(InputBlock, control_count), 2);
    PlantU32(block + offsetof(InputBlock, controls), 0x82973000);
  }
  // Passes an address as an integer argument. Addresses such as 0x82973000 don't fit a positive
  // int32_t, and the cast keeps their 32 bits, which the handler reads back as the same word.
  static ArgNode Word(uint32_t w) { return IntArg(static_cast<int32_t>(w)); }
  Calls calls_;
  // Number of capture attempts that still fail. At the default 0 the first attempt succeeds.
  int captures_left_ = 0;
};

TEST_F(ControlProceduresTest, ControlRecordsAreSwitchedByIndex) {
  PlantControlTable();
  EXPECT_EQ(CallProcedure(68, kControlRecords, {Word(0x82973000)}),
            AfterArgs(1));
  EXPECT_EQ(CallProcedure(69, kControlRecords, {Word(0x82973000)}),
            AfterArgs(1));
  // Index 70 consumes the record like its neighbours but switches nothing, which is why two calls
  // are expected after three procedures.
  EXPECT_EQ(CallProcedure(70, kControlRecords, {Word(0x82973000)}),
            AfterArgs(1));
  EXPECT_EQ(calls_, (Calls{{68, 0x82973000}, {69, 0x82973000}}));
}

// A control word that names no entry of the control table (a forged record, one inside an
// entry, one past the table) is refused with the script error and nothing is switched.
TEST_F(ControlProceduresTest, AControlOutsideTheControlTableIsRefused) {
  PlantControlTable();
  const uint32_t size = sizeof(tavo::script::input::ControlRecord);
  // The second entry starts one record size after the first. Accepting it shows that the check
  // covers the whole table and not just its first address.
  const uint32_t second = 0x82973000 + size;
  EXPECT_EQ(CallProcedure(69, kControlRecords, {Word(second)}), AfterArgs(1));
  EXPECT_EQ(calls_, (Calls{{69, second}}));
  calls_.clear();
  // The three words cover an address away from the table, one 4 bytes into the first entry, and
  // the first address past the two entries. A check of the range alone would let the middle one
  // through, so the start of an entry has to match as well.
  for (const uint32_t forged : {0x82968000u, 0x82973004u, 0x82973000u + 2 * size}) {
    EXPECT_EQ(CallProcedure(68, kControlRecords, {Word(forged)}), AfterArgs(1));
    EXPECT_EQ(CallProcedure(69, kControlRecords, {Word(forged)}), AfterArgs(1));
  }
  // A refused control doesn't cancel the call: the entry is still reached, with 0 in place of the
  // word. Each of the six calls also reports its own error.
  EXPECT_EQ(calls_, (Calls{{68, 0}, {69, 0}, {68, 0}, {69, 0}, {68, 0}, {69, 0}}));
  EXPECT_EQ(errors(), std::vector<uint16_t>(6, 76));
}

TEST_F(ControlProceduresTest, BindingProceduresForwardTheirWords) {
  PlantString(kName, "Button A");
  PlantScriptText(kText, "----------");
  EXPECT_EQ(CallProcedure(163, kBindings, {Word(77)}), AfterArgs(1));
  // Index 164 takes no mode from the script. The 1 in the logged {164, kBinding, 1} is supplied by
  // the handler, whereas index 167 passes on its second argument.
  EXPECT_EQ(CallProcedure(164, kBindings, {Word(kBinding)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(165, kBindings, {Word(kBinding), Word(9)}),
            AfterArgs(2));
  EXPECT_EQ(CallProcedure(166, kBindings, {TextArg(kText), Word(kBinding)}),
            AfterArgs(2));
  EXPECT_EQ(CallProcedure(168, kBindings, {Word(kBinding)}), AfterArgs(1));
  // Index 169 is given two arguments and consumes one, and it reaches no input entry.
  EXPECT_EQ(CallProcedure(169, kBindings, {Word(kBinding), Word(1)}),
            AfterArgs(1));
  EXPECT_EQ(calls_, (Calls{{163, 77},
                           {164, kBinding, 1},
                           {165, kBinding, 9},
                           {166, kBinding},
                           {168, kBinding}}));
  EXPECT_EQ(ReadString(kText, 64), "Button A");
}

// A zero binding consumes the usual arguments but stops before the input entry. This differs from
// a refused control record, where the entry is called with 0.
TEST_F(ControlProceduresTest, ABindingOfZeroIsNoRecordToWrite) {
  EXPECT_EQ(CallProcedure(165, kBindings, {Word(0), Word(9)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(168, kBindings, {Word(0)}), AfterArgs(1));
  EXPECT_TRUE(calls_.empty());
}

// A binding record the script forged (a token count and tokens it laid out itself): every binding
// procedure refuses it with script error 76 and passes nothing on to the input layer.
TEST_F(ControlProceduresTest, AForgedBindingIsRefused) {
  constexpr uint32_t kForged = 0x82975000;
  // The layout copies the valid binding, down to the same token list, and differs only in not
  // being registered as live. The refusal therefore can't come from the count or the token kind.
  PlantU32(kForged, 1);
  PlantU32(kForged + 4, kTokens);
  PlantScriptText(kText, "----------");
  captures_left_ = 1;
  EXPECT_EQ(CallProcedure(164, kBindings, {Word(kForged)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(165, kBindings, {Word(kForged), Word(9)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(166, kBindings, {TextArg(kText), Word(kForged)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(167, kBindings, {Word(kForged), Word(2)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(168, kBindings, {Word(kForged)}), AfterArgs(1));
  // Looks for the address in any position of any call. A call that carries 0 instead would pass
  // this check; what must not happen is that the unregistered address gets through.
  for (const auto& call : calls_)
    EXPECT_EQ(std::find(call.begin(), call.end(), kForged), call.end());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76, 76, 76, 76}));
}

// The name is written only over a text a compiled script holds: a text value naming a
// procedure's handler slot or a plain string is refused (76) and keeps its bytes.
TEST_F(ControlProceduresTest, ABindingNameIsWrittenOnlyOverAScriptText) {
  PlantString(kName, "Button A");
  PlantString(kText, "----------");  // not a script text
  PlantHandlerSlot();
  // The binding is valid in both rounds, so the refusal is down to the destination text alone. The
  // dashes at kText are planted as a plain string, which gives them the look of a script text
  // without its registration.
  for (const uint32_t text : {kForgedHandlerSlot, kText}) {
    ExpectRefusedUnwritten(
        text, [&] { CallProcedure(166, kBindings, {TextArg(text), Word(kBinding)}); });
  }
}

TEST_F(ControlProceduresTest, WaitPollsUntilACaptureSucceeds) {
  // Two failures and then a success make three rounds. Each round polls the input before it tries
  // to capture, since an attempt without a fresh poll would see the same input again.
  captures_left_ = 2;
  EXPECT_EQ(CallProcedure(167, kBindings, {Word(kBinding), Word(2)}),
            AfterArgs(2));
  EXPECT_EQ(calls_, (Calls{{167, 4321},
                           {164, kBinding, 2},
                           {167, 4321},
                           {164, kBinding, 2},
                           {167, 4321},
                           {164, kBinding, 2}}));
}

TEST_F(ControlProceduresTest,
       WaitForABindingThatCanNeverBeCapturedReturnsAtOnce) {
  // Large enough that a wrongly started wait leaves calls in the log and fails the test, yet
  // finite, so such a loop would still end.
  captures_left_ = 1000000; // would never succeed
  PlantU16(kTokens, 0x1234);
  EXPECT_EQ(CallProcedure(167, kBindings, {Word(kBinding), Word(0)}),
            AfterArgs(2));
  // The kind is made capturable again so that the zero token count is the sole reason to return.
  // The count has to be checked before the first token is relied on.
  PlantU16(kTokens, 0xF01A);
  PlantU32(kBinding, 0); // no tokens
  EXPECT_EQ(CallProcedure(167, kBindings, {Word(kBinding), Word(0)}),
            AfterArgs(2));
  EXPECT_EQ(CallProcedure(167, kBindings, {Word(0), Word(0)}), AfterArgs(2));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ControlProceduresTest, BindingNamesAreCopiedWithinTheRoomOfTheirText) {
  // Text blocks of their characters and their zero in whole words: a name
  // that fits is copied whole, a longer one is cut at the block's end and
  // reported; the word after the block survives.
  struct Case {
    const char *name, *block, *expected;
    // Errors add up over the cases, so this is the total after the case has run, not the number it
    // adds.
    size_t reports; // so far
  };
  const Case cases[] = {{"B", "-", "B", 0},
                        {"Button A", "----------", "Button A", 0},
                        {"Button A", "----", "Button ", 1}};  // room 8
  for (const Case &c : cases) {
    PlantString(kName, c.name);
    // Returns the address of the word right behind the block, which is read back after the copy to
    // show that nothing was written past the room.
    const uint32_t sentinel = PlantTextBlock(kText, c.block);
    EXPECT_EQ(CallProcedure(166, kBindings, {TextArg(kText), Word(kBinding)}),
              AfterArgs(2));
    EXPECT_EQ(ReadString(kText, 64), c.expected);
    EXPECT_EQ(ReadU32(sentinel), kTextSentinel);
    EXPECT_EQ(errors(), std::vector<uint16_t>(c.reports, 92));
  }
}

TEST_F(ControlProceduresTest, SlotAndEntryNumbersAreBounded) {
  RegisterDouble<void(uint8_t, uint32_t, uint32_t, uint32_t, uint32_t,
                      uint32_t)>(kSetFiveWords,
                                 [this](uint8_t s, uint32_t a, uint32_t b,
                                        uint32_t c, uint32_t d, uint32_t e) {
                                   Log({s, a, b, c, d, e});
                                 });
  RegisterDouble<void(uint8_t, uint8_t, uint32_t, uint32_t)>(
      kSetControlPair, [this](uint8_t s, uint8_t k, uint32_t a, uint32_t b) {
        Log({s, k, a, b});
      });
  struct Case {
    ArgNode slot;
    uint32_t expected;
  };
  // The slot is read as a float, cut to an integer and reduced to its low byte: 2.9 gives 2 and
  // 259 gives 3. A float can't hold 16777219, which rounds to 16777220 with low byte 4. A result
  // outside 0 to 15 becomes 0, as with 16.
  for (const Case c : {Case{IntArg(3), 3}, Case{IntArg(16), 0},
                       Case{FloatArg(2.9f), 2}, Case{IntArg(259), 3},
                       Case{IntArg(16777219), 4}, Case{FloatArg(-1.0f), 0}}) {
    calls_.clear();
    EXPECT_EQ(
        CallProcedure(400, kSettingWords,
                      {c.slot, Word(1), Word(2), Word(3), Word(4), Word(5)}),
        AfterArgs(6));
    // The words don't arrive in script order: the third and fourth come first, then the first and
    // second, then the fifth.
    EXPECT_EQ(calls_, (Calls{{c.expected, 3, 4, 1, 2, 5}}));
  }
  calls_.clear();
  // Entry numbers have the same limit as slots: 15 is the last one kept, while 16 and 17 fall back
  // to entry 0 rather than to the nearest valid one.
  for (const int32_t entry : {15, 16, 17}) {
    EXPECT_EQ(CallProcedure(401, kTableEntry,
                            {IntArg(1), IntArg(entry), Word(7), Word(8)}),
              AfterArgs(4));
  }
  EXPECT_EQ(calls_, (Calls{{1, 15, 7, 8}, {1, 0, 7, 8}, {1, 0, 7, 8}}));
}

// The slot's bounds and readings as the pad code's doubles hold them.
class PadAxesTest : public ControlProceduresTest {
protected:
  static constexpr uint32_t kFirstControl = 0x82974000;
  static constexpr uint32_t kSecondControl = 0x82974100;

  // The getters write through the addresses they receive and the setters store into the same
  // fields, so a handler that reads, changes and writes back leaves its result in bounds_. The
  // slot is ignored by all of these doubles, so the tests say nothing about which slot was used.
  void SetUp() override {
    ControlProceduresTest::SetUp();
    RegisterDouble<void(uint8_t, uint32_t, uint32_t)>(
        kGetWords, [this](uint8_t, uint32_t a, uint32_t b) {
          PlantU32(a, kFirstControl);
          PlantU32(b, kSecondControl);
        });
    RegisterDouble<void(uint8_t, uint32_t, uint32_t)>(
        kGetPairA, [this](uint8_t, uint32_t a, uint32_t b) {
          // Bounds are signed but travel as single bytes: -5 is planted as 0xFB, and the handler
          // has to read it back as signed for its comparisons to work.
          PlantU8(a, static_cast<uint8_t>(bounds_[0]));
          PlantU8(b, static_cast<uint8_t>(bounds_[1]));
        });
    RegisterDouble<void(uint8_t, uint32_t, uint32_t)>(
        kGetPairB, [this](uint8_t, uint32_t a, uint32_t b) {
          PlantU8(a, static_cast<uint8_t>(bounds_[2]));
          PlantU8(b, static_cast<uint8_t>(bounds_[3]));
        });
    RegisterDouble<void(uint8_t, uint8_t, uint8_t)>(
        kSetPairA, [this](uint8_t, uint8_t a, uint8_t b) {
          bounds_[0] = static_cast<int8_t>(a);
          bounds_[1] = static_cast<int8_t>(b);
        });
    RegisterDouble<void(uint8_t, uint8_t, uint8_t)>(
        kSetPairB, [this](uint8_t, uint8_t a, uint8_t b) {
          bounds_[2] = static_cast<int8_t>(a);
          bounds_[3] = static_cast<int8_t>(b);
        });
    RegisterDouble<void(uint8_t, uint8_t, uint8_t)>(
        kSetPairC, [this](uint8_t, uint8_t a, uint8_t b) {
          rest_ = {static_cast<int8_t>(a), static_cast<int8_t>(b)};
        });
    // The reading is chosen by control address, so the handler must first fetch both addresses
    // through kGetWords. Any address other than the first control gives the second reading.
    RegisterDouble<float(uint32_t)>(kGetControlValue, [this](uint32_t control) {
      return control == kFirstControl ? first_reading_ : second_reading_;
    });
  }
  // Low and high bound of the first axis, then low and high of the second.
  std::vector<int8_t> bounds_ = {-5, 5, -5, 5};
  // Stays empty until a handler stores a rest position, which lets a test tell "never set" from a
  // rest of 0.
  std::vector<int8_t> rest_;
  float first_reading_ = 0, second_reading_ = 0;
};

// The readings are cut to 10 and -9. Since 10 is not below the high bound 5, that bound becomes
// 11, and since -9 is not above the low bound -5, that one becomes -10. The opposite bounds keep
// their values.
TEST_F(PadAxesTest, CentringPutsTheRestStrictlyBetweenTheBounds) {
  first_reading_ = 10.7f;
  second_reading_ = -9.0f;
  EXPECT_EQ(CallProcedure(402, kCentreAxes, {IntArg(2)}), AfterArgs(1));
  EXPECT_EQ(rest_, (std::vector<int8_t>{10, -9}));
  EXPECT_EQ(bounds_, (std::vector<int8_t>{-5, 11, -10, 5}));
  // With bounds that already enclose 10 and -9 strictly, centring leaves all four alone; it widens
  // the range where needed and never narrows it here.
  bounds_ = {-5, 20, -20, 5};
  CallProcedure(402, kCentreAxes, {IntArg(2)});
  EXPECT_EQ(bounds_, (std::vector<int8_t>{-5, 20, -20, 5}));
}

// Extending moves a bound exactly onto the reading, without the extra step that centring adds: 30
// replaces the high bound 20 and -40 replaces the low bound -10. The rest position is not touched,
// so rest_ stays empty.
TEST_F(PadAxesTest, ExtendingTakesTheReadingIntoTheBounds) {
  bounds_ = {-10, 20, -10, 20};
  first_reading_ = 30.0f;
  second_reading_ = -40.0f;
  EXPECT_EQ(CallProcedure(403, kExtendRange, {IntArg(2)}), AfterArgs(1));
  EXPECT_EQ(bounds_, (std::vector<int8_t>{-10, 30, -40, 20}));
  EXPECT_TRUE(rest_.empty());
}

} // namespace
