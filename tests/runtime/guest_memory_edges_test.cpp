// Guest accesses at the two edges of the host mapping: the start of the physical view (0xE0000000,
// one page further on the host) and the top of the space, where guest addresses wrap to 0. Loads
// and stores read and write each byte where the console would; references that cannot be split
// (typed records and fields) fault as guest access violations inside the reservation.
#include <array>
#include <csignal>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/exceptions.h>

#include "support/guest_fault_test.h"

namespace {

using vdk::mem::Load;
using vdk::mem::Store;

// Host offsets of the guest bytes near the edges.
constexpr uint64_t kTopHost = 0x100000000;  // guest 0xFFFFF000 + n lies at kTopHost + 0x1000 + n
constexpr uint64_t kViewHost = 0xE0001000;  // guest 0xE0000000 + n

struct SplitCase {
  const char* name;
  uint32_t address;
  unsigned size;
  std::array<uint64_t, 8> host;  // host offset of each byte of the access, in address order
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class GuestMemoryEdgesTest : public GuestFaultTest {
 protected:
  void SetUp() override {
    GuestFaultTest::SetUp();
    CommitAcrossTheEdges();
  }
  uint8_t& HostByte(uint64_t offset) const { return base()[offset]; }
};

class SplitAccessTest : public GuestMemoryEdgesTest,
                        public testing::WithParamInterface<SplitCase> {};

// Bytes 0x11, 0x22 ... planted at each byte's host location read as 0x1122..., and a store of
// 0xF1F2... puts 0xF1 at the first byte's location, 0xF2 at the second's ...
TEST_P(SplitAccessTest, EachByteIsReadAndWrittenAtItsOwnHostLocation) {
  const SplitCase& c = GetParam();
  static constexpr uint8_t kPlanted[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  static constexpr uint8_t kStored[8] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8};
  for (unsigned i = 0; i < c.size; ++i)
    HostByte(c.host[i]) = kPlanted[i];
  switch (c.size) {
    case 2:
      EXPECT_EQ(Load<uint16_t>(base(), c.address), 0x1122u);
      Store<uint16_t>(base(), c.address, 0xF1F2);
      break;
    case 4:
      EXPECT_EQ(Load<uint32_t>(base(), c.address), 0x11223344u);
      Store<uint32_t>(base(), c.address, 0xF1F2F3F4);
      break;
    default:
      EXPECT_EQ(Load<uint64_t>(base(), c.address), 0x1122334455667788u);
      Store<uint64_t>(base(), c.address, 0xF1F2F3F4F5F6F7F8);
      break;
  }
  for (unsigned i = 0; i < c.size; ++i)
    EXPECT_EQ(HostByte(c.host[i]), kStored[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SplitAccessTest,
    testing::Values(
        // Wrapping past 0xFFFFFFFF to address 0.
        SplitCase{"Wrap2At_FFFFFFFF", 0xFFFFFFFF, 2, {kTopHost + 0xFFF, 0x0}},
        SplitCase{
            "Wrap4At_FFFFFFFE", 0xFFFFFFFE, 4, {kTopHost + 0xFFE, kTopHost + 0xFFF, 0x0, 0x1}},
        SplitCase{"Wrap4At_FFFFFFFF", 0xFFFFFFFF, 4, {kTopHost + 0xFFF, 0x0, 0x1, 0x2}},
        SplitCase{"Wrap8At_FFFFFFF9",
                  0xFFFFFFF9,
                  8,
                  {kTopHost + 0xFF9, kTopHost + 0xFFA, kTopHost + 0xFFB, kTopHost + 0xFFC,
                   kTopHost + 0xFFD, kTopHost + 0xFFE, kTopHost + 0xFFF, 0x0}},
        SplitCase{"Wrap8At_FFFFFFFF",
                  0xFFFFFFFF,
                  8,
                  {kTopHost + 0xFFF, 0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6}},
        // The last whole accesses below the top, in the physical view.
        SplitCase{"Last4At_FFFFFFFC",
                  0xFFFFFFFC,
                  4,
                  {kTopHost + 0xFFC, kTopHost + 0xFFD, kTopHost + 0xFFE, kTopHost + 0xFFF}},
        SplitCase{"Last8At_FFFFFFF8",
                  0xFFFFFFF8,
                  8,
                  {kTopHost + 0xFF8, kTopHost + 0xFF9, kTopHost + 0xFFA, kTopHost + 0xFFB,
                   kTopHost + 0xFFC, kTopHost + 0xFFD, kTopHost + 0xFFE, kTopHost + 0xFFF}},
        // Crossing into the physical view, which lies a page further on the host.
        SplitCase{"Cross2At_DFFFFFFF", 0xDFFFFFFF, 2, {0xDFFFFFFF, kViewHost}},
        SplitCase{
            "Cross4At_DFFFFFFE", 0xDFFFFFFE, 4, {0xDFFFFFFE, 0xDFFFFFFF, kViewHost, kViewHost + 1}},
        SplitCase{"Cross8At_DFFFFFF9",
                  0xDFFFFFF9,
                  8,
                  {0xDFFFFFF9, 0xDFFFFFFA, 0xDFFFFFFB, 0xDFFFFFFC, 0xDFFFFFFD, 0xDFFFFFFE,
                   0xDFFFFFFF, kViewHost}},
        SplitCase{"Cross8At_DFFFFFFF",
                  0xDFFFFFFF,
                  8,
                  {0xDFFFFFFF, kViewHost, kViewHost + 1, kViewHost + 2, kViewHost + 3,
                   kViewHost + 4, kViewHost + 5, kViewHost + 6}},
        // Either side of the view's start, whole.
        SplitCase{"Below8At_DFFFFFF8",
                  0xDFFFFFF8,
                  8,
                  {0xDFFFFFF8, 0xDFFFFFF9, 0xDFFFFFFA, 0xDFFFFFFB, 0xDFFFFFFC, 0xDFFFFFFD,
                   0xDFFFFFFE, 0xDFFFFFFF}},
        SplitCase{"View8At_E0000000",
                  0xE0000000,
                  8,
                  {kViewHost, kViewHost + 1, kViewHost + 2, kViewHost + 3, kViewHost + 4,
                   kViewHost + 5, kViewHost + 6, kViewHost + 7}}),
    [](const testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

TEST_F(GuestMemoryEdgesTest, FloatsAndDoublesSplitLikeIntegers) {
  // 1.5 as a double is 3FF8000000000000, as a float 3FC00000.
  for (uint64_t offset : {kTopHost + 0xFFD, kTopHost + 0xFFE, kTopHost + 0xFFF, uint64_t{0}})
    HostByte(offset) = 0;
  HostByte(kTopHost + 0xFFD) = 0x3F;
  HostByte(kTopHost + 0xFFE) = 0xF8;
  EXPECT_EQ(vdk::mem::LoadDouble(base(), 0xFFFFFFFD), 1.5);
  HostByte(0xDFFFFFFF) = 0x3F;
  HostByte(kViewHost) = 0xC0;
  HostByte(kViewHost + 1) = 0x00;
  HostByte(kViewHost + 2) = 0x00;
  EXPECT_EQ(vdk::mem::LoadFloat(base(), 0xDFFFFFFF), 1.5);

  vdk::mem::StoreFloat(base(), 0xFFFFFFFE, -2.0);  // C0000000
  EXPECT_EQ(HostByte(kTopHost + 0xFFE), 0xC0);
  EXPECT_EQ(HostByte(kTopHost + 0xFFF), 0x00);
  EXPECT_EQ(HostByte(0x0), 0x00);
  EXPECT_EQ(HostByte(0x1), 0x00);
}

// ---- References that cannot be split, and split accesses into uncommitted pages -----------------

struct FaultCase {
  const char* name;
  void (*access)();
  uint32_t kind;
  uint32_t address;  // the guest address of the first byte that faulted
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

struct Record {
  vdk::be_u32 first;
  vdk::Pad<12> middle;
  vdk::be_u32 far;
};
VDK_RECORD_SIZE(Record, 20);

class UnsplitReferenceTest : public GuestMemoryEdgesTest,
                             public testing::WithParamInterface<FaultCase> {};

// Every guest byte these touch is committed; the reference runs over an edge of the host mapping
// and faults inside the reservation.
TEST_P(UnsplitReferenceTest, FaultsAsAGuestAccessViolation) {
  EXPECT_EQ(RunCatchingFault(GetParam().access),
            AccessViolation(GetParam().kind, GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, UnsplitReferenceTest,
    testing::Values(FaultCase{"FieldReadPastTheTop",
                              [] {
                                volatile uint32_t value = vdk::guest::At<vdk::be_u32>(0xFFFFFFFE);
                                (void)value;
                              },
                              0, 0x00000000},
                    FaultCase{"FieldWritePastTheTop",
                              [] { vdk::guest::At<vdk::be_u64>(0xFFFFFFFC) = 1; }, 1, 0x00000000},
                    FaultCase{"RecordFieldPastTheTop",
                              [] {
                                volatile uint32_t value = vdk::GuestPtr<Record>(0xFFFFFFF8)->far;
                                (void)value;
                              },
                              0, 0x00000008},
                    FaultCase{"FieldReadIntoThePhysicalView",
                              [] {
                                volatile uint32_t value = vdk::guest::At<vdk::be_u32>(0xDFFFFFFE);
                                (void)value;
                              },
                              0, 0xE0000000},
                    FaultCase{"FieldWriteIntoThePhysicalView",
                              [] { vdk::guest::At<vdk::be_u16>(0xDFFFFFFF) = 1; }, 1, 0xE0000000}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

// Only the first side of each edge committed: a split access faults where it reaches the other.
class SplitIntoUncommittedTest : public GuestFaultTest,
                                 public testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    GuestFaultTest::SetUp();
    CommitBelowTheEdges();
  }
};

TEST_P(SplitIntoUncommittedTest, FaultsAsAGuestAccessViolation) {
  EXPECT_EQ(RunCatchingFault(GetParam().access),
            AccessViolation(GetParam().kind, GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SplitIntoUncommittedTest,
    testing::Values(
        FaultCase{"LoadWrapsToAnUncommittedBottom",
                  [] {
                    volatile uint32_t value = vdk::mem::Load32(vdk::guest::Base(), 0xFFFFFFFE);
                    (void)value;
                  },
                  0, 0x00000000},
        FaultCase{"StoreWrapsToAnUncommittedBottom",
                  [] { vdk::mem::Store64(vdk::guest::Base(), 0xFFFFFFFD, 1); }, 1, 0x00000000},
        FaultCase{"StoreCrossesIntoAnUncommittedView",
                  [] { vdk::mem::Store32(vdk::guest::Base(), 0xDFFFFFFD, 1); }, 1, 0xE0000000}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

TEST_F(GuestMemoryEdgesTest, HostPointersPastTheTopFoldBackToWrappedGuestAddresses) {
  EXPECT_EQ(memory().GuestAddressOf(base() + kTopHost + 0xFFF), 0xFFFFFFFFu);
  EXPECT_EQ(memory().GuestAddressOf(base() + kTopHost + 0x1000), 0x00000000u);
  EXPECT_EQ(memory().GuestAddressOf(base() + kTopHost + 0x1008), 0x00000008u);
  EXPECT_TRUE(memory().ContainsHost(base() + kTopHost + 0x1008));
  EXPECT_EQ(vdk::guest::AddressOf(base() + kTopHost + 0x1004), 0x00000004u);
  EXPECT_EQ(vdk::guest::AddressOf(base() + kViewHost + 4), 0xE0000004u);
}

using GuestMemoryEdgesDeathTest = GuestMemoryEdgesTest;

TEST_F(GuestMemoryEdgesDeathTest, UnhandledFaultPastTheTopNamesTheWrappedAddress) {
  vdk::exceptions::InstallFaultTranslation();
  EXPECT_EXIT(vdk::guest::At<vdk::be_u32>(0xFFFFFFFF) = 1, testing::KilledBySignal(SIGSEGV),
              "Unhandled guest exception code=C0000005 pc=00000000 write of guest 00000000");
}

}  // namespace
