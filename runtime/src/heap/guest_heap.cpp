#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_set>

#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/mmio.h>

#include "block_table.h"
#include "free_ranges.h"
#include "heap_lock.h"
#include "heap_log.h"

namespace vdk::heap {

namespace {

using detail::BlockTable;
using detail::FreeRanges;
using detail::HeapLog;
using detail::Range;

// Freed blocks with footprints up to this size wait in exact-size bins for reuse (LIFO), which
// serves the common small and middle-sized allocations (records, texts, growing buffers) without
// touching the range maps.
constexpr uint64_t kBinLimit = 4096;
constexpr size_t kBinCount = kBinLimit / kMinAlignment + 1;
static_assert(BlockTable::kGranule == kMinAlignment);

// Address ranges no heap arena may touch.
constexpr std::array<Range, 4> kReservedRanges{{
    {0, kArenaGranularity},  // address 0 and its neighbourhood: a block is never 0
    {image::kImageBase, uint64_t{image::kFunctionTableBase} + image::kFunctionTableSize},
    // Guest stacks, then the GPU register block and page up to 0x80000000.
    {runtime::kStackAreaBase, 0x80000000},
    {mem::kPhysicalViewStart, 0x1'0000'0000ull},
}};
static_assert(runtime::kGpuRegisterBlockBase >= runtime::kStackAreaEnd &&
              runtime::kGpuRegisterPageBase < 0x80000000);

uint64_t AlignUp(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

bool IsPowerOfTwo(uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

thread_local int tls_heap_lock_depth = 0;

struct Block {
  uint32_t size;    // as requested
  Range footprint;  // everything the block occupies: the block, its rounding and red zones
};
struct Quarantined {
  uint32_t address;
  Block block;
};

}  // namespace

std::string_view HeapFaultName(HeapFault fault) {
  switch (fault) {
    case HeapFault::kOverrun:
      return "overrun";
    case HeapFault::kUnderrun:
      return "underrun";
    case HeapFault::kUseAfterFree:
      return "use after free";
    case HeapFault::kInvalidFree:
      return "invalid free";
    case HeapFault::kDoubleFree:
      return "double free";
  }
  return "fault";
}

bool HeapLockHeldByThisThread() {
  return tls_heap_lock_depth > 0;
}

class GuestHeap::Impl {
 public:
  Impl(memory::GuestMemory& memory, const HeapOptions& options)
      : memory_(memory),
        base_(memory.base()),
        arena_{options.base, uint64_t{options.base} + options.size},
        committed_end_(options.base),
        checking_(options.checking),
        quarantine_limit_(options.quarantine_bytes),
        name_(options.name),
        table_(options.base, options.size) {
    ranges_.Insert(arena_);
  }

  ~Impl() {
    if (committed_end_ > arena_.begin) {
      memory_.Decommit(static_cast<uint32_t>(arena_.begin),
                       static_cast<uint32_t>(committed_end_ - arena_.begin));
    }
  }

  // False when the block table could not be reserved.
  bool ok() const { return table_.ok(); }

  // Holds the heap's lock and marks the thread as inside the heap.
  class Locked {
   public:
    explicit Locked(const Impl& impl) : lock_(impl.lock_) { ++tls_heap_lock_depth; }
    ~Locked() { --tls_heap_lock_depth; }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    std::lock_guard<detail::HeapLock> lock_;
  };

  uint32_t Allocate(uint32_t size, uint32_t alignment) {
    // The common case: a small block of the least alignment, from its exact-size bin.
    if (alignment <= kMinAlignment && size <= kBinLimit && plain_) [[likely]] {
      if (const uint32_t address = TakeFromBin(Body(size))) {
        Record(address, size);
        return address;
      }
    }
    return AllocateAnywhere(size, alignment);
  }

  // Allocate in general: checks the request, then places the block wherever the policy says.
  [[gnu::noinline]] uint32_t AllocateAnywhere(uint32_t size, uint32_t alignment) {
    if (alignment < kMinAlignment) alignment = kMinAlignment;
    if (!IsPowerOfTwo(alignment)) {
      VDK_LOG_WARN(HeapLog(), "{}: alignment {} of a {}-byte allocation is not a power of two",
                   name_, alignment, size);
      ++failed_allocations_;
      return 0;
    }
    if (InjectedFailure()) {
      VDK_LOG_DEBUG(HeapLog(), "{}: injected failure of a {}-byte allocation", name_, size);
      ++failed_allocations_;
      return 0;
    }
    if (size >= kLargeBlockSize) alignment = std::max(alignment, kLargeAlignment);
    std::optional<detail::Placement> placed;
    if (size < BlockTable::kSizeLimit) placed = Place(Front(), Body(size), alignment);
    if (!placed) {
      VDK_LOG_WARN(HeapLog(), "{}: out of memory for {} bytes (largest free range {} bytes)", name_,
                   size, ranges_.LargestRange());
      ++failed_allocations_;
      return 0;
    }
    Record(placed->address, size);
    if (checking_) {
      std::memset(Host(placed->address), kFreshFill, size);
      FillRedZones(placed->address, {size, placed->footprint});
    }
    return placed->address;
  }

  // A block exactly at address: its whole footprint must be free arena (freed blocks waiting in
  // the bins or held in the quarantine count as free), wholly inside the fixed span or wholly
  // outside it.
  uint32_t AllocateAt(uint32_t address, uint32_t size) {
    const uint32_t alignment = size >= kLargeBlockSize ? kLargeAlignment : kMinAlignment;
    const char* refusal = nullptr;
    const Range footprint{uint64_t{address} - Front(), uint64_t{address} + Body(size)};
    FreeRanges& pool = InSpan(footprint.begin) ? fixed_ : ranges_;
    if (address % alignment != 0) {
      refusal = "misaligned";
    } else if (size >= BlockTable::kSizeLimit || footprint.begin < arena_.begin ||
               footprint.begin > address || footprint.end > arena_.end) {
      refusal = "outside the arena";
    } else if (InSpan(footprint.begin) != InSpan(footprint.end - 1) ||
               (footprint.begin < span_.begin && footprint.end > span_.end)) {
      refusal = "across the fixed span's edge";
    } else if (InjectedFailure()) {
      refusal = "injected failure";
    } else if (EvictQuarantinedIn(footprint),
               !pool.TakeExact(footprint) && !(FlushBins() && pool.TakeExact(footprint))) {
      refusal = "taken";
    } else if (!EnsureCommitted(footprint.end)) {
      pool.Insert(footprint);
      refusal = "not committed";
    }
    if (refusal != nullptr) {
      VDK_LOG_WARN(HeapLog(), "{}: refused {} bytes at {:08X}: {}", name_, size, address, refusal);
      ++failed_allocations_;
      return 0;
    }
    Record(address, size);
    if (checking_) {
      std::memset(Host(address), kFreshFill, size);
      FillRedZones(address, {size, footprint});
    }
    return address;
  }

  // Takes [begin, end) out of the ordinary free ranges into the fixed span's own. In checking mode
  // the span reaches a red zone further on each side (within the arena), so that blocks at its
  // edges keep their zones inside it.
  bool ReserveFixedSpan(uint32_t begin, uint32_t end) {
    const char* refusal = nullptr;
    const uint64_t zone = Front();  // the lower zone; the upper one is as large
    const Range span{std::max(arena_.begin, begin - zone), std::min(arena_.end, end + zone)};
    if (span_.size() != 0) {
      refusal = "a span is set already";
    } else if (begin % kArenaGranularity != 0 || end % kArenaGranularity != 0 || begin >= end) {
      refusal = "not a span on 64 KB boundaries";
    } else if (begin < arena_.begin || end > arena_.end) {
      refusal = "outside the arena";
    } else if (EvictQuarantinedIn(span), FlushBins(), !ranges_.TakeExact(span)) {
      refusal = "in use";
    }
    if (refusal != nullptr) {
      VDK_LOG_ERROR(HeapLog(), "{}: refused the fixed span {:08X}-{:08X}: {}", name_, begin, end,
                    refusal);
      return false;
    }
    fixed_.Insert(span);
    span_ = span;
    VDK_LOG_INFO(HeapLog(), "{}: {:08X}-{:08X} kept for blocks at fixed addresses", name_, begin,
                 end);
    return true;
  }

  // Checking mode: the quarantined blocks that overlap the range go back to the free ranges now
  // (their poison checked as at eviction), so that a block fixed to that address can be placed
  // again after it was freed.
  void EvictQuarantinedIn(Range range) {
    for (auto it = quarantine_.begin(); it != quarantine_.end();) {
      const Range held = it->block.footprint;
      if (held.begin >= range.end || range.begin >= held.end) {
        ++it;
        continue;
      }
      const Quarantined q = *it;
      it = quarantine_.erase(it);
      quarantined_.erase(q.address);
      quarantined_bytes_ -= q.block.footprint.size();
      CheckPoison(q);
      Release(q.block.footprint);
    }
  }

  bool Free(uint32_t address, uint32_t caller) {
    // The common case: a live block outside checking mode, back into its bin.
    uint32_t size;
    if (!checking_ && table_.Find(address, size)) [[likely]] {
      Forget(address, size);
      Release({address, address + Body(size)});
      return true;
    }
    return FreeChecked(address, caller);
  }

  // Free in general: refuses what is no live block; in checking mode checks the block, poisons it
  // and holds it back.
  [[gnu::noinline]] bool FreeChecked(uint32_t address, uint32_t caller) {
    uint32_t size;
    if (!table_.Find(address, size)) {
      ReportBadFree(address, caller);
      return false;
    }
    Forget(address, size);
    const Block block = LiveBlock(address, size);
    if (!checking_) {
      Release(block.footprint);
      return true;
    }
    CheckRedZones(address, block, caller);
    std::memset(Host(block.footprint.begin), kFreedFill, block.footprint.size());
    quarantine_.push_back({address, block});
    quarantined_.insert(address);
    quarantined_bytes_ += block.footprint.size();
    while (quarantined_bytes_ > quarantine_limit_ && !quarantine_.empty())
      EvictOldest();
    return true;
  }

  uint32_t Reallocate(uint32_t address, uint32_t size, uint32_t caller) {
    if (address == 0) return Allocate(size, kMinAlignment);
    uint32_t old_size;
    if (!table_.Find(address, old_size)) {
      ReportBadFree(address, caller);
      return 0;
    }
    if (size == 0) {
      Free(address, caller);
      return 0;
    }
    // Checking mode always moves the block, so that stale pointers to it meet the quarantine.
    if (!checking_ && ResizeInPlace(address, LiveBlock(address, old_size), size)) return address;
    const uint32_t moved = Allocate(size, kMinAlignment);
    if (moved == 0) return 0;
    std::memmove(Host(moved), Host(address), std::min(old_size, size));
    Free(address, caller);
    return moved;
  }

  uint32_t Size(uint32_t address) const {
    uint32_t size;
    return table_.Find(address, size) ? size : 0;
  }

  bool IsLive(uint32_t address) const {
    uint32_t size;
    return table_.Find(address, size);
  }

  void FailNth(uint32_t n) {
    fail_countdown_ = n;
    UpdatePlain();
  }
  void SetFailAll(bool fail) {
    fail_all_ = fail;
    UpdatePlain();
  }

  std::vector<HeapReport> Check() {
    const size_t first_new = reports_.size();
    if (!checking_) return {};
    table_.ForEach(committed_end_, [this](uint32_t address, uint32_t size) {
      CheckRedZones(address, LiveBlock(address, size), 0);
    });
    std::vector<const Quarantined*> held;
    for (const Quarantined& q : quarantine_)
      held.push_back(&q);
    std::sort(held.begin(), held.end(),
              [](const Quarantined* a, const Quarantined* b) { return a->address < b->address; });
    for (const Quarantined* q : held)
      CheckPoison(*q);
    return {reports_.begin() + static_cast<std::ptrdiff_t>(first_new), reports_.end()};
  }

  std::vector<HeapReport> TakeReports() { return std::exchange(reports_, {}); }

  HeapStats Stats() const {
    HeapStats stats;
    stats.live_blocks = live_blocks_;
    stats.live_bytes = live_bytes_;
    stats.peak_live_bytes = peak_live_bytes_;
    stats.committed_bytes = committed_end_ - arena_.begin;
    uint64_t binned = 0;
    for (size_t i = 0; i < bins_.size(); ++i)
      binned += bins_[i].size() * i * kMinAlignment;
    stats.free_bytes = ranges_.FreeBytes() + fixed_.FreeBytes() + binned;
    stats.largest_free = ranges_.LargestRange();
    stats.allocations = allocations_;
    stats.failed_allocations = failed_allocations_;
    return stats;
  }

 private:
  uint8_t* Host(uint64_t address) const { return mem::Host(base_, static_cast<uint32_t>(address)); }

  uint64_t Front() const { return checking_ ? kRedZoneSize : 0; }
  // True for an address of the fixed span (none before ReserveFixedSpan).
  bool InSpan(uint64_t address) const { return address - span_.begin < span_.size(); }
  uint64_t Body(uint32_t size) const {
    const uint64_t rounded = size == 0 ? kMinAlignment : AlignUp(size, kMinAlignment);
    return rounded + (checking_ ? kRedZoneSize : 0);
  }
  // A live block's footprint follows from its address and size: the lower red zone, then the
  // body (the rounded size and the upper red zone).
  Block LiveBlock(uint32_t address, uint32_t size) const {
    return {size, {address - Front(), address + Body(size)}};
  }

  bool InjectedFailure() {
    if (fail_all_) return true;
    if (fail_countdown_ == 0) return false;
    const bool fail = --fail_countdown_ == 0;
    UpdatePlain();
    return fail;
  }
  void UpdatePlain() { plain_ = !checking_ && !fail_all_ && fail_countdown_ == 0; }

  // Finds room for a block: an exact-size bin first, then the free ranges (after the bins have
  // been poured back into them, when the ranges alone have no room); commits what is needed.
  std::optional<detail::Placement> Place(uint64_t front, uint64_t body, uint32_t alignment) {
    const uint64_t footprint = front + body;
    if (alignment == kMinAlignment) {
      if (const uint64_t begin = TakeFromBin(footprint)) {
        return detail::Placement{{begin, begin + footprint}, static_cast<uint32_t>(begin + front)};
      }
    }
    std::optional<detail::Placement> placed = ranges_.Take(front, body, alignment);
    if (!placed && FlushBins()) placed = ranges_.Take(front, body, alignment);
    if (!placed) return std::nullopt;
    if (!EnsureCommitted(placed->footprint.end)) {
      ranges_.Insert(placed->footprint);
      return std::nullopt;
    }
    return placed;
  }

  // The beginning of the last footprint of this size freed into its bin; 0 when there is none
  // (no arena holds address 0).
  uint32_t TakeFromBin(uint64_t footprint) {
    if (footprint > kBinLimit) return 0;
    std::vector<uint32_t>& bin = bins_[footprint / kMinAlignment];
    if (bin.empty()) return 0;
    const uint32_t begin = bin.back();
    bin.pop_back();
    return begin;
  }

  void Record(uint32_t address, uint32_t size) {
    table_.Add(address, size);
    ++live_blocks_;
    live_bytes_ += size;
    peak_live_bytes_ = std::max(peak_live_bytes_, live_bytes_);
    ++allocations_;
  }
  void Forget(uint32_t address, uint32_t size) {
    table_.Remove(address);
    --live_blocks_;
    live_bytes_ -= size;
  }

  bool FlushBins() {
    bool any = false;
    for (size_t i = 0; i < bins_.size(); ++i) {
      for (uint64_t begin : bins_[i]) {
        ranges_.Insert({begin, begin + i * kMinAlignment});
        any = true;
      }
      bins_[i].clear();
    }
    return any;
  }

  // A freed footprint goes back where it came from: the fixed span's ranges, a bin or the
  // ordinary ranges.
  void Release(Range footprint) {
    if (InSpan(footprint.begin)) [[unlikely]] {
      fixed_.Insert(footprint);
    } else if (footprint.size() <= kBinLimit) {
      bins_[footprint.size() / kMinAlignment].push_back(static_cast<uint32_t>(footprint.begin));
    } else {
      ranges_.Insert(footprint);
    }
  }

  bool EnsureCommitted(uint64_t end) {
    if (end <= committed_end_) return true;
    const uint64_t new_end = std::min(AlignUp(end, kArenaGranularity), arena_.end);
    if (!memory_.Commit(static_cast<uint32_t>(committed_end_),
                        static_cast<uint32_t>(new_end - committed_end_))) {
      VDK_LOG_ERROR(HeapLog(), "{}: cannot commit guest memory {:08X}-{:08X}", name_,
                    committed_end_, new_end);
      return false;
    }
    committed_end_ = new_end;
    return true;
  }

  // Shrinks a block where it is (its tail becomes free), or grows it into the free range right
  // after it. False when the block has to move (no room after it, or its address lacks the
  // alignment of the new size).
  bool ResizeInPlace(uint32_t address, const Block& block, uint32_t size) {
    if (size >= kLargeBlockSize && address % kLargeAlignment != 0) return false;
    if (size >= BlockTable::kSizeLimit) return false;
    // A block of the fixed span grows and shrinks within the span's ranges.
    FreeRanges& pool = InSpan(block.footprint.begin) ? fixed_ : ranges_;
    const uint64_t end = address + Body(size);
    if (end <= block.footprint.end) {
      pool.Insert({end, block.footprint.end});
    } else {
      const std::optional<Range> next = pool.StartingAt(block.footprint.end);
      if (!next || next->end < end) return false;
      const Range grown{block.footprint.end, end};
      pool.TakeExact(grown);
      if (!EnsureCommitted(end)) {
        pool.Insert(grown);
        return false;
      }
    }
    table_.SetSize(address, size);
    live_bytes_ = live_bytes_ - block.size + size;
    peak_live_bytes_ = std::max(peak_live_bytes_, live_bytes_);
    return true;
  }

  void ReportBadFree(uint32_t address, uint32_t caller) {
    const bool twice = quarantined_.contains(address);
    Report({twice ? HeapFault::kDoubleFree : HeapFault::kInvalidFree, address, twice ? address : 0,
            0, caller});
  }

  void Report(const HeapReport& report) {
    reports_.push_back(report);
    const std::string by = detail::CallerText(report.caller);
    switch (report.fault) {
      case HeapFault::kInvalidFree:
      case HeapFault::kDoubleFree:
        VDK_LOG_ERROR(HeapLog(), "{}: {} of {:08X} ({})", name_, HeapFaultName(report.fault),
                      report.address, by);
        break;
      default:
        VDK_LOG_ERROR(HeapLog(), "{}: {} at {:08X}, block {:08X} of {} bytes ({})", name_,
                      HeapFaultName(report.fault), report.address, report.block, report.block_size,
                      by);
        break;
    }
  }

  void FillRedZones(uint32_t address, const Block& block) {
    std::memset(Host(block.footprint.begin), kRedZoneFill, address - block.footprint.begin);
    const uint64_t end = uint64_t{address} + block.size;
    std::memset(Host(end), kRedZoneFill, block.footprint.end - end);
  }

  // Reports the damaged byte nearest the block below and above it, then repairs both zones.
  void CheckRedZones(uint32_t address, const Block& block, uint32_t caller) {
    bool damaged = false;
    for (uint64_t at = address; at > block.footprint.begin; --at) {
      if (*Host(at - 1) != kRedZoneFill) {
        Report({HeapFault::kUnderrun, static_cast<uint32_t>(at - 1), address, block.size, caller});
        damaged = true;
        break;
      }
    }
    for (uint64_t at = uint64_t{address} + block.size; at < block.footprint.end; ++at) {
      if (*Host(at) != kRedZoneFill) {
        Report({HeapFault::kOverrun, static_cast<uint32_t>(at), address, block.size, caller});
        damaged = true;
        break;
      }
    }
    if (damaged) FillRedZones(address, block);
  }

  void CheckPoison(const Quarantined& q) {
    const uint8_t* begin = Host(q.block.footprint.begin);
    const uint8_t* end = begin + q.block.footprint.size();
    const uint8_t* bad = std::find_if(begin, end, [](uint8_t byte) { return byte != kFreedFill; });
    if (bad == end) return;
    Report({HeapFault::kUseAfterFree,
            static_cast<uint32_t>(q.block.footprint.begin + static_cast<uint64_t>(bad - begin)),
            q.address, q.block.size, 0});
    std::memset(Host(q.block.footprint.begin), kFreedFill, q.block.footprint.size());
  }

  void EvictOldest() {
    const Quarantined q = quarantine_.front();
    quarantine_.pop_front();
    quarantined_.erase(q.address);
    quarantined_bytes_ -= q.block.footprint.size();
    CheckPoison(q);
    Release(q.block.footprint);
  }

  friend class GuestHeap;

  memory::GuestMemory& memory_;
  uint8_t* const base_;
  const Range arena_;
  uint64_t committed_end_;
  const bool checking_;
  const uint64_t quarantine_limit_;
  const std::string name_;

  mutable detail::HeapLock lock_;
  FreeRanges ranges_;  // the free arena outside the fixed span
  FreeRanges fixed_;   // the free ranges of the fixed span, for AllocateAt only
  Range span_{0, 0};   // the fixed span, empty until ReserveFixedSpan
  BlockTable table_;  // the live blocks by address
  uint32_t live_blocks_ = 0;
  std::deque<Quarantined> quarantine_;
  std::unordered_set<uint32_t> quarantined_;
  uint64_t quarantined_bytes_ = 0;
  std::vector<HeapReport> reports_;

  uint64_t live_bytes_ = 0;
  uint64_t peak_live_bytes_ = 0;
  uint64_t allocations_ = 0;
  uint64_t failed_allocations_ = 0;
  uint32_t fail_countdown_ = 0;
  bool fail_all_ = false;
  bool plain_ = !checking_;  // neither checking nor failure injection: the bins' fast path
  // Footprint beginnings, by footprint size; last, so that the scalars above share cache lines.
  std::array<std::vector<uint32_t>, kBinCount> bins_;
};

std::unique_ptr<GuestHeap> GuestHeap::Create(memory::GuestMemory& memory, HeapOptions options) {
  const Range arena{options.base, uint64_t{options.base} + options.size};
  const bool aligned =
      options.base % kArenaGranularity == 0 && options.size % kArenaGranularity == 0;
  const bool collides = std::any_of(kReservedRanges.begin(), kReservedRanges.end(), [&](Range r) {
    return arena.begin < r.end && r.begin < arena.end;
  });
  if (options.size == 0 || !aligned || collides) {
    VDK_LOG_ERROR(HeapLog(), "{}: refused arena {:08X}-{:09X}: {}", options.name, arena.begin,
                  arena.end,
                  options.size == 0 ? "empty"
                  : !aligned        ? "not on a 64 KB boundary"
                                    : "collides with a reserved range");
    return nullptr;
  }
  std::unique_ptr<GuestHeap> heap(new GuestHeap(memory, options));
  if (!heap->impl_->ok()) {
    VDK_LOG_ERROR(HeapLog(), "{}: no host memory for the block table of {:08X}-{:09X}",
                  options.name, arena.begin, arena.end);
    return nullptr;
  }
  return heap;
}

GuestHeap::GuestHeap(memory::GuestMemory& memory, const HeapOptions& options)
    : base_(options.base),
      size_(options.size),
      checking_(options.checking),
      name_(options.name),
      impl_(std::make_unique<Impl>(memory, options)) {}

GuestHeap::~GuestHeap() = default;

uint32_t GuestHeap::Allocate(uint32_t size, uint32_t alignment) {
  Impl::Locked lock(*impl_);
  return impl_->Allocate(size, alignment);
}

uint32_t GuestHeap::AllocateAt(uint32_t address, uint32_t size) {
  Impl::Locked lock(*impl_);
  return impl_->AllocateAt(address, size);
}

bool GuestHeap::ReserveFixedSpan(uint32_t begin, uint32_t end) {
  Impl::Locked lock(*impl_);
  return impl_->ReserveFixedSpan(begin, end);
}

uint32_t GuestHeap::AllocateZeroed(uint32_t count, uint32_t size, uint32_t alignment) {
  const uint64_t total = uint64_t{count} * size;
  if (total > UINT32_MAX) {
    VDK_LOG_WARN(detail::HeapLog(), "{}: zeroed allocation of {} x {} bytes overflows", name_,
                 count, size);
    return 0;
  }
  Impl::Locked lock(*impl_);
  const uint32_t address = impl_->Allocate(static_cast<uint32_t>(total), alignment);
  if (address != 0) std::memset(impl_->Host(address), 0, total);
  return address;
}

bool GuestHeap::Free(uint32_t address, uint32_t caller) {
  if (address == 0) return true;
  Impl::Locked lock(*impl_);
  return impl_->Free(address, caller);
}

uint32_t GuestHeap::Reallocate(uint32_t address, uint32_t size, uint32_t caller) {
  Impl::Locked lock(*impl_);
  return impl_->Reallocate(address, size, caller);
}

uint32_t GuestHeap::Size(uint32_t address) const {
  Impl::Locked lock(*impl_);
  return impl_->Size(address);
}

bool GuestHeap::IsLive(uint32_t address) const {
  Impl::Locked lock(*impl_);
  return impl_->IsLive(address);
}

void GuestHeap::FailNthAllocation(uint32_t n) {
  Impl::Locked lock(*impl_);
  impl_->FailNth(n);
}

void GuestHeap::SetFailAll(bool fail) {
  Impl::Locked lock(*impl_);
  impl_->SetFailAll(fail);
}

std::vector<HeapReport> GuestHeap::Check() {
  Impl::Locked lock(*impl_);
  return impl_->Check();
}

std::vector<HeapReport> GuestHeap::TakeReports() {
  Impl::Locked lock(*impl_);
  return impl_->TakeReports();
}

HeapStats GuestHeap::Stats() const {
  Impl::Locked lock(*impl_);
  return impl_->Stats();
}

}  // namespace vdk::heap
