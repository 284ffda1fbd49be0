// The world of the script variable targets: the checked guest world, the engine's heap manager
// and the script variables' pool, a scratch region for names, texts and script values, and the
// list's checks (links, tail, count, every node, name and block inside the pool).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "fuzz_checked_world.h"
#include "script/errors/errors_api.h"

namespace tavo::fuzz {

inline constexpr uint32_t kVariableScratch = 0x38000000;
inline constexpr uint32_t kVariableScratchBytes = 0x10000;

inline void IgnoreRaisedError(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                              uint32_t) {}
inline uint32_t NoText(uint32_t) {
  return 0;
}

class VariableWorld : public CheckedGuestWorld {
 protected:
  VariableWorld() {
    FuzzCheck(guest_.memory().Commit(kVariableScratch, kVariableScratchBytes), "the scratch region");
    namespace errors = script::errors;
    namespace memory = engine::memory;
    Bind<&IgnoreRaisedError>(guest_.base(), errors::kRaiseError.kAddress);
    *memory::kHeapModule = errors::kInitErrorRecords();
    *memory::kEngineModule = errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    frontend::menus::kInitScriptVariables();
  }

  // A fresh pool and an empty list.
  void Reset() {
    frontend::menus::kReleaseScriptVariablePool();
    frontend::menus::kInitScriptVariables();
  }

  // The text at one of eight name slots of the scratch region (cut at 255 characters).
  uint32_t Name(std::string_view text, uint32_t slot = 0) {
    const uint32_t at = kVariableScratch + 0x100 * (slot % 8);
    vdk::guest::WriteString(at, text, 0x100);
    return at;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (uint32_t node = frontend::menus::kScriptVariables->head; node != 0 && names.size() < 10000;
         node = vdk::guest::At<frontend::menus::ScriptVariable>(node).next)
      names.push_back(vdk::guest::ReadString(vdk::guest::At<frontend::menus::ScriptVariable>(node).name, 300));
    return names;
  }

  // The list's links, tail and count agree, and every node and name lies in the pool.
  void CheckList() const {
    namespace menus = frontend::menus;
    const vdk::GuestPtr<engine::memory::PoolRecord> pool =
        engine::memory::HeapRecords(menus::kScriptVariableGlobals->heap_id);
    FuzzCheck(pool && pool->start != engine::memory::kUnusedPool, "the variables' pool");
    const uint32_t start = pool->start, last = pool->last;
    auto in_pool = [&](uint32_t a) { return a >= start && a <= last; };
    uint32_t node = menus::kScriptVariables->head, previous = 0, walked = 0;
    while (node != 0) {
      FuzzCheck(walked < menus::kVariablePoolBytes / sizeof(menus::ScriptVariable), "the list ends");
      FuzzCheck(in_pool(node), "a node in the pool");
      const menus::ScriptVariable& v = vdk::guest::At<menus::ScriptVariable>(node);
      FuzzCheck(v.prev == previous && v.list == menus::kScriptVariables.address(), "a node's links");
      FuzzCheck(in_pool(v.name), "a name in the pool");
      previous = node;
      node = v.next;
      ++walked;
    }
    FuzzCheck(menus::kScriptVariables->tail == previous && menus::kScriptVariables->count == walked,
              "the list's tail and count");
  }

  void AfterStep() { checks_.AfterRun(*vdk::heap::ProcessHeap()); }
};

}  // namespace tavo::fuzz
