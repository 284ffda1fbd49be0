// One function registered at several guest entries: the set's compile-time checks, registration
// at each address (with refusals reported address by address), calls through each address and
// the trace name they record.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/guest_test.h"

namespace {

using vdk::guest::Entry;
using vdk::guest::EntrySet;
using vdk::guest::HostFunction;
using vdk::guest::kIsValidEntrySet;
using vdk::guest::RawSignature;
using vdk::guest::Registry;

inline constexpr Entry<0x82100600, uint32_t(uint32_t)> kDoubleA;
inline constexpr Entry<0x82100610, uint32_t(uint32_t)> kDoubleB;
// The bare third address has no signature of its own; the set takes uint32_t(uint32_t) from the
// two entries, as the asserts below check.
inline constexpr EntrySet<kDoubleA, kDoubleB, 0x82100620> kDoubles;

// Enter is given the set, not the address that was called, so the trace shows the same name for
// calls through 82100600, 82100610 and 82100620.
uint32_t SharedDouble(uint32_t x) {
  vdk::guest::Enter(kDoubles);
  return 2 * x;
}
// This puts the function into Registry::Global(). The call tests below need
// InstallRegisteredFunctions() before a guest call reaches it.
VDK_GUEST_FUNCTION(kDoubles, SharedDouble);

// Seven empty callbacks with one body, given as bare addresses.
inline constexpr EntrySet<0x82100700, 0x82100704, 0x82100708, 0x8210070C, 0x82100710, 0x82100714,
                          0x82100718>
    kNoOps;
// The addresses of kNoOps again, as an array that loops can walk. Keep it equal to the set and
// ascending: RegisteringASetTwiceReportsEveryAddress compares it index by index with the sorted
// mappings.
constexpr uint32_t kNoOpAddresses[] = {0x82100700, 0x82100704, 0x82100708, 0x8210070C,
                                       0x82100710, 0x82100714, 0x82100718};

void NoOp() {
  vdk::guest::Enter(kNoOps);
}
VDK_GUEST_FUNCTION(kNoOps, NoOp);

inline constexpr Entry<0x82100800, RawSignature> kRawA;
inline constexpr EntrySet<kRawA, 0x82100804> kRaws;

// A raw function works on the registers directly, so its argument and result are both r3. It hands
// its context to Enter, which is how LastContext() can later be compared with the fixture's
// context.
void RawIncrement(vdk::PPCContext& ctx, uint8_t*) {
  vdk::guest::Enter(kRaws, ctx);
  ctx.r3.u64 += 1;
}
VDK_GUEST_FUNCTION(kRaws, RawIncrement);

// Serves as the earlier owner of 82100610 in the refusal test. It is registered there but never
// called.
uint32_t Thrice(uint32_t x) {
  return 3 * x;
}

static_assert(decltype(kDoubles)::kAddresses[0] == 0x82100600);
static_assert(decltype(kDoubles)::kAddresses[1] == 0x82100610);
static_assert(decltype(kDoubles)::kAddresses[2] == 0x82100620);
static_assert(decltype(kDoubles)::kCanonicalAddress == 0x82100600);
// The trace name is built from the canonical address, here the set's first member.
static_assert(std::string_view(decltype(kDoubles)::kTraceName.c_str()) == "__imp__sub_82100600");
static_assert(std::is_same_v<decltype(kDoubles)::Signature, uint32_t(uint32_t)>);
static_assert(std::is_void_v<decltype(kNoOps)::Signature>, "bare addresses declare no signature");
static_assert(std::is_same_v<decltype(kRaws)::Signature, RawSignature>);
// What the set refuses at compile time.
static_assert(kIsValidEntrySet<kDoubleA, 0x82100630>);
static_assert(kIsValidEntrySet<0x82100630>);
static_assert(!kIsValidEntrySet<>, "a set has at least one member");
// The repeat is the first and third member, so a check of neighbouring members alone would miss
// it.
static_assert(!kIsValidEntrySet<0x82100630, 0x82100640, 0x82100630>, "an address twice");
static_assert(!kIsValidEntrySet<kDoubleA, 0x82100600>, "an entry and its own address");
// 0x82100632 leaves 2 when divided by 4, while guest instructions are 4 bytes long.
static_assert(!kIsValidEntrySet<0x82100632>, "a misaligned address");
static_assert(!kIsValidEntrySet<0x90000000>, "an address the function table does not serve");
// The addresses differ, so the return types, uint32_t against void, are the reason for the
// refusal.
static_assert(!kIsValidEntrySet<kDoubleA, Entry<0x82100630, void(uint32_t)>{}>,
              "members that declare different signatures");
// The trait accepts a value of another type as a parameter and answers false, so a wrong member
// can be tested without breaking the build.
static_assert(!kIsValidEntrySet<kDoubleA, 1.5>, "a member that is neither entry nor address");

// Both halves of the pair must match: an address mapped to a different host function counts as not
// mapped.
bool Maps(const std::vector<vdk::PPCFuncMapping>& mappings, uint32_t address,
          vdk::GuestFunction host) {
  return std::any_of(mappings.begin(), mappings.end(), [&](const vdk::PPCFuncMapping& m) {
    return m.guest == address && m.host == host;
  });
}

TEST(EntrySetTest, TheMacroRegistersTheFunctionAtEachAddressOfTheSet) {
  // The test registers nothing itself; it reads what the VDK_GUEST_FUNCTION lines above put into
  // the global registry.
  const Registry& registry = Registry::Global();
  const std::vector<vdk::PPCFuncMapping> mappings = registry.BuildMappings();
  for (uint32_t address : {0x82100600u, 0x82100610u, 0x82100620u}) {
    EXPECT_EQ(registry.Find(address), HostFunction<&SharedDouble>()) << std::hex << address;
    EXPECT_TRUE(Maps(mappings, address, HostFunction<&SharedDouble>())) << std::hex << address;
  }
  for (uint32_t address : kNoOpAddresses) {
    EXPECT_EQ(registry.Find(address), HostFunction<&NoOp>()) << std::hex << address;
    EXPECT_TRUE(Maps(mappings, address, HostFunction<&NoOp>())) << std::hex << address;
  }
  // Raw functions already have the host signature, so the registry holds the function itself and
  // not a HostFunction wrapper.
  EXPECT_EQ(registry.Find(0x82100800), &RawIncrement);
  EXPECT_EQ(registry.Find(0x82100804), &RawIncrement);
  // The static_asserts above name this address in valid sets, but checking a set registers
  // nothing.
  EXPECT_EQ(registry.Find(0x82100630), nullptr);
  EXPECT_EQ(registry.Find(0x8210071C), nullptr) << "nothing after the set's last address";
}

TEST(EntrySetTest, EachAddressIsRefusedOrTakenOnItsOwn) {
  // A local registry keeps the deliberate conflict out of the global one that the other tests use.
  Registry registry;
  // Thrice takes the middle address of kDoubles. The addresses before and after it then show that
  // a refusal neither stops the registration nor undoes what was already added.
  ASSERT_TRUE(registry.Add({0x82100610, HostFunction<&Thrice>(), "Thrice", "a.cpp", 1}));

  // One refused address is enough for false, even though the other two are registered. The extra
  // parentheses keep the comma between the template arguments from splitting the macro argument.
  EXPECT_FALSE((vdk::guest::detail::RegisterAtAddress<kDoubles, &SharedDouble>(
      registry, "SharedDouble", "s.cpp", 2)));

  EXPECT_EQ(registry.Find(0x82100600), HostFunction<&SharedDouble>());
  EXPECT_EQ(registry.Find(0x82100610), HostFunction<&Thrice>()) << "the first registration stays";
  EXPECT_EQ(registry.Find(0x82100620), HostFunction<&SharedDouble>());
  // One address from Thrice and two from SharedDouble; the refused one adds nothing.
  EXPECT_EQ(registry.address_count(), 3u);
  EXPECT_EQ(registry.problems(),
            (std::vector<std::string>{"Guest function SharedDouble (s.cpp:2) registered at "
                                      "82100610, which Thrice (a.cpp:1) already has"}));
}

TEST(EntrySetTest, RegisteringASetTwiceReportsEveryAddress) {
  Registry registry;
  EXPECT_TRUE((vdk::guest::detail::RegisterAtAddress<kNoOps, &NoOp>(registry, "NoOp", "n.cpp", 1)));
  // The same function at the same address is still refused. The different line number, 9 instead
  // of 1, lets the messages tell the second registration from the first.
  EXPECT_FALSE(
      (vdk::guest::detail::RegisterAtAddress<kNoOps, &NoOp>(registry, "NoOp", "n.cpp", 9)));
  EXPECT_EQ(registry.address_count(), 7u);
  const std::vector<std::string> problems = registry.problems();
  ASSERT_EQ(problems.size(), 7u);
  // Problems come in the order of the set, so index 6 belongs to its seventh address, 82100718.
  EXPECT_EQ(problems[6],
            "Guest function NoOp (n.cpp:9) registered at 82100718, which NoOp (n.cpp:1) already "
            "has");
  const std::vector<vdk::PPCFuncMapping> mappings = registry.BuildMappings();
  ASSERT_EQ(mappings.size(), 8u);  // seven addresses, ascending, and the zero pair
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(mappings[i].guest, kNoOpAddresses[i]);
    EXPECT_EQ(mappings[i].host, HostFunction<&NoOp>());
  }
  EXPECT_EQ(mappings[7].guest, 0u);
}

using EntrySetCallTest = GuestTest;

TEST_F(EntrySetCallTest, EveryAddressRunsTheOneBodyUnderTheCanonicalTraceName) {
  InstallRegisteredFunctions();
  // The canonical address comes last, so its name in the first two rounds cannot be left over from
  // a call through it.
  for (uint32_t address : {0x82100620u, 0x82100610u, 0x82100600u}) {
    // Without this reset, the name recorded in the previous round would satisfy the check even if
    // this call recorded nothing.
    vdk::trace::detail::tls_trace = {};
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(address, 21), 42u) << std::hex << address;
    EXPECT_STREQ(vdk::trace::LastFunction(), "__imp__sub_82100600") << std::hex << address;
  }
  EXPECT_EQ(kDoubleB(5), 10u);  // a member entry called as callers call it
  for (uint32_t address : kNoOpAddresses) {
    vdk::trace::detail::tls_trace = {};
    // NoOp has no result to check, so the recorded name is the evidence that the body ran.
    vdk::guest::Call<void()>(address);
    EXPECT_STREQ(vdk::trace::LastFunction(), "__imp__sub_82100700") << std::hex << address;
  }
}

TEST_F(EntrySetCallTest, RawFunctionsAtASetRecordTheContextTheyRunOn) {
  InstallRegisteredFunctions();
  ctx().r3.u64 = 41;
  // The call goes through the bare second address, while the trace names the first, 82100800.
  CallRaw(0x82100804);
  EXPECT_EQ(ctx().r3.u64, 42u);
  EXPECT_STREQ(vdk::trace::LastFunction(), "__imp__sub_82100800");
  EXPECT_EQ(vdk::trace::LastContext(), &ctx());
}

}  // namespace
