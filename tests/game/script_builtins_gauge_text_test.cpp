// The gauge built-ins and the text built-ins, run from assembled nodes through the procedure
// table. Globals at literal addresses: gauge 0x82C7F310 (+0 value, +4 maximum, +8 float value,
// +12 float maximum); text int parameters 0x82C7FBA0 and float parameters 0x82C7FB60 (ten
// each); text draw flag byte 0x82839517. Image data: the join's skipped text 0x82014EEC, time
// formats 0x82014EF0 (year), 0x82014EF8 (two digits), 0x82014F00 (milliseconds).

#include <bit>
#include <string>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::ObjectArg;
using tavo::test::script::TextArg;

constexpr uint32_t kGauge = 0x82C7F310;
constexpr uint32_t kGaugeInteger = 0x8223EA40;
constexpr uint32_t kGaugeFloat = 0x8223E918;
constexpr uint32_t kComposeOrFormat = 0x8223E338;
constexpr uint32_t kSetTextCharacter = 0x8223E800;
constexpr uint32_t kSetTextDrawFlag = 0x8223E228;
constexpr uint32_t kSetTextInt = 0x8223E258;
constexpr uint32_t kSetTextFloat = 0x8223E2C8;
constexpr uint32_t kSetObjectLetter = 0x8212BA00;
constexpr uint16_t kErrorTextDoesNotFit = 92;

class GaugeTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);   // K1
    PlantFloat(0x82005DBC, -1.0f);  // K2
  }
  void PlantGauge(int32_t v, int32_t m, float f, float g) {
    PlantU32(kGauge, static_cast<uint32_t>(v));
    PlantU32(kGauge + 4, static_cast<uint32_t>(m));
    PlantFloat(kGauge + 8, f);
    PlantFloat(kGauge + 12, g);
  }
};

TEST_F(GaugeTest, IntegerOperationsSetRaiseAndLowerThePair) {
  const struct {
    uint32_t index;
    int32_t v, m, arg;
    int32_t expected_v, expected_m;
  } cases[] = {
      {414, 1, 2, 300, 44, 2},  // only the low byte counts
      {415, 1, 2, 9, 1, 9},        {416, 1, 2, 7, 7, 2},
      {417, 1, 2, 7, 1, 7},        {418, 95, 100, 10, 100, 100},  // raised to the maximum at most
      {418, 10, 100, 10, 20, 100}, {419, 10, 100, 5, 10, 105},
      {420, 3, 100, 5, 0, 100},  // not below 0
      {421, 50, 20, 30, 50, 0},  // the value is not held to the lowered maximum
      {430, 3, 4, 5, 3, 4},      // not served: nothing
  };
  for (const auto& c : cases) {
    PlantGauge(c.v, c.m, 0, 0);
    EXPECT_EQ(CallProcedure(c.index, kGaugeInteger, {IntArg(c.arg)}), AfterArgs(1));
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kGauge)), c.expected_v) << c.index;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kGauge + 4)), c.expected_m) << c.index;
  }
}

TEST_F(GaugeTest, FloatOperationsKeepTheFloorAndTheMaximum) {
  const struct {
    uint32_t index;
    float f, g, arg;
    float expected_f, expected_g;
  } cases[] = {
      {422, 0.1f, 0.2f, 0.7f, 0.7f, 0.2f},   {423, 0.1f, 0.2f, 0.7f, 0.1f, 0.7f},
      {426, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f},    // limited to the maximum
      {426, 0.5f, 1.0f, -2.0f, 0.0f, 1.0f},   // held at the floor
      {428, 0.5f, 1.0f, 0.25f, 0.25f, 1.0f},  // K2 = -1 lowers
      {429, 0.8f, 1.0f, 0.5f, 0.5f, 0.5f},    // the value follows the lowered maximum
      {427, 0.2f, 0.4f, -1.0f, 0.0f, 0.0f},   // the maximum held at the floor, the value too
  };
  for (const auto& c : cases) {
    PlantGauge(0, 0, c.f, c.g);
    CallProcedure(c.index, kGaugeFloat, {FloatArg(c.arg)});
    EXPECT_EQ(ReadFloat(kGauge + 8), c.expected_f) << c.index;
    EXPECT_EQ(ReadFloat(kGauge + 12), c.expected_g) << c.index;
  }
  // The argument is word 0 as a float whatever its type: the integer 0x3F800000 is 1.0.
  PlantGauge(0, 0, 0.0f, 0.0f);
  CallProcedure(422, kGaugeFloat, {IntArg(0x3F800000)});
  EXPECT_EQ(ReadFloat(kGauge + 8), 1.0f);
}

TEST_F(GaugeTest, FloatStepIsOneFusedMultiplyAdd) {
  // v * 1 + F with F = 2^-24 and v = 1 + 2^-23: fused, then rounded once to single.
  const float v = std::bit_cast<float>(0x3F800001u);
  const float f = std::bit_cast<float>(0x33800000u);  // 2^-24
  PlantGauge(0, 0, f, 4.0f);
  CallProcedure(426, kGaugeFloat, {FloatArg(v)});
  // 1 + 2^-23 + 2^-24 lies halfway between 1 + 2^-23 and 1 + 2^-22: rounds to even.
  EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(kGauge + 8)), 0x3F800002u);
}

class TextBuiltinTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kT1 = kConstants;
  static constexpr uint32_t kT2 = kConstants + 0x400;
  static constexpr uint32_t kT3 = kConstants + 0x800;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantString(0x82014EEC, "nil");  // four bytes before the first format
    PlantString(0x82014EF0, "%04d");
    PlantString(0x82014EF8, "%02d");
    PlantString(0x82014F00, "%03d");
    RegisterDouble<void(uint32_t, uint8_t, uint8_t)>(kSetObjectLetter,
                                                     [this](uint32_t node, uint8_t p, uint8_t c) {
                                                       letters_.push_back({node, p, c});
                                                     });
  }
  struct Letter {
    uint32_t node;
    uint8_t position;
    uint8_t character;
    bool operator==(const Letter&) const = default;
  };
  std::vector<Letter> letters_;
};

TEST_F(TextBuiltinTest, JoinAppendsTheSecondTextUnlessItIsTheSkippedOne) {
  PlantScriptText(kT1, "AB");
  PlantScriptText(kT2, "CD");
  PlantScriptText(kT3, "........");
  EXPECT_EQ(CallProcedure(535, kComposeOrFormat, {TextArg(kT1), TextArg(kT2), TextArg(kT3)}),
            AfterArgs(3));
  EXPECT_EQ(ReadString(kT3), "ABCD");
  PlantScriptText(kT2, "NiL");
  CallProcedure(535, kComposeOrFormat, {TextArg(kT1), TextArg(kT2), TextArg(kT3)});
  EXPECT_EQ(ReadString(kT3), "AB");
  EXPECT_TRUE(errors().empty());
}

TEST_F(TextBuiltinTest, OtherIndexesEvaluateNothing) {
  PlantScriptText(kT3, "keep");
  EXPECT_EQ(CallProcedure(537, kComposeOrFormat, {TextArg(kT1), TextArg(kT2), TextArg(kT3)}),
            AfterArgs(0));
  EXPECT_EQ(ReadString(kT3), "keep");
}

TEST_F(TextBuiltinTest, TimeFormatWritesTheFieldsOverTheirCodes) {
  const struct {
    const char* name;
    const char* templ;
    uint32_t time;
    const char* expected;
  } cases[] = {
      {"clock", "%h:%m:%s", 3723000, "01:02:03"},
      {"four-letter year", "Y%yyy.", 744, "Y0002."},
      {"short year takes the 3rd and 4th digits", "%y", 744, "02"},
      {"day and month", "%d/%n", 31 * 14 + 5, "05/02"},
      {"milliseconds in three digits", "%ii", 1234, "234"},
      {"one i prints the milliseconds in two digits", "%i", 1005, "05"},
      {"letters in either case", "%H%M", 3723000, "0102"},
      {"an unknown code stays", "%q", 5, "%q"},
  };
  for (const auto& c : cases) {
    PlantScriptText(kT1, c.templ);
    PlantScriptText(kT3, "................");
    CallProcedure(536, kComposeOrFormat,
                  {TextArg(kT1), IntArg(static_cast<int32_t>(c.time)), TextArg(kT3)});
    EXPECT_EQ(ReadString(kT3), c.expected) << c.name;
  }
}

TEST_F(TextBuiltinTest, SetCharacterPassesLeadingCodes) {
  constexpr uint32_t kGameObject = 0x82960100;
  PlantU32(kGameObject + 4, 0x82960200);
  PlantU32(0x82960200 + 12, 0x82960300);
  PlantU32(0x82960300 + 4, kGameObject);  // the handle names its object again
  LiveObject(0x82960300, kGameObject);
  PlantScriptText(kT1, "/c1:HELLO");
  EXPECT_EQ(CallProcedure(534, kSetTextCharacter,
                          {ObjectArg(kGameObject), TextArg(kT1), IntArg(1), IntArg('A')}),
            AfterArgs(4));
  EXPECT_EQ(ReadString(kT1), "/c1:HALLO");
  EXPECT_EQ(letters_, (std::vector<Letter>{{0x82960300, 1, 'A'}}));

  PlantScriptText(kT1, "AB");
  CallProcedure(534, kSetTextCharacter, {ObjectArg(0), TextArg(kT1), IntArg(2), IntArg('Z')});
  EXPECT_EQ(ReadString(kT1), "AZ");  // at or past the end: the last character

  PlantScriptText(kT1, "xy");
  CallProcedure(533, kSetTextCharacter, {ObjectArg(0), TextArg(kT1), IntArg(0), IntArg('Q')});
  EXPECT_EQ(ReadString(kT1), "xy");  // other indexes evaluate and do nothing
  EXPECT_EQ(letters_.size(), 2u);
}

TEST_F(TextBuiltinTest, FlagAndParameters) {
  CallProcedure(1, kSetTextDrawFlag, {IntArg(0x102)});
  EXPECT_EQ(ReadU8(0x82839517), 2);
  const struct {
    int32_t index;
    uint32_t entry;
  } cases[] = {{0, 0}, {4, 4}, {9, 9}, {12, 9}, {-1, 9}};
  for (const auto& c : cases) {
    CallProcedure(1, kSetTextInt, {IntArg(c.index), IntArg(-7 - c.index)});
    EXPECT_EQ(static_cast<int32_t>(ReadU32(0x82C7FBA0 + 4 * c.entry)), -7 - c.index) << c.index;
    CallProcedure(1, kSetTextFloat, {IntArg(c.index), FloatArg(2.5f + c.index)});
    EXPECT_EQ(ReadFloat(0x82C7FB60 + 4 * c.entry), 2.5f + c.index) << c.index;
  }
  EXPECT_EQ(ReadU32(0x82C7FBA0 - 4), 0u);  // nothing before the table
}

TEST_F(TextBuiltinTest, HostileTextsNeverWritePastTheirEnd) {
  // The destination holds 3 characters: the join and the template are cut there.
  PlantScriptText(kT3, "abc");
  PlantString(kT3 + 4, "GUARD");
  PlantScriptText(kT1, "12345");
  PlantScriptText(kT2, "6789");
  CallProcedure(535, kComposeOrFormat, {TextArg(kT1), TextArg(kT2), TextArg(kT3)});
  EXPECT_EQ(ReadString(kT3), "123");
  EXPECT_EQ(ReadString(kT3 + 4), "GUARD");
  CallProcedure(536, kComposeOrFormat, {TextArg(kT1), IntArg(0), TextArg(kT3)});
  EXPECT_EQ(ReadString(kT3 + 4), "GUARD");
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorTextDoesNotFit, kErrorTextDoesNotFit}));

  // A code cut off at the text's end prints nothing past it.
  PlantScriptText(kT3, "..");
  PlantU8(kT3 + 3, 'G');
  PlantScriptText(kT1, "%y");
  CallProcedure(536, kComposeOrFormat, {TextArg(kT1), IntArg(744), TextArg(kT3)});
  EXPECT_EQ(ReadU8(kT3 + 3), 'G');

  // An empty text has no last character to replace; a missing text is passed over.
  PlantScriptText(kT1, "");
  PlantU8(kT1 + 1, 'G');
  CallProcedure(534, kSetTextCharacter, {ObjectArg(0), TextArg(kT1), IntArg(5), IntArg('Z')});
  EXPECT_EQ(ReadU8(kT1 + 1), 'G');
  EXPECT_EQ(CallProcedure(534, kSetTextCharacter, {ObjectArg(0), IntArg(0), IntArg(0), IntArg(1)}),
            AfterArgs(4));

  // A leading code that never closes ends at the text's end.
  PlantScriptText(kT1, "/ab");
  PlantU8(kT1 + 4, 'G');
  CallProcedure(534, kSetTextCharacter, {ObjectArg(0), TextArg(kT1), IntArg(0), IntArg('Z')});
  EXPECT_EQ(ReadString(kT1), "/aZ");
  EXPECT_EQ(ReadU8(kT1 + 4), 'G');
}

// The join, the time format and the character setter write only a text a compiled script holds:
// a text value naming a procedure's handler slot, a plain string or the inside of a script text
// is refused (script error 76) and none of its bytes is written.
TEST_F(TextBuiltinTest, ADestinationThatIsNoScriptTextIsRefused) {
  constexpr uint32_t kPlain = kT3 + 0x100;
  PlantScriptText(kT1, "12345");
  const struct {
    const char* name;
    uint32_t address;
  } destinations[] = {{"a handler slot", kForgedHandlerSlot},
                      {"a plain string", kPlain},
                      {"a script text's inside", kT2 + 2}};
  const struct {
    const char* name;
    uint32_t index, handler;
  } writers[] = {{"join", 535, kComposeOrFormat},
                 {"time", 536, kComposeOrFormat},
                 {"character", 534, kSetTextCharacter}};
  for (const auto& d : destinations) {
    for (const auto& w : writers) {
      SCOPED_TRACE(std::string(w.name) + " into " + d.name);
      PlantHandlerSlot();
      PlantString(kPlain, "plain text");
      PlantScriptText(kT2, "abcdefgh");
      ExpectRefusedUnwritten(d.address, [&] {
        if (w.index == 534) {
          CallProcedure(534, w.handler, {ObjectArg(0), TextArg(d.address), IntArg(0), IntArg('Z')});
        } else {
          CallProcedure(w.index, w.handler, {TextArg(kT1), IntArg(744), TextArg(d.address)});
        }
      });
    }
  }
}

}  // namespace
