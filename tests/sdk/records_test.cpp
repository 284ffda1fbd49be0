// Records of big-endian fields overlaid on guest memory, typed guest pointers and guest strings.
#include <cstdint>

#include "support/guest_test.h"

namespace {

using vdk::be_f32;
using vdk::be_f64;
using vdk::be_ptr;
using vdk::be_s16;
using vdk::be_s8;
using vdk::be_u16;
using vdk::be_u32;
using vdk::be_u64;
using vdk::be_u8;
using vdk::GuestPtr;
using vdk::guest::At;

// The next field holds a guest address in four bytes, not a host pointer, so a record stays 8
// bytes on a 64-bit host and can refer to its own type.
struct Link {
  be_u32 id;
  be_ptr<Link> next;
};
VDK_RECORD_SIZE(Link, 8);
VDK_RECORD_OFFSET(Link, next, 4);

// Mixed widths with an explicit gap: no padding may appear between the fields.
struct Mixed {
  be_u8 kind;
  // A plain uint16_t would be moved to +2 by the host compiler. The layout holds only while the
  // field types ask for no alignment.
  be_u16 count;  // at +1, unaligned in guest terms too
  vdk::Pad<1> unused;
  be_f32 scale;
  be_u64 stamp;
  be_s8 delta;
  be_s16 offset;
  be_f64 weight;
  be_ptr<Link> first;
  be_u32 tail[2];
};
// The widths add up with no slack: 1 + 2 + 1 + 4 + 8 + 1 + 2 + 8 + 4 + 8 = 39. A changed field
// shifts the offsets of those after it, and the list below has to follow.
VDK_RECORD_SIZE(Mixed, 39);
VDK_RECORD_OFFSET(Mixed, count, 1);
VDK_RECORD_OFFSET(Mixed, scale, 4);
VDK_RECORD_OFFSET(Mixed, stamp, 8);
VDK_RECORD_OFFSET(Mixed, delta, 16);
VDK_RECORD_OFFSET(Mixed, offset, 17);
VDK_RECORD_OFFSET(Mixed, weight, 19);
VDK_RECORD_OFFSET(Mixed, first, 27);
VDK_RECORD_OFFSET(Mixed, tail, 31);

using RecordTest = GuestTest;

constexpr uint32_t kRecord = 0x82400001;  // odd: every field is unaligned on the host too

TEST_F(RecordTest, FieldsReadTheBigEndianBytesAtTheirOffsets) {
  PlantU8(kRecord + 0, 0x07);
  PlantU16(kRecord + 1, 0xBEEF);
  PlantFloat(kRecord + 4, -0.5f);
  PlantU64(kRecord + 8, 0x0102030405060708);
  // 0xFE and the 0x8000 after it have their top bits set, so the reads below must sign-extend: -2
  // and -32768, not 254 and 32768.
  PlantU8(kRecord + 16, 0xFE);
  PlantU16(kRecord + 17, 0x8000);
  PlantDouble(kRecord + 19, 1e300);
  PlantU32(kRecord + 27, 0x82500000);
  // The second tail element: 31 + 4 = 35. The first one is left unplanted and unchecked.
  PlantU32(kRecord + 35, 0xCAFEF00D);

  const Mixed& m = At<Mixed>(kRecord);
  EXPECT_EQ(m.kind, 7);
  EXPECT_EQ(m.count, 0xBEEF);
  EXPECT_EQ(m.scale, -0.5f);
  EXPECT_EQ(m.stamp, 0x0102030405060708u);
  EXPECT_EQ(m.delta, -2);
  EXPECT_EQ(m.offset, -32768);
  EXPECT_EQ(m.weight, 1e300);
  EXPECT_EQ(m.first.get().address(), 0x82500000u);
  EXPECT_EQ(m.tail[1], 0xCAFEF00Du);
}

TEST_F(RecordTest, WritesStoreBigEndianBytes) {
  Mixed& m = At<Mixed>(kRecord);
  m.count = 0x1234;
  m.scale = 1.0f;
  m.stamp = 0xA1B2C3D4E5F60718;
  m.first = GuestPtr<Link>(0x82ABCDEF);
  // Raw bytes are compared here because reading back through the same field type would hide a
  // missing swap on both sides.
  EXPECT_EQ(ReadBytes(kRecord + 1, 2), (std::vector<uint8_t>{0x12, 0x34}));
  EXPECT_EQ(ReadBytes(kRecord + 4, 4), (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00}));
  EXPECT_EQ(ReadU64(kRecord + 8), 0xA1B2C3D4E5F60718u);
  EXPECT_EQ(ReadBytes(kRecord + 27, 4), (std::vector<uint8_t>{0x82, 0xAB, 0xCD, 0xEF}));
}

TEST_F(RecordTest, CompoundAssignmentReadsModifiesAndWrites) {
  Mixed& m = At<Mixed>(kRecord);
  m.count = 0x00FF;
  // The carry crosses a byte: 0x00FF + 1 = 0x0100, then 0x8100 after the OR and 0x8101 after the
  // increment. Adding to the unswapped host value would carry the wrong way.
  m.count += 1;
  m.count |= 0x8000;
  ++m.count;
  EXPECT_EQ(ReadU16(kRecord + 1), 0x8101);
}

TEST_F(RecordTest, GuestPointersFollowChainsInGuestMemory) {
  constexpr uint32_t kFirst = 0x82410000;
  constexpr uint32_t kSecond = 0x82410100;
  PlantU32(kFirst + 0, 1);
  PlantU32(kFirst + 4, kSecond);
  PlantU32(kSecond + 0, 2);
  PlantU32(kSecond + 4, 0);

  GuestPtr<Link> p(kFirst);
  EXPECT_EQ(p->next->id, 2u);
  EXPECT_FALSE(p->next.get()->next.get());
  EXPECT_TRUE(p->next) << "a pointer field tests as its address";
  EXPECT_FALSE(p->next->next);
  int visited = 0;
  // The walk ends at the zero in the second link's next field, so it counts kFirst and kSecond.
  for (GuestPtr<Link> node = p; node; node = node->next) ++visited;
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(p.Field(&Link::next).address(), kFirst + 4);
  // Pointer arithmetic counts records, not bytes: 2 * 8 = 16.
  EXPECT_EQ((p + 2).address(), kFirst + 16);
  EXPECT_EQ(vdk::guest::AddressOf(&p->next), kFirst + 4);
}

TEST_F(RecordTest, PhysicalViewAddressesAreShiftedByOnePage) {
  Commit(0xE0000000, 0x3000);
  At<be_u32>(0xE0000010) = 0x11223344;
  EXPECT_EQ(vdk::mem::Load32(base(), 0xE0000010), 0x11223344u);
  uint32_t raw;
  // Copying from the host address goes round the accessors, which would apply the page shift and
  // the byte swap themselves.
  std::memcpy(&raw, base() + 0xE0001010, 4);
  EXPECT_EQ(raw, 0x44332211u);  // the host bytes at base + address + 0x1000, big-endian
  EXPECT_EQ(vdk::guest::AddressOf(&At<be_u32>(0xE0000010)), 0xE0000010u);
}

TEST_F(RecordTest, ReadStringStopsAtTheZeroOrTheBound) {
  PlantString(0x82420000, "level_01");
  EXPECT_EQ(vdk::guest::ReadString(0x82420000, 64), "level_01");
  EXPECT_EQ(vdk::guest::ReadString(0x82420000, 5), "level");
  // "level_01" has eight characters, so +8 is its terminator and the result is empty.
  EXPECT_EQ(vdk::guest::ReadString(0x82420008, 64), "");
}

TEST_F(RecordTest, ReadStringBoundKeepsItInsideCommittedMemory) {
  // A string without a zero that runs up to the end of the image: the bound stops the read.
  const uint32_t end = vdk::image::kImageBase + vdk::image::kImageSize;
  // The last four bytes of the image hold no zero, so a read of a fifth byte would leave the
  // image.
  PlantBytes(end - 4, std::vector<uint8_t>{'a', 'b', 'c', 'd'});
  EXPECT_EQ(vdk::guest::ReadString(end - 4, 4), "abcd");
}

TEST_F(RecordTest, WriteStringTerminatesAndCutsToTheCapacity) {
  // The 0xEE filling shows which bytes a write touched.
  PlantBytes(0x82430000, std::vector<uint8_t>(8, 0xEE));
  EXPECT_EQ(vdk::guest::WriteString(0x82430000, "abc", 8), 3u);
  EXPECT_EQ(ReadBytes(0x82430000, 5), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0xEE}));
  // The capacity includes the terminator: 4 leaves room for three characters, which is also the
  // returned count, and the fifth byte stays 0xEE.
  EXPECT_EQ(vdk::guest::WriteString(0x82430000, "abcdefgh", 4), 3u);
  EXPECT_EQ(ReadBytes(0x82430000, 5), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0xEE}));
  // With capacity 0 not even the terminator fits, so the 'a' from the previous write must remain.
  EXPECT_EQ(vdk::guest::WriteString(0x82430000, "x", 0), 0u);
  EXPECT_EQ(ReadU8(0x82430000), 'a');
}

}  // namespace
