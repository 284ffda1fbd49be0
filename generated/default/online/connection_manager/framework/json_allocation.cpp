// The protocol data layer's allocation pair, installed as cJSON's hooks.
#include "online/connection_manager/framework/json_allocation.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <cjson/cJSON.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::connection_manager {
namespace {

std::atomic<uint32_t> g_blocks_in_use{0};
std::mutex g_pair_mutex;
ProtocolAllocatorPair g_installed{nullptr, nullptr};

void* ProtocolAllocate(size_t size) {
  void* block = std::malloc(size);
  if (block != nullptr) g_blocks_in_use.fetch_add(1);
  return block;
}

void ProtocolRelease(void* block) {
  if (block == nullptr) return;
  g_blocks_in_use.fetch_sub(1);
  std::free(block);
}

constexpr ProtocolAllocatorPair kFrameworkPair{&ProtocolAllocate, &ProtocolRelease};

// A reset gives cJSON its own functions back; blocks made before stay countable and releasable,
// since the root's pair frees with the C runtime too.
void ResetPair() {
  InstallProtocolAllocator(nullptr);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetPair);

}  // namespace

void InstallProtocolAllocator(const ProtocolAllocatorPair* pair) {
  const std::lock_guard lock(g_pair_mutex);
  g_installed = pair != nullptr ? *pair : ProtocolAllocatorPair{nullptr, nullptr};
  cJSON_Hooks hooks{g_installed.allocate, g_installed.release};
  // cJSON takes a null entry as its default (malloc / free).
  cJSON_InitHooks(&hooks);
}

ProtocolAllocatorPair InstalledProtocolAllocator() {
  const std::lock_guard lock(g_pair_mutex);
  return g_installed;
}

const ProtocolAllocatorPair& FrameworkProtocolAllocator() {
  return kFrameworkPair;
}

uint32_t ProtocolBlocksInUse() {
  return g_blocks_in_use.load();
}

}  // namespace tavo::online::connection_manager
