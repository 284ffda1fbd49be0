// The small shared methods: a counted reference holding and releasing through its object's
// slots 1 and 2, the unsigned 64-bit comparison, text equality with a null text as the empty one,
// and the second table-only base's slots and deleting forms.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/call_handlers/small_classes/small_methods.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;

// Each test plants tables, texts or values at fixed guest addresses, runs the small methods on
// them, then checks the results and the guest memory they leave. Calls through an object's table
// reach recording doubles in the reference test and the real deleting entry in the last one.
// Strings and endpoint addresses built in a test are destroyed before it ends.
constexpr uint32_t kObject = 0x82A50000;
constexpr uint32_t kTable = 0x82A50100;
constexpr uint32_t kReference = 0x82A50200;
constexpr uint32_t kValues = 0x82A50300;
constexpr uint32_t kChars = 0x82A50400;

constexpr uint32_t Double(uint32_t n) {
  return ch::kServiceFacadeMethods.Address(ch::kFirstServiceFacadeTestEntry + n);
}

class OnlineSmallMethodsTest : public OnlineTest {};

TEST_F(OnlineSmallMethodsTest, ACountedReferenceAddsOnHoldAndReleasesThroughItsObject) {
  std::vector<std::pair<char, uint32_t>> calls;
  RegisterDouble<uint32_t(uint32_t)>(Double(1), [&](uint32_t o) {
    calls.emplace_back('+', o);
    return 2u;
  });
  RegisterDouble<void(uint32_t)>(Double(2), [&](uint32_t o) { calls.emplace_back('-', o); });
  // Slots are four bytes wide, so slot 1 sits at +4 and slot 2 at +8.
  PlantU32(kTable + 4, Double(1));
  PlantU32(kTable + 8, Double(2));
  PlantU32(kObject, kTable);
  // The reference starts with a stale word. Holding must overwrite it without a release, so the
  // expected calls begin with the hold.
  PlantU32(kReference, 0xFFFFFFFF);
  EXPECT_EQ(ch::HoldCountedReference(kReference, kObject), kReference);
  EXPECT_EQ(ReadU32(kReference), kObject);
  ch::ReleaseCountedReference(kReference);
  EXPECT_EQ(calls, (std::vector<std::pair<char, uint32_t>>{{'+', kObject}, {'-', kObject}}));
  // A word holding 0 calls nothing.
  ch::HoldCountedReference(kReference, 0);
  ch::ReleaseCountedReference(kReference);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(OnlineSmallMethodsTest, TheComparisonsAreUnsignedAndTakeANullTextAsEmpty) {
  // As a signed number this value is negative and would sort below 1, turning both of the next two
  // expectations round.
  PlantU64(kValues, 0x8000000000000000ull);
  PlantU64(kValues + 8, 1);
  EXPECT_FALSE(ch::Less64(kValues, kValues + 8));
  EXPECT_TRUE(ch::Less64(kValues + 8, kValues));
  EXPECT_FALSE(ch::Less64(kValues, kValues));

  // The comparison takes addresses of words that hold text pointers, so null can occur at two
  // levels: a word holding 0, as here, or the address 0 itself.
  PlantU32(kValues + 16, 0);  // a null text
  on::strings::StringInitEmpty(kValues + 20);
  PlantString(kChars, "abc");
  on::strings::StringInitEmpty(kValues + 24);
  on::strings::StringAssignCStr(kValues + 24, kChars);
  EXPECT_TRUE(ch::TextsEqual(kValues + 16, kValues + 20));
  EXPECT_TRUE(ch::TextsEqual(0, kValues + 16));
  EXPECT_FALSE(ch::TextsEqual(kValues + 20, kValues + 24));
  EXPECT_TRUE(ch::TextsEqual(kValues + 24, kValues + 24));
  EXPECT_TRUE(ch::TextEqualsCharacters(kValues + 24, kChars));
  PlantString(kChars + 16, "");
  EXPECT_TRUE(ch::TextEqualsCharacters(kValues + 16, kChars + 16));
  EXPECT_FALSE(ch::TextEqualsCharacters(kValues + 16, kChars));
  on::strings::StringDestroy(kValues + 20);
  on::strings::StringDestroy(kValues + 24);
}

TEST_F(OnlineSmallMethodsTest, TheAddressFlagIsBitOneOfTheFlagsParameter) {
  const uint32_t address = kValues + 0x40;
  on::connection_manager::ConstructEndpointAddress(address);
  EXPECT_FALSE(ch::AddressFlag(address));  // no flags parameter
  // 2 is binary 10 and 3 is binary 11, so bit one counts whatever the other bits are.
  for (const uint32_t flags : {2u, 3u, 0xFFFFFFFFu}) {
    on::connection_manager::SetAddressFlags(address, flags);
    EXPECT_TRUE(ch::AddressFlag(address)) << flags;
  }
  // 0xFFFFFFFD has every bit except bit one, which rules out a plain nonzero test. The address
  // still carries 0xFFFFFFFF from the loop above, so setting 0 must replace the flags, not merge
  // into them.
  for (const uint32_t flags : {0u, 1u, 4u, 0xFFFFFFFDu}) {
    on::connection_manager::SetAddressFlags(address, flags);
    EXPECT_FALSE(ch::AddressFlag(address)) << flags;
  }
  on::connection_manager::DestroyEndpointAddress(address);
}

TEST_F(OnlineSmallMethodsTest, TheSecondTableOnlyBaseRestoresItsTableAndFreesOnFlagOne) {
  const uint32_t table = ch::EmptyInterfaceCTable();
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU32(table), ch::kDeleteEmptyInterfaceCEntry.kAddress);
  const uint32_t object = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
  // A foreign word in the table's place shows that destroying writes the table back.
  PlantU32(object, 0x12345678);
  ch::DestroyEmptyInterfaceC(object);
  EXPECT_EQ(ReadU32(object), table);
  // Slot 0 is reached through the table just restored. Flag 0 must come first, because it leaves
  // the object allocated for the second call; after flag 1 only the returned address is compared.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 0u), object);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u), object);
}

}  // namespace
