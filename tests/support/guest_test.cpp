/*
 * Gives each test its own guest memory and a bound guest thread, with helpers to read and write
 * that memory, fill the function table and call guest addresses. SetUp commits the image and table
 * regions before it creates the thread on that memory, and TearDown takes things down in the
 * opposite order. Test doubles pass through the file-wide g_doubles array, which the trampolines
 * in the function table read. SetUp does not start the process heaps; StartCheckingHeaps and
 * StopCheckingHeaps form a separate pair.
 */
#include "support/guest_test.h"

#include <array>
#include <utility>

#include <vdk/ppc/calls.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdk/trace.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

namespace {

// Doubles are std::functions; the function table holds plain pointers, so each double runs
// through one of a fixed set of trampolines that forwards to its slot.
std::array<GuestTest::RawHandler, GuestTest::kMaxDoubles> g_doubles;

// N is fixed at compile time, so each instance is a distinct plain function without captured
// state: Trampoline<3> calls whatever g_doubles[3] holds at the moment of the call.
template <size_t N>
void Trampoline(vdk::PPCContext& ctx, uint8_t* base) {
  g_doubles[N](ctx, base);
}

// Element N of the array is Trampoline<N>; RegisterRawDouble relies on this when it uses one slot
// number for both arrays.
template <size_t... N>
constexpr std::array<vdk::GuestFunction, sizeof...(N)> MakeTrampolines(std::index_sequence<N...>) {
  return {&Trampoline<N>...};
}

constexpr auto kTrampolines = MakeTrampolines(std::make_index_sequence<GuestTest::kMaxDoubles>{});

}  // namespace

void GuestTest::SetUp() {
  // In this style a death test runs in a newly started copy of the test program instead of
  // continuing in a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  memory_ = vdk::memory::GuestMemory::Create();
  // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test body but still runs
  // TearDown, which may find thread_ or memory_ null.
  ASSERT_NE(memory_, nullptr) << "guest memory could not be reserved (or another one exists)";
  ASSERT_TRUE(memory_->Commit(vdk::image::kImageBase, vdk::image::kImageSize));
  ASSERT_TRUE(memory_->Commit(vdk::image::kFunctionTableBase, vdk::image::kFunctionTableSize));
  thread_ = vdk::runtime::GuestThread::Create(*memory_);
  ASSERT_NE(thread_, nullptr);
  thread_->Bind();
}

void GuestTest::TearDown() {
  // Clearing the used slots destroys what the closures captured, such as a pointer to this
  // fixture, before another test fills the slots again from 0.
  for (size_t i = 0; i < doubles_used_; ++i)
    g_doubles[i] = nullptr;
  doubles_used_ = 0;
  // The thread's last entry names this fixture's context (and maybe a test's own name buffer):
  // forget it, so a later test's crash report never reads them.
  vdk::trace::detail::tls_trace = {};
  // The thread is unbound before it is destroyed, and destroyed before the memory it was created
  // on.
  vdk::runtime::GuestThread::Unbind();
  thread_.reset();
  memory_.reset();
}

void GuestTest::Commit(uint32_t address, uint32_t size) {
  // ASSERT returns from this helper alone: the calling test is marked failed but carries on with
  // its next statement.
  ASSERT_TRUE(memory_->Commit(address, size))
      << "cannot commit " << size << " bytes at " << std::hex << address;
}

void GuestTest::PlantBytes(uint32_t address, std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    vdk::mem::Store8(base(), address + static_cast<uint32_t>(i), bytes[i]);
  }
}

void GuestTest::PlantU8(uint32_t address, uint8_t value) {
  vdk::mem::Store8(base(), address, value);
}
void GuestTest::PlantU16(uint32_t address, uint16_t value) {
  vdk::mem::Store16(base(), address, value);
}
void GuestTest::PlantU32(uint32_t address, uint32_t value) {
  vdk::mem::Store32(base(), address, value);
}
void GuestTest::PlantU64(uint32_t address, uint64_t value) {
  vdk::mem::Store64(base(), address, value);
}
void GuestTest::PlantFloat(uint32_t address, float value) {
  vdk::mem::Store<float>(base(), address, value);
}
void GuestTest::PlantDouble(uint32_t address, double value) {
  vdk::mem::Store<double>(base(), address, value);
}

// Writes one byte more than the text's length, so "abc" needs 4 committed bytes. A zero inside the
// text is stored too, and ReadString would stop there.
void GuestTest::PlantString(uint32_t address, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    vdk::mem::Store8(base(), address + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
  }
  vdk::mem::Store8(base(), address + static_cast<uint32_t>(text.size()), 0);
}

std::vector<uint8_t> GuestTest::ReadBytes(uint32_t address, size_t count) const {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = vdk::mem::Load8(base(), address + static_cast<uint32_t>(i));
  }
  return bytes;
}

uint8_t GuestTest::ReadU8(uint32_t address) const {
  return vdk::mem::Load8(base(), address);
}
uint16_t GuestTest::ReadU16(uint32_t address) const {
  return vdk::mem::Load16(base(), address);
}
uint32_t GuestTest::ReadU32(uint32_t address) const {
  return vdk::mem::Load32(base(), address);
}
uint64_t GuestTest::ReadU64(uint32_t address) const {
  return vdk::mem::Load64(base(), address);
}
float GuestTest::ReadFloat(uint32_t address) const {
  return vdk::mem::Load<float>(base(), address);
}
double GuestTest::ReadDouble(uint32_t address) const {
  return vdk::mem::Load<double>(base(), address);
}

// Reaching max_length without a zero is no error: "abcdef" read with max_length 3 gives "abc".
std::string GuestTest::ReadString(uint32_t address, size_t max_length) const {
  std::string text;
  for (size_t i = 0; i < max_length; ++i) {
    const auto c = static_cast<char>(vdk::mem::Load8(base(), address + static_cast<uint32_t>(i)));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

void GuestTest::RegisterRaw(uint32_t address, vdk::GuestFunction fn) {
  RegisterEntry(address, fn, {});
}

void GuestTest::RegisterEntry(uint32_t address, vdk::GuestFunction fn,
                              vdk::runtime::TypedFunction typed) {
  // Entries must be 4-byte aligned: an address ending in 0x2 is refused because its low two bits
  // are not zero. Nothing is written to the table then.
  ASSERT_TRUE(vdk::runtime::FunctionTableServes(address) && (address & 3) == 0)
      << "the function table does not serve " << std::hex << address;
  vdk::runtime::WriteFunctionTable(base(), address, fn, typed);
}

void GuestTest::RegisterRawDouble(uint32_t address, RawHandler handler) {
  ASSERT_LT(doubles_used_, kMaxDoubles) << "too many test doubles in one test";
  // Slots run from 0 to 255 and are not reused within a test, so registering a second double at
  // the same address takes another slot.
  const size_t slot = doubles_used_++;
  g_doubles[slot] = std::move(handler);
  RegisterRaw(address, kTrampolines[slot]);
}

void GuestTest::InstallRegisteredFunctions() {
  vdk::guest::Registry::Global().Install(base());
}

vdk::guest::BindReport GuestTest::BindRegisteredSlots() {
  return vdk::guest::BindImageSlots(base());
}

void GuestTest::CallRaw(uint32_t address) {
  vdk::ppc::CallIndirect(ctx(), base(), address, vdk::guest::kHostReturnAddress);
}

void GuestTest::StartCheckingHeaps(uint32_t heap_size_mb, uint32_t physical_size_mb) {
  vdk::heap::ProcessHeapOptions heaps;
  heaps.heap_size_mb = heap_size_mb;
  heaps.physical_size_mb = physical_size_mb;
  heaps.checking = true;
  // The heaps live on memory_, which TearDown frees without shutting them down, so a test that
  // starts them has to call StopCheckingHeaps before it ends.
  ASSERT_TRUE(vdk::heap::InitProcessHeaps(*memory_, heaps));
}

void GuestTest::StopCheckingHeaps(bool expect_no_reports) {
  vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  if (heap == nullptr) return;
  // EXPECT, unlike ASSERT, lets the function go on after a failure, so the shutdown below still
  // runs.
  EXPECT_TRUE(heap->Check().empty()) << "a heap block was overrun";
  if (expect_no_reports) {
    EXPECT_TRUE(heap->TakeReports().empty());
  }
  vdk::heap::ShutdownProcessHeaps();
}
