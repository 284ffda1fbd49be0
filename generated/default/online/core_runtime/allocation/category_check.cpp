// The allocation-category check: a host map of live blocks to their categories, kept only while
// the process heap is in checking mode.
#include "online/core_runtime/allocation/category_check.h"

#include <mutex>
#include <unordered_map>

#include <vdkruntime/heap/process_heap.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

struct CheckState {
  std::mutex mutex;
  std::unordered_map<uint32_t, uint32_t> categories;  // handed-out address -> category
  std::vector<CategoryMismatch> mismatches;
};

CheckState& State() {
  static CheckState state;
  return state;
}

void ResetCategoryCheck() {
  CheckState& state = State();
  const std::lock_guard lock(state.mutex);
  state.categories.clear();
  state.mismatches.clear();
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetCategoryCheck);

// The heap's own report: an invalid free of the handed-out address, which is never a live block
// start of the heap (its blocks are 16-aligned, handed-out addresses follow a 4-byte header).
// The heap changes nothing for such an address.
void ReportToHeap(uint32_t pointer) {
  vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  if (heap != nullptr && !heap->IsLive(pointer)) heap->Free(pointer);
}

}  // namespace

const char* AllocationCategoryName(uint32_t category) {
  switch (category) {
    case 1:
      return "raw and sized blocks";
    case 2:
      return "pool chunks";
    case 3:
      return "objects";
    case 4:
      return "object arrays";
    case 7:
      return "container storage";
    case 8:
      return "critical sections";
    case 9:
      return "strings and counted blocks";
    case 10:
      return "library memory and per-instance arrays";
    default:
      return "no framework category";
  }
}

void category_check_detail::NoteCategory(uint32_t pointer, uint32_t category) {
  CheckState& state = State();
  const std::lock_guard lock(state.mutex);
  state.categories[pointer] = category;
}

bool category_check_detail::CheckCategory(uint32_t pointer, uint32_t block, uint32_t category) {
  CategoryMismatch mismatch{};
  {
    CheckState& state = State();
    const std::lock_guard lock(state.mutex);
    const auto found = state.categories.find(pointer);
    if (found == state.categories.end()) return true;
    if (found->second == category) {
      state.categories.erase(found);
      return true;
    }
    mismatch = {pointer, block, found->second, category};
    state.mismatches.push_back(mismatch);
  }
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "release of framework block {:#010x} (block {:#010x}) refused: allocated with "
                "category {} ({}), released with category {} ({})",
                mismatch.pointer, mismatch.block, mismatch.allocated,
                AllocationCategoryName(mismatch.allocated), mismatch.released,
                AllocationCategoryName(mismatch.released));
  ReportToHeap(pointer);
  return false;
}

std::optional<uint32_t> NotedAllocationCategory(uint32_t pointer) {
  CheckState& state = State();
  const std::lock_guard lock(state.mutex);
  const auto found = state.categories.find(pointer);
  if (found == state.categories.end()) return std::nullopt;
  return found->second;
}

std::vector<CategoryMismatch> TakeCategoryMismatches() {
  CheckState& state = State();
  const std::lock_guard lock(state.mutex);
  std::vector<CategoryMismatch> taken;
  taken.swap(state.mismatches);
  return taken;
}

}  // namespace tavo::online::core_runtime
