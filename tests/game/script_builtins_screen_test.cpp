// Scene settings, overlays and text panels, effects and view layout procedures, run from
// assembled nodes through the procedure table; the renderer, UI, effect and engine entries are
// doubles that log their arguments. Globals at literal addresses: text panel block 0x82C83140
// (+0, +4 words, +8 cleared, +12 reset float, panel A +20 integer, +24 position, +36 number,
// +44 text; panel B +308, +312, +324, text copy +332 (512 bytes); panel C +844, +848, +860,
// +868); engine flag word 0x82C06280; overlay slots 0x82C5C6E0 (40 bytes, +0 text); view order
// table 0x82C07EF8 and its enable byte 0x82875A71; single-view byte 0x82B3CA1A, saved count
// 0x82B3C741 and split 0x82B3C740.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kOwner;
using tavo::test::script::ObjectArg;
using tavo::test::script::TextArg;
using tavo::test::script::VectorArg;
using Log = tavo::test::script::CallLog;
using tavo::test::script::F;
using tavo::test::script::N;

// The tests compare the whole list that errors() answers, so an extra report fails as surely as a
// missing one. 92 is expected once for a panel text cut to its block, 93 once for each character
// index refused.
constexpr uint16_t kErrorTextDoesNotFit = 92;
constexpr uint16_t kErrorIndexOutOfRange = 93;

class ScreenTest : public BuiltinCallTest {
 protected:
  // Reads the three floats when a double runs, so the log holds the contents at the moment of the
  // call, even if the built-in passes a temporary copy. The expected strings are six characters a
  // number, sign and point included: 3.0000, -4.000, 200.00.
  std::string V(uint32_t v) {
    return F(ReadFloat(v)) + "," + F(ReadFloat(v + 4)) + "," + F(ReadFloat(v + 8));
  }
};

// Several procedure indexes share one entry here, and the entry picks its behaviour by the index.
// The first argument of CallProcedure therefore matters for kTextFlag, kTriples, kHooks and
// kTextures.
class SceneSettingTest : public ScreenTest {
 protected:
  static constexpr uint32_t kTextFlag = 0x82240BD8;
  static constexpr uint32_t kObjectHook = 0x82240C40;
  static constexpr uint32_t kTriples = 0x82240C90;
  static constexpr uint32_t kFloatTriple = 0x82240D60;
  static constexpr uint32_t kVectorScaled = 0x82240DE0;
  static constexpr uint32_t kHooks = 0x82240E60;
  static constexpr uint32_t kFlagBits = 0x82240F10;
  static constexpr uint32_t kEngineBit = 0x82240FB8;
  static constexpr uint32_t kTextures = 0x82241BC8;
  static constexpr uint32_t kEngineFlags = 0x82C06280;

  void SetUp() override {
    ScreenTest::SetUp();
    // The factor that kVectorScaled reads. With 2 planted, the vector 1.5, -2, 0.25 must reach the
    // engine as 3, -4, 0.5.
    PlantFloat(0x820056A4, 2.0f);
    // The engine entry takes a word, so the log reduces it to present or absent and the test
    // doesn't depend on which non-zero value is passed.
    RegisterDouble<void(uint32_t)>(0x8211D6E8,
                                   [this](uint32_t t) { Add("textflag " + N(t != 0)); });
    // The 16-bit parameter is part of what is tested: an argument of 0x1FFFF keeps its low half,
    // 0xFFFF, and is logged as -1.
    RegisterDouble<void(uint32_t, int16_t)>(
        0x8212BFA0, [this](uint32_t o, int16_t n) { Add("hook " + N(o == kOwner) + " " + N(n)); });
    // Builds one double per engine entry, differing in the logged name alone. The name is captured
    // as a pointer, so it has to outlive the fixture; string literals do.
    auto triple = [this](const char* name) {
      return [this, name](int32_t a, int32_t b, int32_t c) {
        Add(std::string(name) + " " + N(a) + " " + N(b) + " " + N(c));
      };
    };
    RegisterDouble<void(int32_t, int32_t, int32_t)>(0x821D67F0, triple("target"));
    RegisterDouble<void(int32_t, int32_t, int32_t)>(0x821D6808, triple("start"));
    auto floats = [this](const char* name) {
      return [this, name](float x, float y, float z) {
        Add(std::string(name) + " " + F(x) + " " + F(y) + " " + F(z));
      };
    };
    RegisterDouble<void(float, float, float)>(0x821D6B58, floats("floats"));
    RegisterDouble<void(float, float, float)>(0x821D6B78, floats("hookA"));
    RegisterDouble<void(float, float, float)>(0x821D6B80, floats("hookB"));
    RegisterDouble<void(uint32_t)>(0x821D6820, [this](uint32_t v) { Add("vector " + V(v)); });
    RegisterDouble<void(uint8_t)>(0x821D67A0, [this](uint8_t b) { Add("flagB " + N(b)); });
    RegisterDouble<void(uint8_t)>(0x821D67C0, [this](uint8_t a) { Add("flagA " + N(a)); });
    // Answers whatever the test put in flag_a_ just before the call, which lets a case choose the
    // old flags that kFlagBits modifies.
    RegisterDouble<uint8_t()>(0x821D67D0, [this] { return flag_a_; });
    RegisterDouble<void()>(0x821C53F8, [this] { Add("create"); });
    RegisterDouble<void()>(0x821C4DD0, [this] { Add("release"); });
  }
  // The setter double logs its value without storing it here, so one case's result doesn't leak
  // into the next.
  uint8_t flag_a_ = 0;
};

TEST_F(SceneSettingTest, TextFlagHookAndTriples) {
  PlantText(kConstants, "t");
  // AfterArgs(n) is the position after n evaluated arguments. It proves how many the built-in
  // consumed, apart from what it did with them.
  EXPECT_EQ(CallProcedure(132, kTextFlag, {TextArg(kConstants)}), AfterArgs(1));
  CallProcedure(132, kTextFlag, {IntArg(5)});  // no text: 0
  EXPECT_EQ(CallProcedure(133, kTextFlag, {}), AfterArgs(0));
  // Index 134 is given an argument but leaves it unevaluated and calls nothing, so the log holds
  // just three textflag entries, the last of them from index 133 without arguments.
  EXPECT_EQ(CallProcedure(134, kTextFlag, {IntArg(1)}), AfterArgs(0));
  CallProcedure(1, kObjectHook, {IntArg(0x1FFFF)});
  // Index 58 consumes two of its three arguments and passes 0 as the third, to both target and
  // start. Values are cut to signed 16 bits: 0x12345 becomes 0x2345, which is 9029, and 0xFFFF
  // becomes -1.
  EXPECT_EQ(CallProcedure(58, kTriples, {IntArg(0x12345), IntArg(0xFFFF), IntArg(9)}),
            AfterArgs(2));
  // Index 61 sets both triples, 62 the target alone and 63 the start alone. Index 60 below
  // evaluates its three arguments and sets neither.
  CallProcedure(61, kTriples, {IntArg(1), IntArg(2), IntArg(3)});
  CallProcedure(62, kTriples, {IntArg(4), IntArg(5), IntArg(6)});
  CallProcedure(63, kTriples, {IntArg(7), IntArg(8), IntArg(9)});
  EXPECT_EQ(CallProcedure(60, kTriples, {IntArg(7), IntArg(8), IntArg(9)}), AfterArgs(3));
  EXPECT_EQ(log_,
            (Log{"textflag 1", "textflag 0", "textflag 0", "hook 1 -1", "target 9029 -1 0",
                 "start 9029 -1 0", "target 1 2 3", "start 1 2 3", "target 4 5 6", "start 7 8 9"}));
}

TEST_F(SceneSettingTest, FloatsVectorsHooksAndTextures) {
  CallProcedure(1, kFloatTriple, {FloatArg(1), FloatArg(2), FloatArg(3)});
  const uint32_t v = PlantVector(kConstants, 1.5f, -2, 0.25f);
  CallProcedure(1, kVectorScaled, {VectorArg(v)});
  CallProcedure(64, kHooks, {FloatArg(1), FloatArg(2), FloatArg(3)});
  CallProcedure(65, kHooks, {FloatArg(4), FloatArg(5), FloatArg(6)});
  // Index 66 evaluates its three floats without calling a hook, whereas index 864 below leaves its
  // argument unevaluated. The returned positions tell the two kinds of doing nothing apart.
  EXPECT_EQ(CallProcedure(66, kHooks, {FloatArg(4), FloatArg(5), FloatArg(6)}), AfterArgs(3));
  CallProcedure(862, kTextures, {});
  CallProcedure(863, kTextures, {});
  EXPECT_EQ(CallProcedure(864, kTextures, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(log_,
            (Log{"floats 1.0000 2.0000 3.0000", "vector 3.0000,-4.000,0.5000",
                 "hookA 1.0000 2.0000 3.0000", "hookB 4.0000 5.0000 6.0000", "create", "release"}));
  EXPECT_EQ(ReadFloat(v), 1.5f);  // the script's constant is left alone
}

// Codes 64 to 67 change one bit of the old A flags: 64 clears bit 0 (3 to 2), 65 sets it (4 to 5),
// 66 clears bit 1 (7 to 5) and 67 sets it (0 to 2). Code 70 leaves 7 as it is. 10 and 0xC8 go
// whole to the B setter, although 0xC8 also has bit 0x40 set.
TEST_F(SceneSettingTest, SceneFlagBits) {
  const struct {
    int32_t code;
    uint8_t a;
    const char* expected;
  } cases[] = {{10, 0, "flagB 10"},   {65, 0x04, "flagA 5"},  {66, 0x07, "flagA 5"},
               {70, 0x07, "flagA 7"}, {0xC8, 0, "flagB 200"}, {64, 0x03, "flagA 2"},
               {67, 0x00, "flagA 2"}};
  for (const auto& c : cases) {
    log_.clear();
    flag_a_ = c.a;
    CallProcedure(1, kFlagBits, {IntArg(c.code)});
    EXPECT_EQ(log_, Log{c.expected}) << c.code;
  }
}

// Mode 0 clears the bit, 1 sets it and 2 toggles it (0 to 8, then 8 to 0); mode 5 changes nothing.
// Bits 32 and -1 must leave the word alone: a shift count masked to five bits would have set bit 0
// or bit 31 instead.
TEST_F(SceneSettingTest, EngineFlagBit) {
  const struct {
    uint32_t start;
    int32_t bit, mode;
    uint32_t expected;
  } cases[] = {{0, 3, 2, 0x8},     {0x8, 3, 2, 0}, {0, 31, 1, 0x80000000},
               {0xFF, 0, 0, 0xFE}, {0, 32, 1, 0},  {0, -1, 1, 0},
               {0, 4, 5, 0}};
  for (const auto& c : cases) {
    // The cases share one global word, so each plants its own start value rather than building on
    // the previous result.
    PlantU32(kEngineFlags, c.start);
    EXPECT_EQ(CallProcedure(1, kEngineBit, {IntArg(c.bit), IntArg(c.mode)}), AfterArgs(2));
    EXPECT_EQ(ReadU32(kEngineFlags), c.expected) << c.bit << " " << c.mode;
  }
}

// One argument is supplied to each entry so that a position of AfterArgs(0) shows it was left
// unevaluated.
TEST_F(SceneSettingTest, EmptyEntriesReturnAtOnce) {
  EXPECT_EQ(CallProcedure(1, 0x82241250, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(CallProcedure(1, 0x82241CC0, {IntArg(1)}), AfterArgs(0));
}

class OverlayTest : public ScreenTest {
 protected:
  static constexpr uint32_t kOverlay = 0x82241CC8;
  static constexpr uint32_t kSlots = 0x82242850;
  static constexpr uint32_t kBlock = 0x82C83140;
  // Placed 0x100 past the start of the constants, clear of the vectors that the tests plant at +0,
  // +16 and +32.
  static constexpr uint32_t kText = kConstants + 0x100;

  void SetUp() override {
    ScreenTest::SetUp();
    PlantFloat(0x82005388, 1.0f);   // K2, the small size
    PlantFloat(0x820056A0, 16.0f);  // the text size
    // TextPanels plants -100 here instead, because a reset to 0 could not be told from memory that
    // already held 0.
    PlantFloat(0x82005390, 0.0f);   // K1
    // Compares the text address with kText rather than the characters, so the built-in has to hand
    // on the script's own text and not a copy.
    RegisterDouble<void(int32_t, uint32_t, float, uint32_t, uint8_t)>(
        0x82222D78, [this](int32_t slot, uint32_t p, float size, uint32_t t, uint8_t a) {
          Add("setup " + N(slot) + " " + V(p) + " " + F(size) + " " + N(t == kText) + " " + N(a));
        });
    RegisterDouble<void(int32_t, int32_t, uint32_t, float, uint32_t, uint8_t)>(
        0x82222BF0,
        [this](int32_t view, int32_t slot, uint32_t p, float size, uint32_t, uint8_t a) {
          Add("view " + N(view) + " " + N(slot) + " " + V(p) + " " + F(size) + " " + N(a));
        });
    // The last parameter is an address. V reads three floats from it, which shows that the extra
    // vector arrives intact.
    RegisterDouble<void(int32_t, int32_t, uint32_t, float, uint32_t, uint8_t, uint32_t)>(
        0x82222CF8, [this](int32_t view, int32_t slot, uint32_t p, float size, uint32_t, uint8_t a,
                           uint32_t r) {
          Add("view96 " + N(view) + " " + N(slot) + " " + V(p) + " " + F(size) + " " + N(a) + " " +
              V(r));
        });
    RegisterDouble<void(int32_t, int32_t, float)>(
        0x82222F70, [this](int32_t s, int32_t p, float v) {
          Add("property " + N(s) + " " + N(p) + " " + F(v));
        });
    RegisterDouble<void(int32_t, int32_t, int32_t)>(
        0x82223138,
        [this](int32_t s, int32_t p, int32_t c) { Add("char " + N(s) + " " + N(p) + " " + N(c)); });
    RegisterDouble<void(int32_t)>(0x82222B80, [this](int32_t s) { Add("byte34 " + N(s)); });
    RegisterDouble<void(int32_t, int32_t, int32_t, int32_t)>(
        0x82222DE8, [this](int32_t s, int32_t a, int32_t b, int32_t c) {
          Add("colour " + N(s) + " " + N(a) + " " + N(b) + " " + N(c));
        });
    RegisterDouble<void(int32_t)>(0x82222E48, [this](int32_t s) { Add("show " + N(s)); });
    RegisterDouble<void(int32_t, uint8_t)>(
        0x82222EA8, [this](int32_t s, uint8_t f) { Add("bit3 " + N(s) + " " + N(f)); });
  }
};

// The text picks the size: "hi" is drawn at 16, while an empty text or one that starts with a
// backslash gets the small size 1. The alpha is converted to an integer and keeps its low byte:
// 300 gives 44, -1 gives 255 and 2.9 gives 2.
TEST_F(OverlayTest, OverlayTextSizeAndAlpha) {
  const uint32_t p = PlantVector(kConstants, 1, 2, 3);
  PlantText(kText, "hi");
  CallProcedure(657, kOverlay, {IntArg(4), VectorArg(p), TextArg(kText), IntArg(300)});
  PlantText(kText, "\\x");
  CallProcedure(657, kOverlay, {IntArg(4), VectorArg(p), TextArg(kText), FloatArg(-1)});
  PlantText(kText, "");
  CallProcedure(657, kOverlay, {IntArg(4), VectorArg(p), TextArg(kText), FloatArg(2.9f)});
  EXPECT_EQ(log_, (Log{"setup 4 1.0000,2.0000,3.0000 16.000 1 44",
                       "setup 4 1.0000,2.0000,3.0000 1.0000 1 255",
                       "setup 4 1.0000,2.0000,3.0000 1.0000 1 2"}));
}

TEST_F(OverlayTest, TextPanels) {
  const uint32_t p = PlantVector(kConstants, 1, 2, 3);
  PlantText(kText, "panel");
  // A non-zero start value, so that the 0 read back after index 658 can come only from the
  // built-in clearing the word.
  PlantU32(kBlock + 8, 9);
  PlantFloat(0x82005390, -100.0f);  // the reset float
  CallProcedure(658, kOverlay, {IntArg(-5), VectorArg(p), TextArg(kText), IntArg(7)});
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kBlock + 20)), -5);
  EXPECT_EQ(ReadFloat(kBlock + 28), 2.0f);
  // The script passes the integer 7 and the panel holds the float 7.0, so the number is converted
  // and not stored as raw bits.
  EXPECT_EQ(ReadFloat(kBlock + 36), 7.0f);
  // Panel A, like panel C below, keeps the address of the text, while panel B copies the
  // characters into its own block.
  EXPECT_EQ(ReadU32(kBlock + 44), kText);
  EXPECT_EQ(ReadU32(kBlock + 8), 0u);
  EXPECT_EQ(ReadFloat(kBlock + 12), -100.0f);
  CallProcedure(659, kOverlay, {IntArg(1), VectorArg(p), TextArg(kText), FloatArg(0.5f)});
  EXPECT_EQ(ReadString(kBlock + 332), "panel");
  EXPECT_EQ(ReadFloat(kBlock + 324), 0.5f);
  // Changing the source text before the move is what makes the next check meaningful: had index
  // 660 copied again, panel B would read "other".
  PlantText(kText, "other");
  EXPECT_EQ(CallProcedure(660, kOverlay, {IntArg(2), VectorArg(p), TextArg(kText), IntArg(3)}),
            AfterArgs(4));
  EXPECT_EQ(ReadString(kBlock + 332), "panel");  // the move keeps the copied text
  EXPECT_EQ(ReadU32(kBlock + 308), 2u);
  CallProcedure(661, kOverlay, {IntArg(3), VectorArg(p), TextArg(kText), IntArg(3)});
  EXPECT_EQ(ReadU32(kBlock + 868), kText);
  EXPECT_EQ(ReadU32(kBlock + 844), 3u);
  CallProcedure(666, kOverlay, {IntArg(11)});
  CallProcedure(667, kOverlay, {IntArg(12)});
  EXPECT_EQ(ReadU32(kBlock), 11u);
  EXPECT_EQ(ReadU32(kBlock + 4), 12u);
  // The argument 99 shows up in neither word: index 668 puts back the fixed values 1 and 0 over
  // the 11 and 12 just written.
  CallProcedure(668, kOverlay, {IntArg(99)});
  EXPECT_EQ(ReadU32(kBlock), 1u);
  EXPECT_EQ(ReadU32(kBlock + 4), 0u);
  EXPECT_EQ(CallProcedure(670, kOverlay, {IntArg(99)}), AfterArgs(0));
}

// The copy starts at +332 and has 512 bytes, so it ends at +844, where panel C begins. Of the 600
// characters 511 fit beside the terminator. The marker at +844 must survive, and the cut is
// reported once.
TEST_F(OverlayTest, PanelTextLongerThanTheBlockIsCut) {
  const uint32_t p = PlantVector(kConstants, 0, 0, 0);
  PlantText(kText, std::string(600, 'w'));
  PlantU32(kBlock + 844, 0x5A5A5A5A);  // panel C follows the copy
  CallProcedure(659, kOverlay, {IntArg(1), VectorArg(p), TextArg(kText), IntArg(0)});
  EXPECT_EQ(ReadString(kBlock + 332), std::string(511, 'w'));
  EXPECT_EQ(ReadU32(kBlock + 844), 0x5A5A5A5Au);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kErrorTextDoesNotFit});
}

TEST_F(OverlayTest, SlotServicesAndCharacters) {
  PlantText(kText, "abc");
  // Slot 5 starts 200 bytes into the table and its first word is the text address. Slot 6 is left
  // without a text, for the refusal below.
  PlantU32(0x82C5C6E0 + 40 * 5, kText);
  CallProcedure(662, kOverlay, {IntArg(5), IntArg(2), IntArg(3)});
  // Index 2 is the last character of "abc". Index 3 would hit the terminator, so writing there
  // would leave the text without an end.
  CallProcedure(663, kOverlay, {IntArg(5), IntArg(2), IntArg('Z')});
  CallProcedure(663, kOverlay, {IntArg(5), IntArg(3), IntArg('Z')});    // past the text: refused
  CallProcedure(663, kOverlay, {IntArg(5), IntArg(-1), IntArg('Z')});   // before it: refused
  CallProcedure(663, kOverlay, {IntArg(6), IntArg(0), IntArg('Z')});    // no text: refused
  CallProcedure(663, kOverlay, {IntArg(250), IntArg(0), IntArg('Z')});  // the service's to ignore
  CallProcedure(664, kOverlay, {IntArg(5)});
  EXPECT_EQ(CallProcedure(669, kSlots, {IntArg(5), IntArg(1), IntArg(2), IntArg(3)}), AfterArgs(4));
  CallProcedure(671, kSlots, {IntArg(5)});
  // The flag is cut to a byte: 0x101 reaches the service as 1.
  CallProcedure(673, kSlots, {IntArg(5), IntArg(0x101)});
  // Index 674 evaluates one of its two arguments and calls no service, so nothing for it appears
  // in the log.
  EXPECT_EQ(CallProcedure(674, kSlots, {IntArg(5), IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(log_, (Log{"property 5 2 3.0000", "char 5 2 90", "char 250 0 90", "byte34 5",
                       "colour 5 1 2 3", "show 5", "bit3 5 1"}));
  EXPECT_EQ(errors(), std::vector<uint16_t>(3, kErrorIndexOutOfRange));
}

// Index 689 hands slot 70 on unchanged and uses the small size. Index 690 takes its size from the
// script and accepts slot 60, but turns 61 and -3 into slot 0.
TEST_F(OverlayTest, ViewOverlaysLimitTheSlot) {
  const uint32_t p = PlantVector(kConstants, 1, 1, 1);
  const uint32_t extra = PlantVector(kConstants + 16, 7, 8, 9);
  CallProcedure(689, kOverlay, {IntArg(2), IntArg(70), VectorArg(p), TextArg(kText), IntArg(5)});
  CallProcedure(690, kOverlay,
                {IntArg(2), IntArg(61), VectorArg(p), IntArg(3), TextArg(kText), IntArg(6),
                 VectorArg(extra)});
  CallProcedure(690, kOverlay,
                {IntArg(2), IntArg(-3), VectorArg(p), IntArg(3), TextArg(kText), IntArg(6),
                 VectorArg(extra)});
  CallProcedure(690, kOverlay,
                {IntArg(2), IntArg(60), VectorArg(p), IntArg(3), TextArg(kText), IntArg(6),
                 VectorArg(extra)});
  EXPECT_EQ(log_, (Log{"view 2 70 1.0000,1.0000,1.0000 1.0000 5",
                       "view96 2 0 1.0000,1.0000,1.0000 3.0000 6 7.0000,8.0000,9.0000",
                       "view96 2 0 1.0000,1.0000,1.0000 3.0000 6 7.0000,8.0000,9.0000",
                       "view96 2 60 1.0000,1.0000,1.0000 3.0000 6 7.0000,8.0000,9.0000"}));
}

// The fade runs on squared distances between the radii. For (6, 4), D = 36 + 16 = 52 and t = (52 -
// 4) / (100 - 4) = 0.5, so the size is 1 + 0.5 * (8 - 1) = 4.5 and the alpha 0.5 * 200 = 100.
// Interpolating on the plain distance would give an alpha of about 130.
TEST_F(OverlayTest, FadedOverlayFollowsTheSquaredDistance) {
  const uint32_t p = PlantVector(kConstants, 0, 0, 0);
  const uint32_t r = PlantVector(kConstants + 16, 10, 2, 200);  // outer, inner, full alpha
  const struct {
    float qx, qy;
    const char* expected_tail;
  } cases[] = {
      {0, 1, "1.0000 0"},     // inside the inner radius: size K2, invisible
      {0, 10, "8.0000 200"},  // at the outer radius: full
      {20, 0, "8.0000 200"},  // beyond
      {6, 4, "4.5000 100"},   // D = 52: t = 0.5
  };
  for (const auto& c : cases) {
    log_.clear();
    const uint32_t q = PlantVector(kConstants + 32, c.qx, c.qy, 0);
    CallProcedure(691, kOverlay,
                  {IntArg(1), IntArg(2), VectorArg(p), VectorArg(q), IntArg(8), TextArg(kText),
                   VectorArg(r)});
    // The overlay stays at p in each case; q affects only the size and alpha, and the radius
    // vector is passed on unchanged.
    EXPECT_EQ(log_, Log{std::string("view96 1 2 0.0000,0.0000,0.0000 ") + c.expected_tail +
                        " 10.000,2.0000,200.00"})
        << c.qx << " " << c.qy;
  }
}

class EffectViewTest : public ScreenTest {
 protected:
  static constexpr uint32_t kEffects = 0x82241258;
  static constexpr uint32_t kViews = 0x82242978;
  static constexpr uint32_t kSingleView = 0x82241C18;
  // A material record of the game's data (committed memory no live record holds).
  static constexpr uint32_t kMaterial = 0x82964000;

  void SetUp() override {
    ScreenTest::SetUp();
    // Reads the global at 0x82B3CAB0 while the spawn is running, so the closing 1 in the log
    // proves that the owner was stored there before the engine entry was called.
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        0x821949C0, [this](int32_t id, uint32_t a, uint32_t b, int32_t e, float s) {
          Add("spawn " + N(id) + " " + V(a) + " " + V(b) + " " + N(e) + " " + F(s) + " " +
              N(ReadU32(0x82B3CAB0) == kOwner));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8211D700, [this](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
          Add("rect " + N(static_cast<int32_t>(a)) + " " + N(static_cast<int32_t>(b)) + " " +
              N(static_cast<int32_t>(c)) + " " + N(static_cast<int32_t>(d)));
        });
    // A name of 0 is a legal argument, logged as "-" so that no string is read from address 0.
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        0x821026D0, [this](int32_t b, uint32_t name, uint32_t mode, int32_t a, uint32_t, uint32_t) {
          Add("image " + N(b) + " " + (name == 0 ? std::string("-") : ReadString(name)) + " " +
              N(mode) + " " + N(a));
        });
    RegisterDouble<void(uint16_t, int16_t, uint32_t, uint32_t, int32_t)>(
        0x821C7478, [this](uint16_t m, int16_t s, uint32_t a, uint32_t b, int32_t n) {
          Add("render " + N(m) + " " + N(s) + " " + V(a) + " " + (b == 0 ? "0" : V(b)) + " " +
              N(n));
        });
    RegisterDouble<void(int32_t)>(0x821A2D18, [this](int32_t id) { Add("trigger " + N(id)); });
    RegisterDouble<uint8_t()>(0x8210FE98, [this] { return view_count_; });
    RegisterDouble<uint8_t()>(0x8210FEB0, [this] { return view_split_; });
    // Unlike the purely logging doubles, this one keeps the layout, and the two getters above
    // answer from it. Index 656 needs that, because it saves the current layout and later restores
    // it.
    RegisterDouble<void(uint8_t, uint8_t)>(0x82110B78, [this](uint8_t c, uint8_t s) {
      Add("count " + N(c) + " " + N(s));
      view_count_ = c;
      view_split_ = s;
    });
    RegisterDouble<void(uint8_t)>(0x82110BC8, [this](uint8_t a) { Add("arrange " + N(a)); });
    RegisterDouble<void()>(0x821105F0, [this] { Add("reassign"); });
    RegisterDouble<void(uint8_t, uint32_t)>(
        0x82110510, [this](uint8_t v, uint32_t h) { Add("object " + N(v) + " " + N(h)); });
    RegisterDouble<void(uint8_t, uint8_t)>(
        0x82110570, [this](uint8_t a, uint8_t b) { Add("swap " + N(a) + " " + N(b)); });
    // Both corners come as addresses of integer pairs, so the values logged are those already
    // converted from the script's floats.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821109F8, [this](uint32_t v, uint32_t a, uint32_t b) {
          Add("rectangle " + N(v) + " " + N(static_cast<int32_t>(ReadU32(a))) + "," +
              N(static_cast<int32_t>(ReadU32(a + 4))) + " " + N(static_cast<int32_t>(ReadU32(b))) +
              "," + N(static_cast<int32_t>(ReadU32(b + 4))));
        });
  }
  // The layout before a test changes it. The pair 2 and 3 differs from the single view's 1 and 1,
  // so a restore can be recognised in the log.
  uint8_t view_count_ = 2;
  uint8_t view_split_ = 3;
};

TEST_F(EffectViewTest, EffectMembers) {
  const uint32_t a = PlantVector(kConstants, 1, 2, 3);
  const uint32_t b = PlantVector(kConstants + 16, 4, 5, 6);
  CallProcedure(654, kEffects,
                {IntArg(8), VectorArg(a), VectorArg(b), IntArg(kMaterial), IntArg(3)});
  // With these values a coordinate is argument * scale * 0.5 + offset: 3 * 4 * 0.5 + 10 = 16, -4 *
  // 2 * 0.5 + 20 = 16, 5 * 4 * 0.5 + 10 = 20 and 7 * 2 * 0.5 + 20 = 27. The offset is added to the
  // last two as well. The first argument, 77, goes to a global and not to the rectangle.
  PlantFloat(0x82005DA0, 0.5f);
  PlantU32(0x82C065CC, 4);   // width scale
  PlantU32(0x82C065D0, 2);   // height scale
  PlantU32(0x82C065D4, 10);  // x offset
  PlantU32(0x82C065DC, 20);  // y offset
  CallProcedure(655, kEffects, {IntArg(77), IntArg(3), IntArg(-4), IntArg(5), IntArg(7)});
  EXPECT_EQ(ReadU32(0x82837E54), 77u);
  PlantText(kConstants + 0x40, "pic");
  // Index 687 takes a text and draws in mode 0; index 688 takes the same address as an integer and
  // draws in mode 1. The first two script arguments reach the engine in other places: 2 comes
  // first, 1 after the mode.
  CallProcedure(687, kEffects,
                {IntArg(1), IntArg(2), VectorArg(a), VectorArg(b), TextArg(kConstants + 0x40)});
  CallProcedure(688, kEffects,
                {IntArg(1), IntArg(2), VectorArg(a), VectorArg(b), IntArg(kConstants + 0x40)});
  // An empty text is turned into name 0 and mode 2 instead of being passed on as an empty string.
  PlantText(kConstants + 0x80, "");
  CallProcedure(687, kEffects,
                {IntArg(1), IntArg(2), VectorArg(a), VectorArg(b), TextArg(kConstants + 0x80)});
  // The second render argument is 16 bits wide, so 0x10003 arrives as 3. Index 696 passes both
  // vectors and the number 0, while 697 passes one vector, a 0 address and its own number.
  CallProcedure(696, kEffects, {IntArg(0x10003), VectorArg(a), VectorArg(b)});
  CallProcedure(697, kEffects, {IntArg(-2), VectorArg(a), IntArg(9)});
  CallProcedure(860, kEffects, {FloatArg(3.9f)});
  CallProcedure(860, kEffects, {IntArg(7)});
  // Floats are cut towards zero, 3.9 to 3. NaN has no integer value, and the test fixes the result
  // as the smallest 32-bit integer.
  CallProcedure(860, kEffects, {FloatArg(std::nanf(""))});
  EXPECT_EQ(CallProcedure(690, kEffects, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(log_, (Log{"spawn 8 1.0000,2.0000,3.0000 4.0000,5.0000,6.0000 " +
                           N(static_cast<int32_t>(kMaterial)) + " 3.0000 1",
                       "rect 16 16 20 27", "image 2 pic 0 1", "image 2 pic 1 1", "image 2 - 2 1",
                       "render 1 3 1.0000,2.0000,3.0000 4.0000,5.0000,6.0000 0",
                       "render 2 -2 1.0000,2.0000,3.0000 0 9", "trigger 3", "trigger 7",
                       "trigger -2147483648"}));
}

// The material word of a spawn (654) and of a behaviour's re-start (861) names a material record
// of the game's data, which the effects draw with and the beam writes into: a word naming the
// image's constants or code, a built-in's table slot, a live game object's interior or memory
// that is not committed is reported (76) and handed on as 0; 0 and a data record are handed on as
// they are.
TEST_F(EffectViewTest, AMaterialThatIsNoDataRecordIsHandedOnAsNone) {
  // Logs the ids and the material and drops the vectors and the float, since this test is about
  // the material word alone.
  RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, int32_t, float)>(
      0x821A5028, [this](int32_t id, int32_t b, uint32_t, uint32_t, int32_t c, float) {
        Add("restart " + N(id) + " " + N(b) + " " + N(c));
      });
  constexpr uint16_t kErrorBadAddress = 76;
  const uint32_t a = PlantVector(kConstants, 1, 2, 3);
  const struct {
    const char* what;
    uint32_t word;
    uint32_t handed_on;
  } cases[] = {{"no material", 0, 0},
               {"a data record", kMaterial, kMaterial},
               {"an image constant", 0x82005388, 0},
               {"the image's code", 0x82400000, 0},
               {"a record running from the constants into the code", 0x820DFFF0, 0},
               {"the code's last bytes", 0x828225E0, 0},
               {"a built-in's table slot", 0x828398E8 + 8 * 100, 0},
               {"a game object's interior", tavo::test::script::kObject + 8, 0},
               {"uncommitted memory", 0x30000000, 0},
               {"low memory", 2, 0}};
  // The log is cleared for each case but the error list is not, so the expected count is carried
  // across the loop.
  size_t refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    // Addresses above 0x7FFFFFFF become negative here, and the expected material is printed
    // through the same cast so that both sides agree.
    const auto word = static_cast<int32_t>(c.word);
    CallProcedure(654, kEffects, {IntArg(8), VectorArg(a), VectorArg(a), IntArg(word), IntArg(3)});
    CallProcedure(861, kEffects,
                  {IntArg(5), IntArg(10002), VectorArg(a), VectorArg(a), IntArg(word), IntArg(3)});
    const std::string material = N(static_cast<int32_t>(c.handed_on));
    EXPECT_EQ(log_, (Log{"spawn 8 1.0000,2.0000,3.0000 1.0000,2.0000,3.0000 " + material +
                             " 3.0000 1",
                         "restart 5 10002 " + material}));
    // Both calls of a case report a bad word, hence two more errors each time. The eight refused
    // words make sixteen by the end; a word of 0 is handed on unchanged and adds none.
    if (c.handed_on != c.word) refused += 2;
    EXPECT_EQ(errors(), std::vector<uint16_t>(refused, kErrorBadAddress));
  }
}

TEST_F(EffectViewTest, ViewMembers) {
  constexpr uint32_t kGameObject = 0x82967000;
  PlantU32(kGameObject + 4, 0);  // no state record: handle 0
  // The fractions show the direction of rounding: 10.7 becomes 10 and -3.2 becomes -3, so values
  // are cut towards zero and not rounded down to -4.
  const uint32_t p1 = PlantVector(kConstants, 10.7f, -3.2f, 0);
  const uint32_t p2 = PlantVector(kConstants + 16, 100, 200, 0);
  // The argument is cut to a byte, so 0x103 arranges as 3.
  CallProcedure(681, kViews, {IntArg(0x103)});
  // One call makes two log entries: the new count and split are set first, then the views are
  // reassigned.
  CallProcedure(682, kViews, {IntArg(2), IntArg(1)});
  CallProcedure(683, kViews, {IntArg(1), ObjectArg(kGameObject)});
  CallProcedure(684, kViews, {IntArg(0), IntArg(3)});
  // The script's view number isn't the engine's index: 0 maps to 4, 3 to 2 and 4 to 3, while 5 and
  // 9 fall back to 0.
  const struct {
    int32_t view;
    uint32_t index;
  } views[] = {{0, 4}, {3, 2}, {4, 3}, {5, 0}, {9, 0}};
  for (const auto& v : views) {
    CallProcedure(692, kViews, {IntArg(v.view), VectorArg(p1), VectorArg(p2)});
  }
  EXPECT_EQ(CallProcedure(686, kViews, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(log_, (Log{"arrange 3", "count 2 1", "reassign", "object 1 0", "swap 0 3",
                       "rectangle 4 10,-3 100,200", "rectangle 2 10,-3 100,200",
                       "rectangle 3 10,-3 100,200", "rectangle 0 10,-3 100,200",
                       "rectangle 0 10,-3 100,200"}));
}

TEST_F(EffectViewTest, ViewOrderAndSingleView) {
  CallProcedure(693, kViews, {IntArg(2), IntArg(0), IntArg(3), IntArg(1)});
  EXPECT_EQ(ReadBytes(0x82C07EF8, 4), (std::vector<uint8_t>{2, 0, 3, 1}));
  EXPECT_EQ(ReadU8(0x82875A71), 1);
  // A view number of 4 is outside 0 to 3, so the whole order is dropped: the table returns to 0,
  // 1, 2, 3 and the enable byte is cleared. The valid order planted by the call before makes that
  // reset visible.
  CallProcedure(693, kViews, {IntArg(2), IntArg(0), IntArg(4), IntArg(1)});
  EXPECT_EQ(ReadBytes(0x82C07EF8, 4), (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(ReadU8(0x82875A71), 0);

  // Turning the single view on saves the layout 2, 3 and sets 1, 1; turning it off sets 2, 3
  // again.
  CallProcedure(656, kSingleView, {IntArg(1)});
  EXPECT_EQ(ReadU8(0x82B3CA1A), 1);
  CallProcedure(656, kSingleView, {IntArg(0)});
  EXPECT_EQ(ReadU8(0x82B3CA1A), 0);
  CallProcedure(656, kSingleView, {IntArg(1)});
  // The second switch on overwrites the saved 2, 3 with the current 1, 1, so the switch off that
  // follows sets 1, 1 and not 2, 3. That gives the last three log entries the same text.
  CallProcedure(656, kSingleView, {IntArg(1)});  // saves the single-view layout
  CallProcedure(656, kSingleView, {IntArg(0)});
  EXPECT_EQ(CallProcedure(657, kSingleView, {IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(log_, (Log{"count 1 1", "count 2 3", "count 1 1", "count 1 1", "count 1 1"}));
}

}  // namespace
