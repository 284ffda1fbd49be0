// Named registrations: entered by name in the process-wide registry for their lifetime, the first
// of a name keeping the entry, the destruction of either erasing it, and the deleting destructor.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/serialisation/registries/named_registrations.h"
#include "online/serialisation/teardown/small_destructors.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace strings = tavo::online::strings;

constexpr uint32_t kTexts = 0x82600000;    // C texts, 0x40 apart
constexpr uint32_t kStrings = 0x82601000;  // FrameworkString words, 4 apart
constexpr uint32_t kObjects = 0x82602000;  // registrations, 0x10 apart

class OnlineMembersNamedRegistrationsTest : public OnlineTest {
 protected:
  // A FrameworkString word at slot n holding `text`.
  uint32_t Name(uint32_t n, const std::string& text) {
    PlantString(kTexts + n * 0x40, text);
    strings::DuplicateString(kStrings + n * 4, kTexts + n * 0x40);
    return kStrings + n * 4;
  }
  uint32_t Found(uint32_t n, const std::string& text) {
    return ser::FindNamedRegistration(Name(n, text));
  }
  uint32_t RegistryCount() { return ReadU32(ser::GetNameRegistry() + 4); }
};

TEST_F(OnlineMembersNamedRegistrationsTest, AnObjectIsFoundByNameWhileItLives) {
  const uint32_t a = kObjects;
  EXPECT_EQ(ser::NamedRegistrationInit(a, Name(0, "alpha")), a);
  EXPECT_EQ(ReadU32(a), ser::NamedRegistrationTable());
  EXPECT_EQ(ReadString(ReadU32(a + 4)), "alpha");
  EXPECT_NE(ReadU32(a + 4), ReadU32(kStrings));  // a copy of its own
  EXPECT_EQ(Found(1, "alpha"), a);
  EXPECT_EQ(RegistryCount(), 1u);
  ser::DestroyNamedRegistration(a);
  EXPECT_EQ(Found(2, "alpha"), 0u);
  EXPECT_EQ(ReadU32(a + 4), 0u);
  EXPECT_EQ(RegistryCount(), 0u);
}

TEST_F(OnlineMembersNamedRegistrationsTest,
       TheFirstOfANameKeepsTheEntryAndEitherDestructionErasesIt) {
  const uint32_t first = kObjects;
  const uint32_t second = kObjects + 0x10;
  PlantString(kTexts + 0x400, "shared");
  ser::ConstructNamedRegistration(first, kTexts + 0x400);
  ser::ConstructNamedRegistration(second, kTexts + 0x400);
  EXPECT_EQ(Found(0, "shared"), first);
  EXPECT_EQ(RegistryCount(), 1u);
  ser::DestroyNamedRegistration(second);
  EXPECT_EQ(Found(1, "shared"), 0u);  // gone although the first still lives
  ser::DestroyNamedRegistration(first);  // its name is no longer there: only its name is freed
  EXPECT_EQ(RegistryCount(), 0u);
}

TEST_F(OnlineMembersNamedRegistrationsTest, NamesOrderByPlainStringOrder) {
  ser::NamedRegistrationInit(kObjects, Name(0, "abc"));
  ser::NamedRegistrationInit(kObjects + 0x10, Name(1, "ab"));
  ser::NamedRegistrationInit(kObjects + 0x20, Name(2, "abd"));
  // The tree's leftmost and rightmost nodes: the prefix first, the later character last.
  const uint32_t head = ReadU32(ser::GetNameRegistry());
  EXPECT_EQ(ReadString(ReadU32(ReadU32(head) + 16)), "ab");
  EXPECT_EQ(ReadString(ReadU32(ReadU32(head + 8) + 16)), "abd");
  EXPECT_EQ(Found(3, "abc"), kObjects);
  EXPECT_EQ(Found(4, "ab"), kObjects + 0x10);
  EXPECT_EQ(Found(5, "abd"), kObjects + 0x20);
}

TEST_F(OnlineMembersNamedRegistrationsTest, TheDeletingDestructorFreesOnlyWithFlagBitZero) {
  const uint32_t kept = core::FrameworkNew(8, 0, 0);
  ser::NamedRegistrationInit(kept, Name(0, "kept"));
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kept, 0u), kept);
  EXPECT_EQ(Found(1, "kept"), 0u);
  EXPECT_EQ(ReadU32(kept), ser::NamedRegistrationTable());  // still readable: not freed
  core::FrameworkDelete(kept);

  const uint32_t freed = core::FrameworkNew(8, 0, 0);
  ser::NamedRegistrationInit(freed, Name(2, "freed"));
  EXPECT_EQ(ser::NamedRegistrationDelete(freed, 1), freed);
  EXPECT_EQ(Found(3, "freed"), 0u);
}

TEST_F(OnlineMembersNamedRegistrationsTest, ANullNameRegistersAsTheEmptyText) {
  PlantU32(kStrings + 0x100, 0);
  ser::NamedRegistrationInit(kObjects, kStrings + 0x100);
  EXPECT_EQ(ReadU32(kObjects + 4), 0u);
  EXPECT_EQ(Found(0, ""), kObjects);
  ser::DestroyNamedRegistration(kObjects);
  EXPECT_EQ(RegistryCount(), 0u);
}

TEST_F(OnlineMembersNamedRegistrationsTest, TheEmptyOperationDoesNothing) {
  PlantU32(kObjects, 0x12345678);
  ser::kNoOperationEntry(kObjects);
  ser::NoOperation(kObjects);
  EXPECT_EQ(ReadU32(kObjects), 0x12345678u);
}

}  // namespace
