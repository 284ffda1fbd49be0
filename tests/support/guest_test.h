// GuestTest: the shared fixture for tests of guest code. Each test gets fresh guest memory with
// the image region (0x82000000, 0xCE0000) and the function table committed, and a guest thread
// (context and stack) bound to the test's thread, so typed guest functions, Call and Entry
// constants work as in the game. Helpers plant and read console-image data and register raw or
// typed functions (and test doubles) in the function table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>

class GuestTest : public ::testing::Test {
 public:
  // A test double on the register convention; may capture state.
  using RawHandler = std::function<void(vdk::PPCContext& ctx, uint8_t* base)>;
  // Most doubles (RegisterRawDouble and RegisterDouble) one test can register.
  static constexpr size_t kMaxDoubles = 256;

 protected:
  void SetUp() override;
  void TearDown() override;

  uint8_t* base() const { return memory_->base(); }
  vdk::memory::GuestMemory& memory() const { return *memory_; }
  vdk::runtime::GuestThread& thread() const { return *thread_; }
  vdk::PPCContext& ctx() const { return thread_->context(); }

  // Commits a further region of guest memory (fails the test when refused).
  void Commit(uint32_t address, uint32_t size);

  // Console-image data and other guest memory, in guest byte order.
  void PlantBytes(uint32_t address, std::span<const uint8_t> bytes);
  void PlantU8(uint32_t address, uint8_t value);
  void PlantU16(uint32_t address, uint16_t value);
  void PlantU32(uint32_t address, uint32_t value);
  void PlantU64(uint32_t address, uint64_t value);
  void PlantFloat(uint32_t address, float value);
  void PlantDouble(uint32_t address, double value);
  // The text and its terminating zero.
  void PlantString(uint32_t address, std::string_view text);

  std::vector<uint8_t> ReadBytes(uint32_t address, size_t count) const;
  uint8_t ReadU8(uint32_t address) const;
  uint16_t ReadU16(uint32_t address) const;
  uint32_t ReadU32(uint32_t address) const;
  uint64_t ReadU64(uint32_t address) const;
  float ReadFloat(uint32_t address) const;
  double ReadDouble(uint32_t address) const;
  // Up to the terminating zero, at most max_length characters.
  std::string ReadString(uint32_t address, size_t max_length = 4096) const;

  // Function-table entries (the address must be one the table serves). A typed function goes in
  // with its typed face, as the registry installs it; every other entry, a double included, leaves
  // the slot without one, so that calls of every kind reach it through the registers.
  void RegisterRaw(uint32_t address, vdk::GuestFunction fn);
  template <auto Fn>
  void RegisterTyped(uint32_t address) {
    RegisterEntry(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
  }
  void RegisterRawDouble(uint32_t address, RawHandler handler);
  // A typed double with the given signature, e.g. RegisterDouble<uint32_t(uint32_t)>(a, lambda).
  template <typename Signature, typename F>
  void RegisterDouble(uint32_t address, F&& fn) {
    RegisterRawDouble(address, [f = std::function<Signature>(std::forward<F>(fn))](
                                   vdk::PPCContext& c, uint8_t* b) {
      vdk::guest::InvokeWithContext<Signature>(f, c, b);
    });
  }
  // A typed double at an entry's address, with the entry's signature.
  template <uint32_t Address, typename Signature, typename F>
  void RegisterDouble(vdk::guest::Entry<Address, Signature>, F&& fn) {
    RegisterDouble<Signature>(Address, std::forward<F>(fn));
  }

  // Writes every address registration of the global registry into the function table, with its
  // typed function, as the runtime and the shell do; then binds the registered image-table slots (plant the
  // tables first) and returns what binding reported.
  void InstallRegisteredFunctions();
  vdk::guest::BindReport BindRegisteredSlots();

  // Calls the function at the address on the registers of ctx() as the test set them, with LR
  // set to kHostReturnAddress.
  void CallRaw(uint32_t address);

  // The process heaps on this test's guest memory, in checking mode (every block guarded), for
  // code that allocates through the C runtime or the console allocators.
  void StartCheckingHeaps(uint32_t heap_size_mb, uint32_t physical_size_mb = 1);
  // Expects that no block was overrun and, when asked, that the heaps reported nothing; then
  // shuts them down (nothing when they were not started).
  void StopCheckingHeaps(bool expect_no_reports = true);

 private:
  void RegisterEntry(uint32_t address, vdk::GuestFunction fn, vdk::runtime::TypedFunction typed);

  std::unique_ptr<vdk::memory::GuestMemory> memory_;
  std::unique_ptr<vdk::runtime::GuestThread> thread_;
  size_t doubles_used_ = 0;
};
