// The 16-byte id set to none and the 32-byte key copies.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/foundation/classes/key_fields.h"

namespace {

namespace fw = tavo::online::foundation;
using namespace tavo::test::online_members;

using KeyFieldsTest = MembersTest;

// The helpers run on planted guest memory: an id becomes four words of all ones, and a key lands
// at +4 of the object. The location at +36 is both the flag CopyKey32IfFlagged tests and the word
// CopyKey32WithWord stores, so the order of calls in the second case matters: the flagged copy
// does nothing until that word is nonzero.
TEST_F(KeyFieldsTest, InvalidatingAnIdSetsItsFourWords) {
  fw::InvalidateId16(kPointer);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kPointer + 4 * i), 0xFFFFFFFFu);
}

TEST_F(KeyFieldsTest, KeyCopiesTakeThirtyTwoBytes) {
  std::vector<uint8_t> key(32);
  for (uint32_t i = 0; i < 32; ++i)
    key[i] = static_cast<uint8_t>(i + 1);
  PlantBytes(kOther, key);
  PlantU8(kObject + 36, 0);
  fw::CopyKey32IfFlagged(kObject, kOther);
  EXPECT_EQ(ReadU8(kObject + 4), 0u);
  fw::CopyKey32(kObject, kOther);
  EXPECT_EQ(ReadBytes(kObject + 4, 32), key);
  EXPECT_EQ(ReadU8(kObject + 36), 0u);  // nothing past the field
  fw::CopyKey32WithWord(kObject, kOther, 0x01020304);
  EXPECT_EQ(ReadU32(kObject + 36), 0x01020304u);
  PlantBytes(kOther, std::vector<uint8_t>(32, 0xAA));
  fw::CopyKey32IfFlagged(kObject, kOther);  // the flag byte (+36) is set now
  EXPECT_EQ(ReadU8(kObject + 4), 0xAAu);
}

}  // namespace
