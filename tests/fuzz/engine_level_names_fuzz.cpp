// Level names as a level list, a save or a launch string may give them: any bytes, any length,
// any number of `$` parts, through the current, next and start level name setters, the next-name
// test and its clearing, with any entry word before. Each name is a checking-heap block of exactly
// its bytes and terminator. After every step each byte of the engine state block and of the
// bare-name mirror (with 64 bytes on both sides) is unchanged unless the step owns its field, the
// written field holds a terminator inside its 30 bytes, and the current name and the mirror agree.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace game = tavo::engine::game;

// Names run to 71 characters, 72 bytes with the terminator. A full copy into a 30-byte field would
// pass its end by 42 bytes, which the margin still covers even for the mirror, where nothing else
// follows the field in the snapshot.
constexpr uint32_t kMargin = 64;
constexpr uint32_t kBlockStart = game::kEngineStateAddress - kMargin;
constexpr uint32_t kBlockBytes = sizeof(game::EngineStateBlock) + 2 * kMargin;
constexpr uint32_t kMirrorStart = game::kLevelNameMirror - kMargin;
constexpr uint32_t kMirrorBytes = game::kLevelNameFieldBytes + 2 * kMargin;

struct Range {
  uint32_t start, size;
  // The unsigned subtraction tests both ends at once, because an address below start wraps to a
  // huge value. With start 0x100 and size 30, 0x11D gives 29 and is held, 0x11E gives 30 and is
  // not, and 0xFF gives 0xFFFFFFFF and is not.
  bool Holds(uint32_t address) const { return address - start < size; }
};

std::vector<uint8_t> Snapshot(uint32_t start, uint32_t size) {
  std::vector<uint8_t> bytes(size);
  std::memcpy(bytes.data(), vdk::guest::HostOf(start), size);
  return bytes;
}

// Every byte outside the step's fields is as before.
void CheckKept(uint32_t start, const std::vector<uint8_t>& before,
               std::initializer_list<Range> written) {
  // Index i of the snapshot is guest address start + i, so start must be the address the snapshot
  // was taken from. An empty list of ranges allows no change at all.
  const uint8_t* now = vdk::guest::HostOf(start);
  for (uint32_t i = 0; i < before.size(); ++i) {
    if (now[i] == before[i]) continue;
    bool owned = false;
    for (const Range& r : written)
      owned = owned || r.Holds(start + i);
    FuzzCheck(owned, "a neighbouring field of the engine state block is unchanged");
  }
}

bool Terminated(uint32_t field) {
  const uint8_t* text = vdk::guest::HostOf(field);
  return std::memchr(text, 0, game::kLevelNameFieldBytes) != nullptr;
}

class LevelNamesWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  LevelNamesWorld() {
    // The setter is looked up among the registered functions, and an entry without a host function
    // ends the list. If it is not found, the flag stays false and op 4 only allocates and frees
    // its name.
    for (const vdk::PPCFuncMapping& m : vdk::guest::Registry::Global().BuildMappings()) {
      if (m.host == nullptr) break;
      if (m.guest == game::kSetStartLevelName.kAddress) start_setter_ = true;
    }
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t current = game::kCurrentLevelNameField.address();
    const uint32_t next = game::kNextLevelNameField.address();
    const uint32_t start = game::kStartLevelNameField.address();
    const uint32_t entry = game::kEntryWordField.address();
    const Range current_field{current, game::kLevelNameFieldBytes};
    const Range next_field{next, game::kLevelNameFieldBytes};
    const Range start_field{start, game::kLevelNameFieldBytes};
    const Range entry_field{entry, 4};
    const Range mirror_field{game::kLevelNameMirror, game::kLevelNameFieldBytes};
    size_t at = 0;
    // Past the end of the input this gives 0, so a step begun on the last byte still runs to its
    // end.
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int step = 0; step < 64 && at < size; ++step) {
      const uint8_t op = byte() % 6;
      // Taken afresh in each step, so a change is charged to the step that made it.
      const auto block = Snapshot(kBlockStart, kBlockBytes);
      const auto mirror = Snapshot(kMirrorStart, kMirrorBytes);
      if (op == 5) {
        // Four bytes, highest first: 00 01 00 05 become 0x00010005. The word stays for later
        // steps, so a set of the current name can meet a nonzero entry word.
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
          word = (word << 8) | byte();
        *game::kEntryWordField = word;
        continue;
      }
      if (op == 2) {
        const uint32_t has = game::kHasNextLevelName();
        FuzzCheck(has == (vdk::guest::At<vdk::be_u8>(next) != 0 ? 1u : 0u), "next-name test");
        CheckKept(kBlockStart, block, {});
        CheckKept(kMirrorStart, mirror, {});
        continue;
      }
      if (op == 3) {
        game::kClearNextLevelName();
        FuzzCheck(game::kHasNextLevelName() == 0, "cleared next name");
        CheckKept(kBlockStart, block, {next_field});
        CheckKept(kMirrorStart, mirror, {});
        continue;
      }
      // 0 to 71 characters, on both sides of the 29 that fit a field with their terminator.
      const uint32_t length = byte() % 72;
      const uint32_t name = heap.Allocate(length + 1);
      FuzzCheck(name != 0, "the name block");
      for (uint32_t i = 0; i < length; ++i)
        vdk::guest::At<vdk::be_u8>(name + i) = byte();
      vdk::guest::At<vdk::be_u8>(name + length) = 0;
      // The search covers all length bytes, even those after a zero among them. A `$` there merely
      // skips the entry word check below, which relies only on there being no `$` anywhere.
      const bool has_separator = std::memchr(vdk::guest::HostOf(name), '$', length) != nullptr;
      if (op == 0) {
        game::kSetCurrentLevelName(name);
        // The entry word counts as owned here because setting the current name also writes it.
        CheckKept(kBlockStart, block, {current_field, entry_field});
        CheckKept(kMirrorStart, mirror, {mirror_field});
        FuzzCheck(Terminated(current) && Terminated(game::kLevelNameMirror), "terminated");
        const std::string bare = vdk::guest::ReadString(current, game::kLevelNameFieldBytes);
        FuzzCheck(bare.find('$') == std::string::npos, "the bare current name");
        FuzzCheck(
            bare == vdk::guest::ReadString(game::kLevelNameMirror, game::kLevelNameFieldBytes),
            "the mirror holds the bare current name");
        if (!has_separator) FuzzCheck(*game::kEntryWordField == 0u, "no entry part, no entry");
      } else if (op == 1) {
        game::kSetNextLevelName(name);
        CheckKept(kBlockStart, block, {next_field});
        CheckKept(kMirrorStart, mirror, {});
        FuzzCheck(Terminated(next), "terminated next name");
        // Only the first byte decides: an empty name, or one that starts with a zero byte, must
        // read as no next name.
        FuzzCheck(game::kHasNextLevelName() ==
                      (length != 0 && vdk::guest::At<vdk::be_u8>(name) != 0 ? 1u : 0u),
                  "the next-name test after a set");
      } else if (start_setter_) {
        game::kSetStartLevelName(name);
        CheckKept(kBlockStart, block, {start_field});
        CheckKept(kMirrorStart, mirror, {});
        FuzzCheck(Terminated(start), "terminated start name");
      }
      // Freeing must succeed, so no setter may have released the caller's block.
      FuzzCheck(heap.Free(name), "the name block is live");
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    checks_.AfterRun(heap);
  }

 private:
  bool start_setter_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<LevelNamesWorld>(data, size);
}
