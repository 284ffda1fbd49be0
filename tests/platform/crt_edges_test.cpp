// The C runtime's routines at the edges of guest memory: destinations and sources that run past
// 0xFFFFFFFF wrap to address 0, ones that cross 0xE0000000 continue in the physical view, as the
// console's would; where the bytes beyond are not committed the routine faults as a guest access
// violation instead of touching host memory outside guest memory.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/scan.h>

#include "support/guest_fault_test.h"

namespace {

using namespace vdk::crt;

// Calls scan, print, copy and conversion routines with addresses chosen so that a value straddles
// 0xFFFFFFFF or 0xE0000000. In the first suite each row makes its calls and then lists the guest
// bytes expected afterwards, many with filler next to them that has to survive. The second suite
// commits only the near side of each edge and expects an access violation at the first byte
// beyond. The rows run inside the test body, after the fixture has committed the memory they use.
constexpr uint32_t kInput = 0x82600000;
constexpr uint32_t kFormat = 0x82601000;
constexpr uint32_t kBuffer = 0x82602000;

// The limit passed on is one more than the text length, to leave room for the terminating zero.
void PutText(uint32_t address, const std::string& text) {
  vdk::guest::WriteString(address, text, text.size() + 1);
}

// Stores one byte at a time with a 32-bit address, so the sum itself wraps: from 0xFFFFFFFF the
// second byte goes to 0x00000000.
void PutBytes(uint32_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    vdk::mem::Store8(vdk::guest::Base(), address + static_cast<uint32_t>(i), bytes[i]);
}

// Input and format lie far from both edges, which leaves the destination as the only address that
// can cross one. The result is the number of fields converted.
int32_t Scan(const std::string& input, const std::string& format, uint32_t destination) {
  PutText(kInput, input);
  PutText(kFormat, format);
  return Sscanf(kInput, kFormat, {destination});
}

// The argument is one 32-bit word, a number for %d or a guest address for %s and %S. The buffer
// can be moved to an edge as well.
int32_t Print(const std::string& format, uint32_t argument, uint32_t buffer = kBuffer) {
  PutText(kFormat, format);
  return Sprintf(buffer, kFormat, {argument});
}

struct EdgeCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing and work with
  // constants and the helpers above.
  void (*run)();
  std::vector<std::pair<uint32_t, uint8_t>> bytes;  // guest byte values afterwards
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.name;
}

class CrtEdgesTest : public GuestFaultTest, public testing::WithParamInterface<EdgeCase> {
 protected:
  void SetUp() override {
    GuestFaultTest::SetUp();
    // Has to come before the filler, which is planted on both sides of each edge.
    CommitAcrossTheEdges();
    // A filler that no case writes, so that every byte a case expects was written by it.
    for (uint32_t start : {0xDFFFFFF8u, 0xFFFFFFF8u})
      PlantBytes(start, std::vector<uint8_t>(16, 0xAA));
  }
};

TEST_P(CrtEdgesTest, ReachesTheBytesTheConsoleWould) {
  GetParam().run();
  for (const auto& [address, value] : GetParam().bytes)
    EXPECT_EQ(ReadU8(address), value) << std::hex << "at " << address;
}

// Guest numbers are stored high byte first. For 0x12345678 at 0xFFFFFFFE, 12 and 34 take the last
// two addresses, and 56 and 78 go to 0 and 1. The 0xAA entries beside them show that nothing
// outside the value was written.
INSTANTIATE_TEST_SUITE_P(
    Routines, CrtEdgesTest,
    testing::Values(
        EdgeCase{"ScanIntWrapsPastTheTop",
                 [] { EXPECT_EQ(Scan("305419896", "%d", 0xFFFFFFFE), 1); },  // 0x12345678
                 {{0xFFFFFFFD, 0xAA},
                  {0xFFFFFFFE, 0x12},
                  {0xFFFFFFFF, 0x34},
                  {0x00000000, 0x56},
                  {0x00000001, 0x78},
                  {0x00000002, 0xAA}}},
        EdgeCase{"ScanShortWrapsPastTheTop",
                 [] { EXPECT_EQ(Scan("4660", "%hd", 0xFFFFFFFF), 1); },  // 0x1234
                 {{0xFFFFFFFF, 0x12}, {0x00000000, 0x34}, {0x00000001, 0xAA}}},
        EdgeCase{"ScanLongLongWrapsPastTheTop",
                 [] { EXPECT_EQ(Scan("81985529216486895", "%lld", 0xFFFFFFFC), 1); },
                 {{0xFFFFFFFC, 0x01},
                  {0xFFFFFFFD, 0x23},
                  {0xFFFFFFFE, 0x45},
                  {0xFFFFFFFF, 0x67},
                  {0x00000000, 0x89},
                  {0x00000001, 0xAB},
                  {0x00000002, 0xCD},
                  {0x00000003, 0xEF},
                  {0x00000004, 0xAA}}},
        EdgeCase{"ScanFloatCrossesIntoThePhysicalView",
                 [] { EXPECT_EQ(Scan("1.5", "%f", 0xDFFFFFFE), 1); },  // 3FC00000
                 {{0xDFFFFFFE, 0x3F},
                  {0xDFFFFFFF, 0xC0},
                  {0xE0000000, 0x00},
                  {0xE0000001, 0x00},
                  {0xE0000002, 0xAA}}},
        EdgeCase{"ScanWideStringWrapsPastTheTop",
                 [] { EXPECT_EQ(Scan("ab", "%ls", 0xFFFFFFFF), 1); },
                 {{0xFFFFFFFF, 0x00},
                  {0x00000000, 'a'},
                  {0x00000001, 0x00},
                  {0x00000002, 'b'},
                  {0x00000003, 0x00},
                  {0x00000004, 0x00},
                  {0x00000005, 0xAA}}},
        EdgeCase{"StrtolEndCellWrapsPastTheTop",
                 [] {
                   // Parsing stops at kInput + 2, so the end cell gets 0x82600002: 82 60 at the
                   // top of memory and 00 02 from address 0.
                   PutText(kInput, "12");
                   EXPECT_EQ(Strtol(kInput, 0xFFFFFFFE, 10), 12);
                 },
                 {{0xFFFFFFFE, 0x82}, {0xFFFFFFFF, 0x60}, {0x00000000, 0x00}, {0x00000001, 0x02}}},
        EdgeCase{"PrintWideStringWrapsPastTheTop",
                 [] {
                   // The wide characters start at an odd address, so the first is split: its high
                   // byte is at 0xFFFFFFFF and the 'A' at 0. The output is narrow, "<AB>", hence a
                   // count of 4.
                   PutBytes(0xFFFFFFFF, {0x00, 'A', 0x00, 'B', 0x00, 0x00});
                   EXPECT_EQ(Print("<%S>", 0xFFFFFFFF), 4);
                 },
                 {{kBuffer, '<'}, {kBuffer + 1, 'A'}, {kBuffer + 2, 'B'}, {kBuffer + 3, '>'}}},
        EdgeCase{"PrintWideStringCrossesIntoThePhysicalView",
                 [] {
                   // The same split at the other edge: 'C' is the first byte of the physical view,
                   // and the two-byte terminator follows it.
                   PutBytes(0xDFFFFFFF, {0x00, 'C', 0x00, 0x00});
                   EXPECT_EQ(Print("%S", 0xDFFFFFFF), 1);
                 },
                 {{kBuffer, 'C'}, {kBuffer + 1, 0x00}}},
        EdgeCase{"PrintStringWrapsPastTheTop",
                 [] {
                   PutBytes(0xFFFFFFFF, {'x', 'y', 0x00});
                   EXPECT_EQ(Print("%s", 0xFFFFFFFF), 2);
                 },
                 {{kBuffer, 'x'}, {kBuffer + 1, 'y'}, {kBuffer + 2, 0x00}}},
        EdgeCase{"PrintIntoABufferThatWrapsPastTheTop",
                 [] { EXPECT_EQ(Print("%d", 1234, 0xFFFFFFFE), 4); },
                 {{0xFFFFFFFE, '1'},
                  {0xFFFFFFFF, '2'},
                  {0x00000000, '3'},
                  {0x00000001, '4'},
                  {0x00000002, 0x00}}},
        EdgeCase{"PrintFromAVaListThatWrapsPastTheTop",
                 [] {
                   // One 8-byte slot: the value 42 in its second word, at 0x00000000.
                   PutBytes(0xFFFFFFFC, {0, 0, 0, 0, 0, 0, 0, 42});
                   // The slot runs from 0xFFFFFFFC to 0x00000003 and the 42 is its last byte. A
                   // reader that took the first word of the slot would print 0.
                   PutText(kFormat, "%d");
                   EXPECT_EQ(Vsprintf(kBuffer, kFormat, 0xFFFFFFFC), 2);
                 },
                 {{kBuffer, '4'}, {kBuffer + 1, '2'}, {kBuffer + 2, 0x00}}},
        EdgeCase{"CopyAndLengthWrapPastTheTop",
                 [] {
                   PutText(kInput, "abc");
                   // Four bytes include the terminator: two stay below the top and two land at 0
                   // and 1, where Strlen has to follow them to find the zero.
                   Memcpy(0xFFFFFFFE, kInput, 4);
                   EXPECT_EQ(Strlen(0xFFFFFFFE), 3u);
                   // One byte on each side of 0xE0000000; the filler at 0xE0000001 must remain.
                   Memset(0xDFFFFFFF, 0x5A, 2);
                 },
                 {{0xFFFFFFFE, 'a'},
                  {0xFFFFFFFF, 'b'},
                  {0x00000000, 'c'},
                  {0x00000001, 0x00},
                  {0xDFFFFFFF, 0x5A},
                  {0xE0000000, 0x5A},
                  {0xE0000001, 0xAA}}}),
    [](const testing::TestParamInfo<EdgeCase>& p) { return std::string(p.param.name); });

// ---- Uncommitted bytes beyond the edge ---------------------------------------------------------

struct FaultCase {
  const char* name;
  void (*run)();
  // The rows use 1 where the routine writes beyond the edge and 0 where it reads there.
  uint32_t kind;
  // The first byte that is not committed, not the start of the access: a four-byte store at
  // 0xFFFFFFFE is reported at 0x00000000.
  uint32_t address;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

// Only the near side of each edge committed.
class CrtEdgeFaultTest : public GuestFaultTest, public testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    GuestFaultTest::SetUp();
    // No filler is planted here, since these cases look at the fault and not at the bytes left
    // behind.
    CommitBelowTheEdges();
  }
};

TEST_P(CrtEdgeFaultTest, FaultsAsAGuestAccessViolation) {
  // Kind and address are compared together, so the right sort of fault at the wrong byte does not
  // pass.
  EXPECT_EQ(RunCatchingFault(GetParam().run), AccessViolation(GetParam().kind, GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(
    Routines, CrtEdgeFaultTest,
    testing::Values(
        FaultCase{"ScanIntIntoTheTop", [] { Scan("7", "%d", 0xFFFFFFFE); }, 1, 0x00000000},
        FaultCase{"ScanIntAcrossTheViewStart", [] { Scan("7", "%d", 0xDFFFFFFE); }, 1, 0xE0000000},
        FaultCase{"PrintWideStringAtTheTop",
                  [] {
                    // Only the high byte of the first wide character is there; fetching its low
                    // byte from address 0 faults.
                    PutBytes(0xFFFFFFFF, {0x00});
                    Print("%S", 0xFFFFFFFF);
                  },
                  0, 0x00000000},
        FaultCase{"LengthOfAnUnterminatedStringAtTheTop",
                  [] {
                    // Three characters fill memory up to its last byte without a zero, so the
                    // search for the end goes on to address 0.
                    PutBytes(0xFFFFFFFD, {'a', 'b', 'c'});
                    Strlen(0xFFFFFFFD);
                  },
                  0, 0x00000000},
        FaultCase{"PrintUnterminatedStringAtTheTop",
                  [] {
                    // A bare %s sets no limit on the length, so printing reads on past 'y' in
                    // search of the terminator.
                    PutBytes(0xFFFFFFFE, {'x', 'y'});
                    Print("%s", 0xFFFFFFFE);
                  },
                  0, 0x00000000}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

}  // namespace
