#include <algorithm>
#include <bit>
#include <cstring>

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

namespace vdk::memory {

namespace {

constexpr uint64_t kSpaceEnd = 0x1'0000'0000ull;

uint64_t PageSize() {
  static const uint64_t size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Host offset of a guest address (the physical-view rule as an offset from base).
uint64_t HostOffset(uint64_t address) {
  return address + (address >= mem::kPhysicalViewStart ? mem::kPhysicalViewShift : 0u);
}

// log2 of the host page size (a power of two): the page of a host offset without a division.
const uint32_t kPageShift = static_cast<uint32_t>(std::countr_zero(PageSize()));

uint64_t HostPageCount() {
  return (mem::kGuestSpaceBytes + PageSize() - 1) / PageSize();
}

}  // namespace

GuestMemory::GuestMemory(uint8_t* base)
    : base_(base),
      page_shift_(kPageShift),
      committed_(new std::atomic<uint64_t>[(HostPageCount() + 63) / 64]()) {}

void GuestMemory::Record(uint64_t start, uint64_t end, bool committed) {
  // start and end are host page bounds inside the guest space.
  for (uint64_t page = start >> kPageShift; page < end >> kPageShift; ++page) {
    const uint64_t bit = uint64_t{1} << (page % 64);
    if (committed) {
      committed_[page / 64].fetch_or(bit, std::memory_order_release);
    } else {
      committed_[page / 64].fetch_and(~bit, std::memory_order_release);
    }
  }
}

bool GuestMemory::HostCommitted(uint64_t start, uint64_t end) const {
  for (uint64_t page = start >> kPageShift; page <= (end - 1) >> kPageShift; ++page) {
    if ((committed_[page / 64].load(std::memory_order_acquire) >> (page % 64) & 1) == 0) return false;
  }
  return true;
}

bool GuestMemory::IsRangeCommitted(uint32_t address, uint64_t size) const {
  if (size == 0) return true;
  const uint64_t begin = address;
  const uint64_t end = begin + size;
  if (end > kSpaceEnd) return false;
  // The part below the physical view and the part inside it lie at different host offsets.
  const uint64_t split = std::clamp<uint64_t>(mem::kPhysicalViewStart, begin, end);
  if (begin < split && !HostCommitted(HostOffset(begin), HostOffset(split - 1) + 1)) return false;
  return split >= end || HostCommitted(HostOffset(split), HostOffset(end - 1) + 1);
}

std::unique_ptr<GuestMemory> GuestMemory::Create() {
  if (active_ != nullptr) return nullptr;
  void* p = mmap(nullptr, mem::kReservationBytes, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  std::unique_ptr<GuestMemory> memory(new GuestMemory(static_cast<uint8_t*>(p)));
  active_ = memory.get();
  // The function table of new memory is empty, and so is its typed companion on the host.
  runtime::ClearTypedTable();
  return memory;
}

GuestMemory::~GuestMemory() {
  munmap(base_, mem::kReservationBytes);
  if (active_ == this) {
    runtime::ClearTypedTable();
    active_ = nullptr;
  }
}

bool GuestMemory::Protect(uint32_t address, uint32_t size, bool accessible) {
  const uint64_t begin = address;
  const uint64_t end = begin + size;
  if (size == 0 || end > kSpaceEnd) return false;
  // The part below the physical view and the part inside it lie at different host offsets.
  const uint64_t split = std::clamp<uint64_t>(mem::kPhysicalViewStart, begin, end);
  bool ok = true;
  if (begin < split) ok = ProtectHost(HostOffset(begin), HostOffset(split - 1) + 1, accessible);
  if (split < end) {
    ok = ProtectHost(HostOffset(split), HostOffset(end - 1) + 1, accessible) && ok;
  }
  return ok;
}

bool GuestMemory::ProtectHost(uint64_t start, uint64_t end, bool accessible) {
  const uint64_t page = PageSize();
  start &= ~(page - 1);
  end = (end + page - 1) & ~(page - 1);
  if (end > mem::kGuestSpaceBytes) return false;  // the guard stays inaccessible
  uint8_t* host = base_ + start;
  if (accessible) {
    if (mprotect(host, end - start, PROT_READ | PROT_WRITE) != 0) return false;
    Record(start, end, true);
    return true;
  }
  // Unrecorded first, so that no reader trusts a page while it is dropped (a failed drop leaves
  // pages unrecorded that may still be readable: the safe side). Dropping the pages frees them
  // and makes a later commit see zeroes again.
  Record(start, end, false);
  return mmap(host, end - start, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
              -1, 0) != MAP_FAILED;
}

bool GuestMemory::Commit(uint32_t address, uint32_t size) {
  return Protect(address, size, true);
}

bool GuestMemory::Decommit(uint32_t address, uint32_t size) {
  return Protect(address, size, false);
}

bool TryReadHost(const void* src, void* dst, size_t size) {
  // The kernel copies on our behalf and reports an unreadable page as an error instead of a fault.
  auto* out = static_cast<uint8_t*>(dst);
  auto* in = static_cast<const uint8_t*>(src);
  while (size > 0) {
    iovec local{out, size};
    iovec remote{const_cast<uint8_t*>(in), size};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied <= 0) return false;
    out += copied;
    in += copied;
    size -= static_cast<size_t>(copied);
  }
  return true;
}

bool TryReadGuest(const uint8_t* base, uint32_t address, void* dst, size_t size) {
  // The active memory knows what it has committed: its pieces are checked and copied directly.
  const GuestMemory* active = GuestMemory::Active();
  const bool known = active != nullptr && active->base() == base;
  auto* out = static_cast<uint8_t*>(dst);
  uint64_t at = address;
  while (size > 0) {
    // Each piece stays on one side of the physical view's start and of the 32-bit wrap.
    const uint64_t limit = at < mem::kPhysicalViewStart ? mem::kPhysicalViewStart : kSpaceEnd;
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(size, limit - at));
    if (known) {
      if (!active->IsCommitted(static_cast<uint32_t>(at), piece)) return false;
      std::memcpy(out, base + HostOffset(at), piece);
    } else if (!TryReadHost(base + HostOffset(at), out, piece)) {
      return false;
    }
    out += piece;
    size -= piece;
    at = (at + piece) % kSpaceEnd;
  }
  return true;
}

bool IsGuestRangeCommitted(const uint8_t* base, uint32_t address, uint64_t size) {
  const GuestMemory* active = GuestMemory::Active();
  if (active != nullptr && active->base() == base) return active->IsCommitted(address, size);
  if (size == 0) return true;
  const uint64_t end = uint64_t{address} + size;
  if (end > kSpaceEnd) return false;
  // Commits cover whole host pages, and guest pages of 4 KB never straddle one (the physical
  // view's shift is a page), so one byte of each guest page touched answers for all of it.
  constexpr uint64_t kProbeStep = 0x1000;
  constexpr size_t kBatch = 256;
  uint8_t scratch[kBatch];
  iovec remote[kBatch];
  uint64_t at = address;
  while (at < end) {
    size_t n = 0;
    for (; n < kBatch && at < end; ++n) {
      remote[n] = {const_cast<uint8_t*>(base) + HostOffset(at), 1};
      at = (at & ~(kProbeStep - 1)) + kProbeStep;
    }
    iovec local{scratch, n};
    // The transfer stops at the first unreadable piece.
    if (process_vm_readv(getpid(), &local, 1, remote, n, 0) != static_cast<ssize_t>(n))
      return false;
  }
  return true;
}

}  // namespace vdk::memory
