// The core runtime's small operations: the smoothed average's warm-up and steady state, the
// float block reset, the not-supported answer, a request handed to a provider (doubles behind
// the provider's method slots), and the one-line record accessors.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/numbers/small_runtime_operations.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kRecord = 0x82600000;

// The last entries of the collections-and-values run of the core runtime are not given to a
// method: free for the doubles here.
constexpr uint32_t kDouble(uint32_t i) {
  // Indices 0 to 2 serve the provider fixture and 3 the forwarding test, giving entries 56 to 59
  // of the run. A new double needs an index of its own, or it would share an address with one of
  // these.
  return MethodRun(43, MethodGroup::kCollectionsAndValues).Address(56 + i);
}

class SmallRuntimeOperationsTest : public OnlineTest {};

// The record is three floats: average at +0, smoothing at +4, total weight at +8. The total grows
// by the smoothing with every sample, and the share of a new sample is the smoothing divided by
// that total until the total reaches 1.
TEST_F(SmallRuntimeOperationsTest, TheSmoothedAverageIsThePlainMeanUntilItsWeightsReachOne) {
  PlantFloat(kRecord, 123.0f);     // average: replaced by the first sample
  PlantFloat(kRecord + 4, 0.25f);  // smoothing
  PlantFloat(kRecord + 8, 0.0f);   // total weight
  struct Step {
    float sample, average, total;
  };
  // Means of 8, then 8 and 16, then 8, 16 and 24; from the fourth sample a quarter of the way.
  const Step steps[] = {{8.0f, 8.0f, 0.25f},
                        {16.0f, 12.0f, 0.5f},
                        {24.0f, 16.0f, 0.75f},
                        {32.0f, 20.0f, 1.0f},
                        {0.0f, 15.0f, 1.25f}};
  // For the third sample the total becomes 0.75, the share is 0.25 / 0.75, and 12 moves a third of
  // the way to 24, giving 16. For the fifth the share stays at 0.25 although the total is 1.25:
  // 0.75 x 20 + 0.25 x 0 = 15. The expected values are exact floats, so plain equality works.
  for (const Step& s : steps) {
    core::SmoothedAverageAdd(kRecord, s.sample);
    EXPECT_EQ(ReadFloat(kRecord), s.average) << s.sample;
    EXPECT_EQ(ReadFloat(kRecord + 4), 0.25f);
    EXPECT_EQ(ReadFloat(kRecord + 8), s.total) << s.sample;
  }
}

TEST_F(SmallRuntimeOperationsTest, TheSmoothedAverageFusesItsFirstProductWithTheSum) {
  // Weights already at 1, smoothing 0.1: 0.9 x (1 + 2^-22) + 0.1 x 3. Rounding the product to
  // single precision before the sum would give 0x1.333338p+0.
  PlantFloat(kRecord + 4, 0.1f);
  // Starting at a total of 1 skips the warm-up, so this single sample already uses the steady
  // formula.
  PlantFloat(kRecord + 8, 1.0f);
  PlantFloat(kRecord, 0x1.000004p+0f);
  core::SmoothedAverageAdd(kRecord, 3.0f);
  // The two candidate results are neighbouring floats, so the comparison must be exact; a
  // tolerance of a few units in the last place would accept both.
  EXPECT_EQ(ReadFloat(kRecord), 0x1.333336p+0f);
}

TEST_F(SmallRuntimeOperationsTest, AFloatBlockResetKeepsOnlyTheWordBeforeItsLastFloat) {
  for (uint32_t offset = 0; offset < 28; offset += 4)
    PlantU32(kRecord + offset, 0x3F800001);
  core::FloatBlockReset(kRecord);
  // Seven words are checked. Those at +0 to +16 and at +24 become zero, while the one at +20 keeps
  // its planted pattern.
  for (uint32_t offset = 0; offset < 28; offset += 4) {
    EXPECT_EQ(ReadU32(kRecord + offset), offset == 20 ? 0x3F800001u : 0u) << offset;
  }
}

TEST_F(SmallRuntimeOperationsTest, NotSupportedIsTheFixedFailureRecord) {
  // The call returns its first argument, the address of the result record, and fills three words
  // there: code, location and 27.
  EXPECT_EQ(core::ReturnNotSupported(kRecord, 0x82600100), kRecord);
  EXPECT_EQ(ReadU32(kRecord), 0x80050001u);
  EXPECT_EQ(ReadU32(kRecord + 4), tavo::online::foundation::FrameworkResultLocation());
  EXPECT_EQ(ReadU32(kRecord + 8), 27u);
}

// The holder points to the provider, whose first word points to the method table. The doubles log
// their arguments in calls, so a test can compare the order of the calls as well as their values.
class ProviderRequestTest : public SmallRuntimeOperationsTest {
 protected:
  static constexpr uint32_t kHolder = 0x82600200;
  static constexpr uint32_t kProvider = 0x82600300;
  static constexpr uint32_t kTable = 0x82600400;
  static constexpr uint32_t kRequest = 0x82650000;

  void SetUp() override {
    SmallRuntimeOperationsTest::SetUp();
    PlantU32(kHolder, kProvider);
    PlantU32(kProvider, kTable);
    // Only the first eight entries are cleared, up to +28. A test that uses a later entry plants
    // it itself.
    for (uint32_t slot = 0; slot < 8; ++slot)
      PlantU32(kTable + 4 * slot, 0);
    PlantU32(kTable + 8, kDouble(0));
    PlantU32(kTable + 20, kDouble(1));
    PlantU32(kTable + 24, kDouble(2));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDouble(0), [this](uint32_t provider, uint32_t source, uint32_t options, uint32_t owner) {
          calls.push_back({0, provider, source, options, owner, 0});
          return kRequest;
        });
    RegisterDouble<uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDouble(1), [this](uint32_t provider, uint32_t context, uint32_t request, uint32_t callback,
                           uint32_t holder) {
          calls.push_back({5, provider, context, request, callback, holder});
          return answer;
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kDouble(2),
                                             [this](uint32_t provider, uint32_t request) {
                                               calls.push_back({6, provider, request, 0, 0, 0});
                                             });
  }

  // The slot member is a label written by each double: 0 for the entry at +8, 5 for +20 and 6 for
  // +24. Arguments a method does not have are logged as 0, so expected entries must hold 0 there
  // too.
  struct Call {
    uint32_t slot, a, b, c, d, e;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  uint8_t answer = 1;
};

TEST_F(ProviderRequestTest, AnAcceptedRequestIsKeptAndAnyOtherAnswerDiscardsIt) {
  // The answer 2 shows that acceptance means exactly 1 and not just non-zero. Whatever the answer
  // is, it is returned unchanged.
  for (const uint8_t answer_given : {uint8_t{1}, uint8_t{0}, uint8_t{2}}) {
    calls.clear();
    answer = answer_given;
    EXPECT_EQ(core::SubmitProviderRequest(kHolder, 0x11, 0x22, 0x33, 0x44, 0x55), answer_given);
    // The creating call receives 0x22, 0x55 and 0x44, in an order that differs from the outer
    // call. The request it returns then goes to the submitting call with 0x11, 0x33 and the
    // holder, and to the discarding call if the answer is not 1.
    std::vector<Call> expected{{0, kProvider, 0x22, 0x55, 0x44, 0},
                               {5, kProvider, 0x11, kRequest, 0x33, kHolder}};
    if (answer_given != 1) expected.push_back({6, kProvider, kRequest, 0, 0, 0});
    EXPECT_EQ(calls, expected) << int{answer_given};
  }
}

TEST_F(ProviderRequestTest, ForwardingCallsSlotEightOfTheObjectTwoWordsAway) {
  constexpr uint32_t kCell = 0x82600500;
  // This replaces the provider address planted by the fixture with a cell, adding one more step:
  // holder, cell, provider, table. Entry 8 is at +32.
  PlantU32(kHolder, kCell);
  PlantU32(kCell, kProvider);
  PlantU32(kTable + 32, kDouble(3));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kDouble(3), [](uint32_t object, uint32_t a, uint32_t b) { return object + a * b; });
  EXPECT_EQ((core::ForwardToInnerObject<uint32_t>(kHolder, 3u, 5u)), kProvider + 15);
}

// The array's start, end and end of storage are at +8, +12 and +16. Emptiness is judged by start
// equal to end, so 0x40 bytes of unused storage still give 0; moving the end by 3 bytes gives the
// start address.
TEST_F(SmallRuntimeOperationsTest, ByteArrayDataIsNullForAnEmptyArrayEvenWithStorage) {
  PlantU32(kRecord + 8, 0x82610000);
  PlantU32(kRecord + 12, 0x82610000);
  PlantU32(kRecord + 16, 0x82610040);
  EXPECT_EQ(core::ByteArrayData(kRecord), 0u);
  PlantU32(kRecord + 12, 0x82610003);
  EXPECT_EQ(core::ByteArrayData(kRecord), 0x82610000u);
}

TEST_F(SmallRuntimeOperationsTest, BitCursorByteAddressAlignsThePointerAndAddsWholeBytes) {
  PlantU32(kRecord, 17);
  PlantU32(kRecord + 4, 0x1003);
  // The pointer 0x1003 is rounded down to a multiple of four, 0x1000, and 17 bits add 17 / 8 = 2
  // whole bytes.
  EXPECT_EQ(core::BitCursorByteAddress(kRecord), 0x1002u);
  // The largest bit count must be divided as unsigned; a signed shift would move the address
  // backwards.
  PlantU32(kRecord, 0xFFFFFFFF);
  PlantU32(kRecord + 4, 0x82600000);
  EXPECT_EQ(core::BitCursorByteAddress(kRecord), 0x82600000u + 0x1FFFFFFFu);
}

TEST_F(SmallRuntimeOperationsTest, AnAddressObjectHoldsAnEmptyIpv4AddressWithCountZero) {
  // The fill makes a word that is never written distinguishable from one set to zero, which the
  // checks at +4 and +8 depend on.
  for (uint32_t offset = 0; offset < 28; offset += 4)
    PlantU32(kRecord + offset, 0xCCCCCCCC);
  EXPECT_EQ(core::IpAddressObjectInit(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord), core::IpAddressObjectTable());
  EXPECT_NE(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0u);
  EXPECT_EQ(ReadU32(kRecord + 8), 0xCCCCCCCCu);  // the word before the address is not set
  // The address is 16 bytes at +12: the family, 2 for IPv4, and then 14 zero bytes.
  EXPECT_EQ(ReadU16(kRecord + 12), 2u);
  for (uint32_t offset = 14; offset < 28; ++offset)
    EXPECT_EQ(ReadU8(kRecord + offset), 0u);
}

// The record holds the settings address at +0 and the flag at +4 that says whether the header
// counts. The header takes 1264 - 1235 = 29 bytes, or 31 with VDP on; with the flag at 0 the VDP
// setting changes nothing.
TEST_F(SmallRuntimeOperationsTest, ThePayloadLimitLosesTheHeaderOnlyWhereTheConnectionCountsIt) {
  constexpr uint32_t kSettings = 0x82600100;
  PlantU32(kSettings, 0xAAAAAAAA);
  PlantU32(kSettings + 4, 0xBBBBBBBB);
  PlantU32(kSettings + 8, 1264);  // the third word: the datagram size limit
  PlantU32(kRecord, kSettings);
  PlantU8(kRecord + 4, 0);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1264u);
  PlantU8(kRecord + 4, 1);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1235u);
  tavo::online::foundation::SetUseVdp(1);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1233u);
  PlantU8(kRecord + 4, 0);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1264u);
  // A limit below the header leaves no room instead of wrapping.
  PlantU8(kRecord + 4, 1);
  // A limit of 30 falls between the two header sizes: 30 - 31 is held at 0, while 30 - 29 leaves
  // 1.
  PlantU32(kSettings + 8, 30);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 0u);
  // The VDP setting is not part of the record, so it is switched off again here and does not stay
  // on after the test.
  tavo::online::foundation::SetUseVdp(0);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1u);
}

// The slot is a pointer at +0 followed by an embedded object at +4 whose first word is its table.
// Init makes the pointer refer to +4, an address inside the slot itself, so a plain byte copy of
// the slot would still point into the old one.
TEST_F(SmallRuntimeOperationsTest, AStrategySlotPointsAtItsEmbeddedDefaultUntilDestroyed) {
  PlantU32(kRecord, 0x12345678);
  PlantU32(kRecord + 4, 0);
  EXPECT_EQ(core::StrategySlotInit(kRecord, 0x82700010), kRecord);
  EXPECT_EQ(ReadU32(kRecord), kRecord + 4);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x82700010u);
  core::StrategySlotDestroy(kRecord, 0x82700020);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x82700020u);
  // Destroying again (pointer already 0) only resets the table.
  core::StrategySlotDestroy(kRecord, 0x82700030);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x82700030u);
}

}  // namespace
