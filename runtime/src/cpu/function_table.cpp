#include <mutex>
#include <vector>

#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/logging.h>

#include "cpu_log.h"

namespace vdk::runtime {

namespace {

// A broken mapping table could refuse every entry; past this many lines only the count is logged.
constexpr int kMaxRefusalLines = 16;

const char* RefusalReason(const PPCFuncMapping& entry) {
  if (entry.guest > UINT32_MAX || !FunctionTableServes(static_cast<uint32_t>(entry.guest))) {
    return "outside the range the function table serves";
  }
  if ((entry.guest & 3) != 0) return "not on a 4-byte boundary";
  if (entry.host == nullptr) return "without a host function";
  return nullptr;
}

// The slots whose typed function was set since the table was last cleared.
std::mutex g_typed_mutex;
std::vector<uint32_t> g_typed_written;

}  // namespace

namespace detail {
// Zero-filled static storage either way; clang cannot prove it constant within its evaluation
// step limit for an array this large.
#if defined(__clang__)
TypedSlot g_typed_table[kFunctionTableSlots]{};
#else
constinit TypedSlot g_typed_table[kFunctionTableSlots]{};
#endif
}  // namespace detail

void WriteFunctionTable(uint8_t* base, uint32_t target, GuestFunction fn, TypedFunction typed) {
  detail::TypedSlot& slot = detail::g_typed_table[FunctionTableSlot(target)];
  if (typed.fn == nullptr || typed.tag == nullptr) {
    // The typed function goes before the entry changes, so that no call meets the new entry with
    // the old typed function. A slot without one is not touched (its page stays unbacked).
    if (slot.tag.load(std::memory_order_relaxed) != nullptr) {
      slot.tag.store(nullptr, std::memory_order_release);
      slot.fn.store(nullptr, std::memory_order_relaxed);
    }
    std::memcpy(FunctionTableEntry(base, target), &fn, sizeof fn);
    return;
  }
  slot.tag.store(nullptr, std::memory_order_release);
  std::memcpy(FunctionTableEntry(base, target), &fn, sizeof fn);
  slot.fn.store(typed.fn, std::memory_order_relaxed);
  slot.tag.store(typed.tag, std::memory_order_release);
  std::lock_guard lock(g_typed_mutex);
  g_typed_written.push_back(FunctionTableSlot(target));
}

TypedFunction ReadTypedTable(uint32_t target) {
  const detail::TypedSlot& slot = detail::g_typed_table[FunctionTableSlot(target)];
  return {slot.fn.load(std::memory_order_relaxed), slot.tag.load(std::memory_order_acquire)};
}

void ClearTypedTable() {
  std::lock_guard lock(g_typed_mutex);
  for (const uint32_t index : g_typed_written) {
    detail::g_typed_table[index].tag.store(nullptr, std::memory_order_release);
    detail::g_typed_table[index].fn.store(nullptr, std::memory_order_relaxed);
  }
  g_typed_written.clear();
}

bool FillFunctionTable(uint8_t* base, const PPCImageInfo& info) {
  const LogCategoryId log = CpuLog();
  memory::GuestMemory* memory = memory::GuestMemory::Active();
  if (memory == nullptr || memory->base() != base) {
    VDK_LOG_ERROR(log, "Function table: no guest memory at the given base");
    return false;
  }
  if (info.code_base != image::kCodeBase ||
      info.image_base + info.image_size != image::kFunctionTableBase) {
    VDK_LOG_ERROR(log,
                  "Function table: image description (code base {:08X}, image {:08X} + {:08X}) "
                  "does not match the table's layout",
                  info.code_base, info.image_base, info.image_size);
    return false;
  }
  if (info.func_mappings == nullptr) {
    VDK_LOG_ERROR(log, "Function table: image description has no mapping table");
    return false;
  }
  if (!memory->Commit(image::kFunctionTableBase, image::kFunctionTableSize)) {
    VDK_LOG_ERROR(log, "Function table: cannot commit {:08X} bytes at {:08X}",
                  image::kFunctionTableSize, image::kFunctionTableBase);
    return false;
  }

  int refused = 0;
  for (const PPCFuncMapping* entry = info.func_mappings;
       entry->guest != 0 || entry->host != nullptr; ++entry) {
    if (const char* reason = RefusalReason(*entry)) {
      if (refused++ < kMaxRefusalLines) {
        VDK_LOG_ERROR(log, "Function table: refused mapping entry for {:08X}: {}", entry->guest,
                      reason);
      }
      continue;
    }
    WriteFunctionTable(base, static_cast<uint32_t>(entry->guest), entry->host);
  }
  if (refused > 0) {
    VDK_LOG_ERROR(log, "Function table: {} mapping entries refused", refused);
    return false;
  }
  return true;
}

}  // namespace vdk::runtime
