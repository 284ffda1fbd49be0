// The guest address space: one host reservation of 4 GB + 4 KB in which only committed regions are
// accessible, followed by a guard of 4 GB that is never accessible; every other access faults. The
// page between the two views (host 0xE0000000) is never committed either, so a reference that
// runs past 0xFFFFFFFF or from below 0xE0000000 into the physical view faults inside the
// reservation, where the fault handler makes it a guest access violation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <vdk/ppc/memory.h>

namespace vdk::memory {

class GuestMemory {
 public:
  // Reserves the whole space without committing any of it. Returns null when the host refuses the
  // reservation. At most one guest memory exists at a time; it becomes the active one.
  static std::unique_ptr<GuestMemory> Create();
  ~GuestMemory();
  GuestMemory(const GuestMemory&) = delete;
  GuestMemory& operator=(const GuestMemory&) = delete;

  // The memory of the running process, or null before one is created.
  static GuestMemory* Active() { return active_; }

  uint8_t* base() const { return base_; }

  // Makes the guest range [address, address + size) readable and writable (zero-filled when first
  // committed). Each guest address maps by the physical-view rule, so a range that crosses
  // 0xE0000000 commits two host pieces and never the unaddressable page between them. Whole host
  // pages are committed. Fails on an empty range or one that leaves the 32-bit space.
  bool Commit(uint32_t address, uint32_t size);
  // Returns the range to the faulting state and drops its contents.
  bool Decommit(uint32_t address, uint32_t size);

  // True when the host pointer lies inside the reservation (the guard included).
  bool ContainsHost(const void* host) const {
    auto p = static_cast<const uint8_t*>(host);
    return p >= base_ && p < base_ + mem::kReservationBytes;
  }
  // True when every byte of the guest range [address, address + size) is committed, by the
  // physical-view rule; false when any is not or the range leaves the 32-bit space. Answered from
  // the memory's own record of its commits, without a system call: a page is recorded only after
  // the host made it accessible and unrecorded before the host drops it. A range below the
  // physical view inside one host page, the common case of record reads, is answered inline.
  bool IsCommitted(uint32_t address, uint64_t size) const {
    const uint64_t end = uint64_t{address} + size;
    if (size != 0 && end <= mem::kPhysicalViewStart) {
      const uint64_t page = address >> page_shift_;
      if (page == (end - 1) >> page_shift_)
        return (committed_[page / 64].load(std::memory_order_acquire) >> (page % 64) & 1) != 0;
    }
    return IsRangeCommitted(address, size);
  }

  // Guest address of a host pointer inside the reservation (the physical view folds back; the
  // guard wraps to the bottom of the space, where the console's access went).
  uint32_t GuestAddressOf(const void* host) const {
    return mem::GuestAddressAtOffset(
        static_cast<uint64_t>(static_cast<const uint8_t*>(host) - base_));
  }

 private:
  explicit GuestMemory(uint8_t* base);
  bool Protect(uint32_t address, uint32_t size, bool accessible);
  bool ProtectHost(uint64_t start, uint64_t end, bool accessible);
  void Record(uint64_t start, uint64_t end, bool committed);
  bool HostCommitted(uint64_t start, uint64_t end) const;
  bool IsRangeCommitted(uint32_t address, uint64_t size) const;

  uint8_t* base_;
  // log2 of the host page size.
  uint32_t page_shift_;
  // One bit per host page of the guest space: set while the page is committed.
  std::unique_ptr<std::atomic<uint64_t>[]> committed_;
  static inline GuestMemory* active_ = nullptr;
};

// Copies size bytes from host memory without faulting; false (dst partly written) when any of them
// is not readable. For diagnostics that read memory they cannot trust; slower than memcpy.
bool TryReadHost(const void* src, void* dst, size_t size);

// The same for a guest range of the memory at base: the physical-view rule applies to each byte
// and the address wraps at 32 bits.
bool TryReadGuest(const uint8_t* base, uint32_t address, void* dst, size_t size);

// True when every byte of the guest range [address, address + size) of the memory at base is
// committed (readable), by the physical-view rule; false when any page is not or the range leaves
// the 32-bit space. Probes one byte a page without faulting; an empty range is committed.
bool IsGuestRangeCommitted(const uint8_t* base, uint32_t address, uint64_t size);

// IsGuestRangeCommitted with the active memory's answer inline.
inline bool IsGuestRangeCommittedFast(const uint8_t* base, uint32_t address, uint64_t size) {
  const GuestMemory* active = GuestMemory::Active();
  if (active != nullptr && active->base() == base) return active->IsCommitted(address, size);
  return IsGuestRangeCommitted(base, address, size);
}

}  // namespace vdk::memory
