// The registry: registration by guest entry and by image-table slot, the mapping table built from
// it, refused duplicates, and the binding of table slots once the image is loaded.
#include <algorithm>
#include <cstdint>
#include <string>

#include "support/guest_test.h"

namespace {

using vdk::guest::AddressRegistration;
using vdk::guest::HostFunction;
using vdk::guest::ImageTable;
using vdk::guest::Registry;
using vdk::guest::SlotRegistration;

// Twice and Thrice share a signature but differ in result, so a call shows which of them was
// bound.
uint32_t Twice(uint32_t x) {
  return 2 * x;
}
uint32_t Thrice(uint32_t x) {
  return 3 * x;
}
// A raw function takes its argument from the guest registers and leaves its result there, so it is
// registered without an adapter.
void RawDouble(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 *= 2;
}

// The entry serves twice: as the address to register under and, once the function table is filled,
// as a callable.
inline constexpr vdk::guest::Entry<0x82100200, uint32_t(uint32_t)> kTwice;
VDK_GUEST_FUNCTION(kTwice, Twice);
VDK_GUEST_FUNCTION(0x82100204, RawDouble);

// Start address, entry size in bytes and entry count: slot 1 is at 0x82700000 + 8 = 0x82700008.
inline constexpr ImageTable kPlantedTable{0x82700000, 8, 4};
// Only the slot is known here. The code address comes from the word in guest memory when the slots
// are bound.
VDK_GUEST_SLOT(kPlantedTable, 1, Thrice);

// Matches a part of any line, so callers need not depend on the order of the reports. An empty
// list mentions nothing.
bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(RegistryTest, MacrosRegisterTypedFunctionsThroughTheirAdapterAndRawOnesAsTheyAre) {
  // HostFunction gives the same pointer for the same function wherever it is used, which lets
  // these tests compare adapters directly.
  EXPECT_EQ(Registry::Global().Find(0x82100200), HostFunction<&Twice>());
  EXPECT_EQ(Registry::Global().Find(0x82100204), &RawDouble);
}

TEST(RegistryTest, MappingsAreSortedAndEndInAZeroPair) {
  // A local registry keeps the macro registrations above out of the counts. The entries go in
  // unsorted on purpose.
  Registry registry;
  registry.Add({0x82300000, HostFunction<&Twice>(), "Twice", __FILE__, __LINE__});
  registry.Add({0x820E0000, &RawDouble, "RawDouble", __FILE__, __LINE__});
  registry.Add({0x82200000, HostFunction<&Thrice>(), "Thrice", __FILE__, __LINE__});
  const std::vector<vdk::PPCFuncMapping> mappings = registry.BuildMappings();
  // Three registrations plus the closing zero pair.
  ASSERT_EQ(mappings.size(), 4u);
  EXPECT_EQ(mappings[0].guest, 0x820E0000u);
  EXPECT_EQ(mappings[1].guest, 0x82200000u);
  EXPECT_EQ(mappings[1].host, HostFunction<&Thrice>());
  EXPECT_EQ(mappings[2].guest, 0x82300000u);
  EXPECT_EQ(mappings[3].guest, 0u);
  EXPECT_EQ(mappings[3].host, nullptr);
}

TEST(RegistryTest, SecondRegistrationOfAnAddressIsRefusedAndReported) {
  Registry registry;
  EXPECT_TRUE(registry.Add({0x82100100, HostFunction<&Twice>(), "Twice", "a.cpp", 10}));
  EXPECT_FALSE(registry.Add({0x82100100, HostFunction<&Thrice>(), "Thrice", "b.cpp", 20}));
  EXPECT_EQ(registry.Find(0x82100100), HostFunction<&Twice>());  // the first stays
  const std::vector<std::string> problems = registry.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0],
            "Guest function Thrice (b.cpp:20) registered at 82100100, which Twice (a.cpp:10) "
            "already has");
}

// The key is the table and slot number, since no code address is known before the image is loaded.
TEST(RegistryTest, SecondRegistrationOfATableSlotIsRefusedAndReported) {
  Registry registry;
  const ImageTable table{0x82700000, 8, 4};
  EXPECT_TRUE(registry.AddSlot({table, 2, HostFunction<&Twice>(), "Twice", "a.cpp", 1}));
  EXPECT_FALSE(registry.AddSlot({table, 2, HostFunction<&Thrice>(), "Thrice", "b.cpp", 2}));
  EXPECT_EQ(registry.slot_count(), 1u);
  EXPECT_TRUE(Mentions(registry.problems(), "slot 2 of the table at 82700000"));
}

using SlotBindingTest = GuestTest;

TEST_F(SlotBindingTest, BindsEachSlotAtTheAddressItHoldsAndReportsTheRest) {
  Registry registry;
  const ImageTable table{0x82700000, 8, 6};
  // Entry 1 has its function word at 0x82700100 + 20 + 4 = 0x82700118.
  const ImageTable fields{0x82700100, 20, 2, 4};  // the function word at +4 of 20-byte entries
  // Each slot word leads to a different outcome: zero, free, outside the function table, not a
  // multiple of four, and already taken.
  PlantU32(table.EntryAddress(0), 0);
  PlantU32(table.EntryAddress(1), 0x82200000);
  PlantU32(table.EntryAddress(2), 0x90000000);
  PlantU32(table.EntryAddress(3), 0x82200002);
  PlantU32(table.EntryAddress(4), 0x82200010);
  PlantU32(0x82700100 + 20 + 4, 0x82200020);
  // This has to come before the binding, or slot 4 would find its address free and be bound.
  RegisterRaw(0x82200010, &RawDouble);  // already has another function
  registry.AddSlot({table, 0, HostFunction<&Twice>(), "Zero", "t.cpp", 1});
  registry.AddSlot({table, 1, HostFunction<&Twice>(), "Bound", "t.cpp", 2});
  registry.AddSlot({table, 2, HostFunction<&Twice>(), "Unserved", "t.cpp", 3});
  registry.AddSlot({table, 3, HostFunction<&Twice>(), "Misaligned", "t.cpp", 4});
  registry.AddSlot({table, 4, HostFunction<&Twice>(), "Taken", "t.cpp", 5});
  registry.AddSlot({fields, 1, HostFunction<&Thrice>(), "Field", "t.cpp", 6});
  // Here the table itself lies outside the image, so the slot has no word to read.
  registry.AddSlot(
      {ImageTable{0x90000000, 4, 1}, 0, HostFunction<&Twice>(), "Outside", "t.cpp", 7});

  const vdk::guest::BindReport report = registry.BindImageSlots(base());

  // Only "Bound" and "Field" succeed. The other five slots give one problem each.
  EXPECT_EQ(report.bound, 2u);
  EXPECT_EQ(vdk::runtime::ReadFunctionTable(base(), 0x82200000), HostFunction<&Twice>());
  EXPECT_EQ(vdk::runtime::ReadFunctionTable(base(), 0x82200020), HostFunction<&Thrice>());
  // A conflict leaves the earlier function in place.
  EXPECT_EQ(vdk::runtime::ReadFunctionTable(base(), 0x82200010), &RawDouble);
  ASSERT_EQ(report.problems.size(), 5u);
  EXPECT_EQ(report.problems[0],
            "Zero (t.cpp:1): slot 0 of the table at 82700000 holds 0; not bound");
  EXPECT_TRUE(Mentions(report.problems,
                       "Unserved (t.cpp:3): slot 2 of the table at 82700000 "
                       "holds 90000000, which the function table does not serve"));
  EXPECT_TRUE(Mentions(report.problems,
                       "Misaligned (t.cpp:4): slot 3 of the table at 82700000 "
                       "holds 82200002"));
  EXPECT_TRUE(Mentions(report.problems,
                       "Taken (t.cpp:5): slot 4 of the table at 82700000 holds "
                       "82200010, which already has another function"));
  EXPECT_TRUE(Mentions(report.problems,
                       "Outside (t.cpp:7): slot 0 of the table at 90000000 lies "
                       "at 90000000, outside the image"));
}

TEST_F(SlotBindingTest, ATablePastTheLoadedImageIsCountedNotRead) {
  Registry registry;
  // Slot 1 is at 0x82C00010 + 8 = 0x82C00018, inside the page taken away here, so reading it would
  // fault.
  ASSERT_TRUE(memory().Decommit(0x82C00000, 0x1000));  // the loader committed less than this
  registry.AddSlot(
      {ImageTable{0x82C00010, 8, 2}, 1, HostFunction<&Twice>(), "Unloaded", "t.cpp", 1});
  const vdk::guest::BindReport report = registry.BindImageSlots(base());
  EXPECT_EQ(report.bound, 0u);
  // Such a slot is counted apart and is not a problem, unlike one outside the image's address
  // range.
  EXPECT_EQ(report.past_image, 1u);
  EXPECT_TRUE(report.problems.empty());
}

// Two slots may hold one code address. The second binding finds the function it was about to
// write, so it differs from the "Taken" case above.
TEST_F(SlotBindingTest, BindingTheSameFunctionTwiceAtOneAddressIsNoConflict) {
  Registry registry;
  const ImageTable table{0x82700000, 4, 2};
  PlantU32(table.EntryAddress(0), 0x82200000);
  PlantU32(table.EntryAddress(1), 0x82200000);
  registry.AddSlot({table, 0, HostFunction<&Twice>(), "Twice", "t.cpp", 1});
  registry.AddSlot({table, 1, HostFunction<&Twice>(), "Twice", "t.cpp", 2});
  EXPECT_TRUE(registry.BindImageSlots(base()).ok());
}

TEST_F(SlotBindingTest, GlobalSlotRegistrationsBindAfterTheTableIsPlanted) {
  // The word must be planted before the binding reads it.
  PlantU32(kPlantedTable.EntryAddress(1), 0x82200040);
  const vdk::guest::BindReport report = BindRegisteredSlots();
  // Only lines about Thrice are checked, because the global registry is shared and other
  // registrations may report problems of their own.
  EXPECT_FALSE(Mentions(report.problems, "Thrice"));
  // The call goes through the function table at the planted address: 3 * 5 = 15.
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82200040, 5), 15u);
}

TEST_F(SlotBindingTest, InstallRegisteredFunctionsFillsTheTableFromTheGlobalRegistry) {
  // Registration alone does not make kTwice callable. The function table has to be filled first.
  InstallRegisteredFunctions();
  EXPECT_EQ(kTwice(21), 42u);
}

}  // namespace
