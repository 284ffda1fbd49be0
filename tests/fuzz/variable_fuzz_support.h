// The world of the script variable targets: the checked guest world, the engine's heap manager
// and the script variables' pool, a scratch region for names, texts and script values, and the
// list's checks (links, tail, count, every node, name and block inside the pool). The pool is one
// block of the checking heap, so its red zones guard only the pool's ends: the nodes, names and
// storage inside it are guarded by the pool's own walk of its chunks, made with the list's checks,
// and by its reports of a damaged free list, which end the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "fuzz_checked_world.h"
#include "script/errors/errors_api.h"

namespace tavo::fuzz {

inline constexpr uint32_t kVariableScratch = 0x38000000;
inline constexpr uint32_t kVariableScratchBytes = 0x10000;

// Script errors are the game's answer to bad calls; of the heap's errors only those of a damaged
// pool are faults (running out of room is an answer too).
inline void CheckRaisedError(uint16_t, uint8_t module, uint32_t, uint16_t code, uint32_t, uint32_t,
                             uint32_t, uint32_t) {
  namespace memory = engine::memory;
  if (module != *memory::kHeapModule) return;
  FuzzCheck(code != memory::kChunkOutsidePool && code != memory::kGuardOverwritten &&
                code != memory::kMisalignedPool && code != memory::kMisalignedGeneralBlock,
            "the pool reports no damage");
}
// The pool's walk reports what it finds as debug text.
inline uint32_t& DebugTexts() {
  static uint32_t count = 0;
  return count;
}
inline void CountDebugText(uint32_t) {
  ++DebugTexts();
}
inline uint32_t NoText(uint32_t) {
  return 0;
}

class VariableWorld : public CheckedGuestWorld {
 protected:
  VariableWorld() {
    FuzzCheck(guest_.memory().Commit(kVariableScratch, kVariableScratchBytes), "the scratch region");
    namespace errors = script::errors;
    namespace memory = engine::memory;
    Bind<&CheckRaisedError>(guest_.base(), errors::kRaiseError.kAddress);
    Bind<&CountDebugText>(guest_.base(), errors::kDebugOutputString.kAddress);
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

  // The list's links, tail and count agree, every node and name lies in the pool, and the pool's
  // chunks walk from its start to its end in step with its free list.
  void CheckList() const {
    namespace menus = frontend::menus;
    const uint8_t heap = menus::kScriptVariableGlobals->heap_id;
    const vdk::GuestPtr<engine::memory::PoolRecord> pool = engine::memory::HeapRecords(heap);
    FuzzCheck(pool && pool->start != engine::memory::kUnusedPool, "the variables' pool");
    const uint32_t reports = DebugTexts();
    engine::memory::CheckPools(pool, engine::memory::HeapPoolCount(heap));
    FuzzCheck(DebugTexts() == reports, "the pool's chunks are whole");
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
