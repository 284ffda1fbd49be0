// Named objects: the base's construction and destruction, renaming, the typed object's identity
// and type checks, and the deleting destructors reached through the class tables.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_records_fixture.h"
#include "online/collections/named_objects.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace col = tavo::online::collections;
namespace fnd = tavo::online::foundation;

// Six words from +0 to +20 make 24 bytes, the size the last test allocates for an object.
constexpr uint32_t kObject = 0x82600000;  // table, count, name, value, aux word, link
constexpr uint32_t kName = 0x82600100;    // a FrameworkString word
constexpr uint32_t kLinked = 0x82600200;  // what a link refers to
// Released() picks out the freed blocks of one category, so a name's block and an object's block
// are checked apart.
constexpr uint32_t kCategoryText = 9, kCategoryObject = 3;

using OnlineRecordsNamedObjectsTest = OnlineRecordsTest;

TEST_F(OnlineRecordsNamedObjectsTest, TheBaseStartsWithOneReferenceAndItsOwnCopyOfTheName) {
  MakeString(kName, 0, "server");
  EXPECT_EQ(col::NamedObjectInit(kObject, kName), kObject);
  EXPECT_EQ(ReadU32(kObject), col::NamedObjectTable());
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  EXPECT_EQ(Str(kObject + 8), "server");
  // The copy has a buffer of its own, so the object and the source string are each destroyed
  // separately.
  EXPECT_NE(Chars(kObject + 8), Chars(kName));
  EXPECT_EQ(ReadU32(kObject + 12), 1u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
  EXPECT_EQ(ReadU32(kObject + 20), 0u);

  // Destruction: the link is cleared without a release, the name freed, the count 0.
  PlantU32(kObject + 20, kLinked);
  // A marker in the linked place's first word; finding it unchanged after the destroy shows that
  // clearing the link did not write there.
  PlantU32(kLinked, 0xDEADBEEF);
  ForgetCalls();
  // Read before the destroy, because the address is needed afterwards to tell which block was
  // freed.
  const uint32_t name = Chars(kObject + 8);
  col::NamedObjectDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject + 20), 0u);
  EXPECT_EQ(ReadU32(kLinked), 0xDEADBEEFu);
  // The freed block starts 4 bytes before the characters, because the string word points past a
  // leading word.
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{name - 4}));
  EXPECT_EQ(ReleaseCount(), 1u);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  // Destruction ends in the reference-counted base, whose table is left in the object's first
  // word.
  EXPECT_EQ(ReadU32(kObject), fnd::RefCountedTable());
  tavo::online::strings::StringDestroy(kName);
}

TEST_F(OnlineRecordsNamedObjectsTest, ANullNameStaysNullAndReleasesNothing) {
  PlantU32(kName, 0);
  col::NamedObjectInit(kObject, kName);
  EXPECT_EQ(Chars(kObject + 8), 0u);
  ForgetCalls();
  col::NamedObjectDestroy(kObject);
  EXPECT_EQ(ReleaseCount(), 0u);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
}

TEST_F(OnlineRecordsNamedObjectsTest, RenamingToTheSameCharactersChangesNothing) {
  MakeString(kName, 0, "first");
  col::NamedObjectInit(kObject, kName);
  const uint32_t own = Chars(kObject + 8);
  ForgetCalls();
  // This word borrows the characters and owns nothing, so it is overwritten below without being
  // destroyed; destroying it would free the object's name.
  PlantU32(kName + 4, own);  // a string holding the object's own characters
  col::NamedObjectSetName(kObject, kName + 4);
  EXPECT_EQ(Chars(kObject + 8), own);
  // Both words point to one buffer, so a rename that freed the old name before copying would read
  // freed characters.
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(ReleaseCount(), 0u);

  MakeString(kName + 4, 1, "second");
  ForgetCalls();
  col::NamedObjectSetName(kObject, kName + 4);
  EXPECT_EQ(Str(kObject + 8), "second");
  EXPECT_NE(Chars(kObject + 8), Chars(kName + 4));
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{own - 4}));
  // The object, kName and kName + 4 now own three different buffers, hence the three destroys.
  col::NamedObjectDestroy(kObject);
  tavo::online::strings::StringDestroy(kName);
  tavo::online::strings::StringDestroy(kName + 4);
}

TEST_F(OnlineRecordsNamedObjectsTest, TheTypedObjectAnswersForItselfAndItsBaseOnly) {
  MakeString(kName, 0, "endpoint");
  EXPECT_EQ(col::TypedNamedObjectInit(kObject, kName), kObject);
  EXPECT_EQ(ReadU32(kObject), col::TypedNamedObjectTable());
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  EXPECT_EQ(ReadU32(kObject + 12), 1u);
  EXPECT_EQ(ReadU32(kObject + 20), 0u);
  EXPECT_EQ(col::GetObjectTypeCall(kObject), col::GetObjectType());
  EXPECT_NE(col::GetObjectType(), col::NamedObjectType());
  EXPECT_TRUE(col::IsObjectOfType(kObject, col::GetObjectType()));
  EXPECT_TRUE(col::IsObjectOfType(kObject, col::NamedObjectType()));
  EXPECT_FALSE(col::IsObjectOfType(kObject, 0x82001234));  // an unrelated identity
  EXPECT_FALSE(col::IsObjectOfType(kObject, 0));
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t)>(5, kObject)), 1u);

  // The base answers only for its own identity.
  MakeString(kName + 4, 1, "base");
  // The second object starts 32 bytes on, clear of the first one's 24.
  col::NamedObjectInit(kObject + 32, kName + 4);
  EXPECT_EQ(col::GetObjectTypeCall(kObject + 32), col::NamedObjectType());
  EXPECT_TRUE(col::IsObjectOfType(kObject + 32, col::NamedObjectType()));
  // The check runs from a type to its base and not back.
  EXPECT_FALSE(col::IsObjectOfType(kObject + 32, col::GetObjectType()));
  col::NamedObjectDestroy(kObject + 32);
  col::TypedNamedObjectDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  tavo::online::strings::StringDestroy(kName);
  tavo::online::strings::StringDestroy(kName + 4);
}

TEST_F(OnlineRecordsNamedObjectsTest, TheLastReleaseDeletesThroughTheClassTable) {
  // A null name gives neither object a text block, so this one word serves both rounds and needs
  // no destroy.
  PlantU32(kName, 0);
  for (bool typed : {false, true}) {
    // The block comes from the framework allocator because the last release frees it, which the
    // planted kObject address could not stand in for.
    const uint32_t object = tavo::online::core_runtime::FrameworkNew(24, 0, 0);
    ASSERT_NE(object, 0u);
    if (typed) {
      col::TypedNamedObjectInit(object, kName);
    } else {
      col::NamedObjectInit(object, kName);
    }
    // The count goes from 1 to 2, back to 1 on the first release, which frees nothing, and to 0 on
    // the second, which deletes the object.
    fnd::RefCountedAddRefCall(object);
    ForgetCalls();
    fnd::RefCountedReleaseCall(object);
    EXPECT_EQ(ReleaseCount(), 0u);
    fnd::RefCountedReleaseCall(object);
    EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{object})) << typed;
  }
}

}  // namespace
