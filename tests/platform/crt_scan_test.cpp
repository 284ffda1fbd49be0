// sscanf on guest strings into guest destinations.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/scan.h>

#include "support/guest_test.h"

namespace {

using namespace vdk::crt;

// Plants an input and a format in guest memory, hands the scanner guest addresses as destinations,
// and checks the returned field count and the values stored. Scan covers most cases through
// ScanString with destinations from Dest; two further tests use the guest entry with registers and
// the host-text form that reports how much it consumed. Destinations are not cleared between
// scans, so stored values are meaningful just for fields the latest scan assigned.
class CrtScanTest : public GuestTest {
 protected:
  static constexpr uint32_t kInput = 0x82600000;
  static constexpr uint32_t kFormat = 0x82601000;
  static constexpr uint32_t kOut = 0x82602000;  // destinations, 64 bytes apart
  static constexpr uint32_t kSscanfEntry = 0x82700000;

  static constexpr uint32_t Dest(uint32_t i) { return kOut + 64 * i; }

  // The destination count may exceed what the format uses, as unused slots are not read, but must
  // not fall short of it. Suppressed fields take no slot, while %n does.
  int32_t Scan(const std::string& input, const std::string& format, uint32_t destinations) {
    PlantString(kInput, input);
    PlantString(kFormat, format);
    std::vector<uint64_t> slots;
    for (uint32_t i = 0; i < destinations; ++i)
      slots.push_back(Dest(i));
    GuestVarArgs args = GuestVarArgs::FromSlots(slots);
    return ScanString(kInput, kFormat, args);
  }
};

TEST_F(CrtScanTest, ReadsIntegersOfEverySizeAndBase) {
  // %i picks the base from the prefix, so 0x1f gives 31 and 017 gives 15, while %x takes ff
  // without one.
  EXPECT_EQ(Scan(" 12 -7 0x1f 017 ff 4294967295", "%d%d%i%i%x%u", 6), 6);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(Dest(0))), 12);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(Dest(1))), -7);
  EXPECT_EQ(ReadU32(Dest(2)), 31u);
  EXPECT_EQ(ReadU32(Dest(3)), 15u);
  EXPECT_EQ(ReadU32(Dest(4)), 255u);
  EXPECT_EQ(ReadU32(Dest(5)), 4294967295u);

  // The fill pattern makes a store wider than the conversion asks for visible.
  PlantU32(Dest(0), 0xAAAAAAAA);
  PlantU32(Dest(1), 0xAAAAAAAA);
  EXPECT_EQ(Scan("70000 300 123456789012 4294967296", "%hd %hhu %lld %d", 4), 4);
  // 70000 is 0x11170, of which 0x1170 (4464) is stored; likewise 300 leaves 44 in one byte.
  EXPECT_EQ(ReadU16(Dest(0)), 70000 & 0xFFFF);
  EXPECT_EQ(ReadU16(Dest(0) + 2), 0xAAAA);  // only 16 bits stored
  EXPECT_EQ(ReadU8(Dest(1)), 300 & 0xFF);
  EXPECT_EQ(ReadU64(Dest(2)), 123456789012u);
  EXPECT_EQ(ReadU32(Dest(3)), 0u);  // wraps, as the console's scanner does
}

TEST_F(CrtScanTest, ReadsFloatsStringsCharactersAndSets) {
  // The blank before %2c skips the two spaces, which %c would otherwise read. The outer brackets
  // are literals around the set [a-c].
  EXPECT_EQ(Scan("2.5 -1e3 word  xy [abc]def", "%f %lf %s %2c [%[a-c]]%3s", 6), 6);
  EXPECT_EQ(ReadFloat(Dest(0)), 2.5f);
  EXPECT_EQ(ReadDouble(Dest(1)), -1000.0);
  EXPECT_EQ(ReadString(Dest(2)), "word");
  // Checked byte by byte because %c stores no terminator.
  EXPECT_EQ(ReadU8(Dest(3)), 'x');
  EXPECT_EQ(ReadU8(Dest(3) + 1), 'y');
  EXPECT_EQ(ReadString(Dest(4)), "abc");
  EXPECT_EQ(ReadString(Dest(5)), "def");
}

TEST_F(CrtScanTest, WidthsSuppressionCountsAndLiterals) {
  // %3d takes 123, the suppressed %*d takes 45 without storing, and %n stores 5 but is not
  // counted, so three destinations give a result of 2.
  EXPECT_EQ(Scan("12345abc", "%3d%*d%n%s", 3), 2);
  EXPECT_EQ(ReadU32(Dest(0)), 123u);
  EXPECT_EQ(ReadU32(Dest(1)), 5u);  // characters read when %n came
  EXPECT_EQ(ReadString(Dest(2)), "abc");
  EXPECT_EQ(Scan("key=42;", "key=%d;", 1), 1);
  EXPECT_EQ(ReadU32(Dest(0)), 42u);
  EXPECT_EQ(Scan("100%", "%d%%", 1), 1);
  // The set runs to the line feed or the end, so it keeps the blank where %s would stop after
  // "Joe".
  EXPECT_EQ(Scan("name:Joe Smith", "name:%[^\n]", 1), 1);
  EXPECT_EQ(ReadString(Dest(0)), "Joe Smith");
}

struct OutcomeCase {
  const char* input;
  const char* format;
  int32_t expected;
};

TEST_F(CrtScanTest, StopsAtMismatchesAndReportsEndOfInputBeforeTheFirstField) {
  // Input that ends before the first field gives -1, even when a literal was expected; input that
  // is present but does not match gives 0, as does a sign without digits.
  const OutcomeCase cases[] = {
      {"", "%d", -1},     {"   ", "%d", -1},   {"abc", "%d", 0}, {"12 abc", "%d %d", 1},
      {"12", "%d %d", 1}, {"x", "y%d", 0},     {"", "y%d", -1},  {"7", "%d", 1},
      {"-", "%d", 0},     {"1.5", "%d.%d", 2},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " / " + c.format);
    EXPECT_EQ(Scan(c.input, c.format, 4), c.expected);
  }
}

TEST_F(CrtScanTest, GuestEntryReadsDestinationsFromItsArgumentSlots) {
  RegisterRaw(kSscanfEntry, &GuestSscanf);
  PlantString(kInput, "3 4");
  PlantString(kFormat, "%d %d");
  // Input and format occupy the first two argument registers, so the destinations start at r5.
  ctx().r3.u64 = kInput;
  ctx().r4.u64 = kFormat;
  ctx().r5.u64 = Dest(0);
  ctx().r6.u64 = Dest(1);
  CallRaw(kSscanfEntry);
  EXPECT_EQ(ctx().r3.s32, 2);
  EXPECT_EQ(ReadU32(Dest(0)), 3u);
  EXPECT_EQ(ReadU32(Dest(1)), 4u);
}

TEST_F(CrtScanTest, HostTextScansForStreams) {
  PlantString(kFormat, "%d,%s");
  GuestVarArgs args = GuestVarArgs::FromSlots({Dest(0), Dest(1)});
  size_t consumed = 0;
  EXPECT_EQ(ScanText("41,done rest", kFormat, args, &consumed), 2);
  // "41," and "done" make 7 characters; the blank that ended %s is not consumed, so a stream can
  // resume there.
  EXPECT_EQ(consumed, 7u);
  EXPECT_EQ(ReadU32(Dest(0)), 41u);
  EXPECT_EQ(ReadString(Dest(1)), "done");
}

}  // namespace
