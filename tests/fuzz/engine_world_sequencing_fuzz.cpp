// Exits as scripts and the front end give them: GoToNextLevel and GoToLevelDirect with any target
// bytes (a checking-heap block of exactly its bytes and terminator, sometimes built from the
// running level's name, `$` parts and the image's world-end names), any front-end exit words,
// entry word, view count, phase-2 flag and sector bytes, with stand-ins for the routines of other
// subsystems and a planted focus node, root and views. After every call: the guest stack pointer
// is back, no byte of the engine state block outside the mode, the current and next names and
// the entry word changed, the names written are terminated inside their fields, the mode is 6 or
// as before, the revisit words only went to 0, the carry-over flag says which entry ran, and the
// planted tree is consistent.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/scene/scene_records.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace game = tavo::engine::game;

// Front-end words and image texts.
constexpr uint32_t kRevisit = 0x82876108;
constexpr uint32_t kPass = 0x82875F28;
constexpr uint32_t kAdjust = 0x828760F4;
constexpr uint32_t kRevisitedWorld = 0x8287611C;
constexpr uint32_t kScriptReset = 0x82B3CAFC;
constexpr uint32_t kCarryOver = 0x82875E08;
constexpr uint32_t kPhase2 = 0x82875E0F;
constexpr const char* kWorldEnds[8] = {"end_a", "end_b",   "end_c", "swamp_60",
                                       "end_e", "wood_11", "end_g", "end_h"};

// Planted records: focus record, focus node, its object, descriptor, sector link, transforms,
// the root, a view node and its object, sector nodes.
constexpr uint32_t kRecord = 0x82A40000;
constexpr uint32_t kFocus = 0x82A40100;
constexpr uint32_t kObject = 0x82A40200;
constexpr uint32_t kDescriptor = 0x82A40300;
constexpr uint32_t kSectorLink = 0x82A40400;
constexpr uint32_t kGlobal = 0x82A40500;
constexpr uint32_t kEntryTransform = 0x82A40600;
constexpr uint32_t kSaved = 0x82A40700;
constexpr uint32_t kRoot = 0x82A40800;
constexpr uint32_t kOldParent = 0x82A40900;
constexpr uint32_t kView = 0x82A40A00;
constexpr uint32_t kViewObject = 0x82A40B00;
constexpr uint32_t kSectorA = 0x82A40C00;
constexpr uint32_t kSectorB = 0x82A40D00;
constexpr uint32_t kPlantedBytes = 0xE00;

// What the stand-ins answer, set from the input before each call.
struct Answers {
  bool entry_found = false;
  bool saved_found = false;
  bool sector_moves = false;
  uint32_t sector_of_reference = 0;
  uint32_t sector_of_focus = 0;
} g_answers;

void Nothing() {}
void NodeStep(uint32_t) {}
void NodePair(uint32_t, uint32_t) {}
void NodeTriple(uint32_t, uint32_t, uint32_t) {}
uint32_t FocusRecord() {
  return kRecord;
}
uint32_t RecordNode(uint32_t record) {
  return record == kRecord ? kFocus : 0;
}
uint32_t FindEntry(uint32_t, uint32_t) {
  return g_answers.entry_found ? kEntryTransform : 0;
}
uint32_t FindSaved(uint32_t, uint32_t) {
  return g_answers.saved_found ? kSaved : 0;
}
uint32_t ViewObject(uint32_t index) {
  return index < 2 ? kView : 0;
}
void DeriveLocal(uint32_t) {
  if (g_answers.sector_moves) At<vdk::be_u32>(kSectorLink) = At<vdk::be_u32>(kSectorLink) + 1;
}
uint32_t NodeSector(uint32_t node) {
  if (node == kFocus) return g_answers.sector_of_focus;
  return g_answers.sector_of_reference;
}

template <auto Fn>
void Stub(uint32_t address) {
  vdk::runtime::WriteFunctionTable(vdk::guest::Base(), address, vdk::guest::HostFunction<Fn>());
}

bool Terminated(uint32_t field) {
  return std::memchr(vdk::guest::HostOf(field), 0, game::kLevelNameFieldBytes) != nullptr;
}

class WorldSequencingWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  WorldSequencingWorld() {
    Stub<&Nothing>(0x82144AE0);  // stop all sounds
    Stub<&Nothing>(0x82261B40);  // reset the objects' scripts
    Stub<&Nothing>(0x82104BE0);  // the front end's progress refresh
    Stub<&FocusRecord>(0x82131318);
    Stub<&RecordNode>(0x82131310);
    Stub<&FindEntry>(0x821332F8);
    Stub<&FindSaved>(0x82219310);
    Stub<&NodePair>(0x821268C8);  // notify the object
    Stub<&DeriveLocal>(0x822F7558);
    Stub<&NodeStep>(0x821AD998);  // snap the camera
    Stub<&ViewObject>(0x8211D7F8);
    Stub<&NodeStep>(0x82123268);    // motion state
    Stub<&NodeStep>(0x82123448);    // motion history
    Stub<&NodeTriple>(0x8221C1E0);  // transform a point
    Stub<&NodePair>(0x82253218);    // place
    Stub<&NodeTriple>(0x822532F0);  // aim
    Stub<&NodeStep>(0x822544F8);    // update the state
    Stub<&NodeTriple>(0x82127540);  // change the sector
    Stub<&NodeSector>(0x8211F778);
    const uint32_t ends[8] = {0x8200550C, 0x82005500, 0x820054F8, 0x820054EC,
                              0x820054E0, 0x820054D8, 0x820054D0, 0x820054C4};
    for (int i = 0; i < 8; ++i)
      vdk::guest::WriteString(ends[i], kWorldEnds[i], 12);
    vdk::guest::WriteString(0x820054BC, "back_10", 8);
    vdk::guest::WriteString(0x82005514, "special", 8);
    vdk::guest::WriteString(0x82005418, "spec_20", 8);
    At<vdk::be_u8>(game::kEngineStateAddress) = 9;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int step = 0; step < 32 && at < size; ++step) {
      const uint8_t op = byte();
      const uint8_t words = byte();
      PlantWorld(byte(), byte());
      At<vdk::be_u32>(kRevisit) = words & 1 ? (words & 0x80 ? 0xFFFFFFFFu : 1u) : 0u;
      At<vdk::be_u32>(kPass) = (words >> 1) & 1;
      At<vdk::be_u32>(kAdjust) = (words >> 2) & 1 ? 3u : byte();
      At<vdk::be_u32>(kRevisitedWorld) = (words >> 3) & 1 ? byte() % 11 : 0u;
      At<vdk::be_u32>(kScriptReset) = (words >> 4) & 1;
      At<vdk::be_u8>(kPhase2) = (words >> 5) & 1;
      *game::kEntryWordField = static_cast<uint32_t>(byte() % 4) << 16 | byte();
      *game::kPlayerViewCount = byte() % 6;
      const uint8_t answers = byte();
      g_answers.entry_found = answers & 1;
      g_answers.saved_found = answers & 2;
      g_answers.sector_moves = answers & 4;
      g_answers.sector_of_reference = answers & 8 ? 0u : kSectorA;
      g_answers.sector_of_focus = answers & 16 ? 0u : kSectorB;
      At<vdk::be_u8>(kSectorA + 0x7E) = (answers >> 5) & 1;
      At<vdk::be_u8>(kSectorB + 0x7E) = (answers >> 6) & 1;
      if (answers & 0x80) {
        vdk::guest::WriteString(game::kCurrentLevelName, "special", 30);
      } else {
        vdk::guest::WriteString(game::kCurrentLevelName, "here_10", 30);
      }

      const std::string text = BuildTarget(byte, op);
      const uint32_t target = heap.Allocate(static_cast<uint32_t>(text.size()) + 1);
      FuzzCheck(target != 0, "the target block");
      std::memcpy(vdk::guest::HostOf(target), text.data(), text.size());
      At<vdk::be_u8>(target + static_cast<uint32_t>(text.size())) = 0;

      const std::vector<uint8_t> before = Snapshot();
      const uint32_t revisit = At<vdk::be_u32>(kRevisit);
      const uint32_t pass = At<vdk::be_u32>(kPass);
      const uint8_t mode = At<vdk::be_u8>(game::kEngineStateAddress);
      const uint32_t sp = vdk::guest::Ctx().r1.u32;
      const bool direct = op & 0x40;
      At<vdk::be_u8>(kCarryOver) = 2;
      if (direct) {
        game::kGoToLevelDirect(target);
      } else {
        game::kGoToNextLevel(target, op & 1);
      }
      FuzzCheck(vdk::guest::Ctx().r1.u32 == sp, "the stack pointer is back");
      CheckStateBlock(before);
      const uint8_t mode_after = At<vdk::be_u8>(game::kEngineStateAddress);
      FuzzCheck(mode_after == mode || mode_after == 6, "mode 6 or unchanged");
      FuzzCheck(At<vdk::be_u32>(kRevisit) == revisit || At<vdk::be_u32>(kRevisit) == 0,
                "the revisit flag only cleared");
      FuzzCheck(At<vdk::be_u32>(kPass) == pass || At<vdk::be_u32>(kPass) == 0,
                "the pass flag only cleared");
      const uint8_t carry = At<vdk::be_u8>(kCarryOver);
      const bool fits = text.size() <= game::kMaxTargetNameLength;
      FuzzCheck(!fits ? carry == 2 : direct ? carry == 1 : carry == 0, "the carry-over flag");
      FuzzCheck(
          Terminated(game::kCurrentLevelName) && Terminated(game::kNextLevelNameField.address()),
          "terminated names");
      CheckTree();
      At<vdk::be_u8>(game::kEngineStateAddress) = 9;
      FuzzCheck(heap.Free(target), "the target block is live");
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    checks_.AfterRun(heap);
  }

 private:
  template <typename Byte>
  static std::string BuildTarget(Byte& byte, uint8_t op) {
    std::string text;
    const uint8_t parts = byte() % 6;
    for (uint8_t p = 0; p < parts; ++p) {
      const uint8_t kind = byte();
      switch (kind % 6) {
        case 0:
          text += (kind & 0x80) ? "HERE_10" : "here_10";
          break;
        case 1:
          text += kWorldEnds[(kind >> 3) % 8];
          break;
        case 2:
          text += '$';
          break;
        case 3:
          text += std::to_string(static_cast<int>(byte()) - 16);
          break;
        case 4:
          text += static_cast<char>(byte() | 1);
          break;
        default:
          text += std::string(byte() % 40, static_cast<char>('a' + kind % 26));
          break;
      }
    }
    if (op & 0x20) text += std::string(op % 8, 'z');
    return text;
  }

  // The focus node under an old parent, the root with one child, a view.
  static void PlantWorld(uint8_t parent_choice, uint8_t flags) {
    std::memset(vdk::guest::HostOf(kRecord), 0, kPlantedBytes);
    At<vdk::be_u32>(kFocus + 4) = kObject;
    At<vdk::be_u32>(kFocus + 36) = flags & 1 ? 0u : kGlobal;
    At<vdk::be_u32>(kObject + 4) = flags & 2 ? 0u : kDescriptor;
    At<vdk::be_u8>(kDescriptor + 0x28) = (flags >> 2) & 1;
    At<vdk::be_u32>(kObject + 0x10) = kObject + 0x80;
    At<vdk::be_u32>(kObject + 0x20) = flags & 8 ? 0u : kSectorLink;
    At<vdk::be_u32>(kSectorLink) = 0x11;
    const uint32_t parent = parent_choice & 1 ? kRoot : kOldParent;
    At<vdk::be_u32>(parent + 8) = kFocus;
    At<vdk::be_u32>(parent + 12) = kFocus;
    At<vdk::be_u32>(parent + 16) = 1;
    At<vdk::be_u32>(kFocus + 28) = parent;
    *game::kEngineStateBlock.Field(&game::EngineStateBlock::global_root) =
        tavo::engine::scene::NodePtr(flags & 16 ? 0u : kRoot);
    *game::kEngineStateBlock.Field(&game::EngineStateBlock::reference_node) =
        tavo::engine::scene::NodePtr(flags & 32 ? 0u : kSectorA - 0x100);
    At<vdk::be_u32>(kView + 4) = flags & 64 ? 0u : kViewObject;
    At<vdk::be_u32>(kViewObject + 0x10) = kViewObject + 0x80;
  }

  static std::vector<uint8_t> Snapshot() {
    std::vector<uint8_t> bytes(sizeof(game::EngineStateBlock));
    std::memcpy(bytes.data(), vdk::guest::HostOf(game::kEngineStateAddress), bytes.size());
    return bytes;
  }

  static void CheckStateBlock(const std::vector<uint8_t>& before) {
    const uint8_t* now = vdk::guest::HostOf(game::kEngineStateAddress);
    const uint32_t entry = offsetof(game::EngineStateBlock, entry_word);
    for (uint32_t i = 0; i < before.size(); ++i) {
      if (now[i] == before[i]) continue;
      const bool owned = i == 0 || (i >= 1 && i < 1 + 2 * game::kLevelNameFieldBytes) ||
                         (i >= entry && i < entry + 4);
      FuzzCheck(owned, "only the mode, the names and the entry word change");
    }
  }

  // Every planted parent's children are linked both ways and counted.
  static void CheckTree() {
    for (const uint32_t parent : {kRoot, kOldParent}) {
      uint32_t count = 0;
      uint32_t previous = 0;
      for (uint32_t child = At<vdk::be_u32>(parent + 8); child != 0;
           child = At<vdk::be_u32>(child + 20)) {
        FuzzCheck(++count <= 2, "a bounded child list");
        FuzzCheck(At<vdk::be_u32>(child + 24) == previous, "the previous links");
        FuzzCheck(At<vdk::be_u32>(child + 28) == parent, "the parent links");
        previous = child;
      }
      FuzzCheck(At<vdk::be_u32>(parent + 12) == previous, "the last child");
      FuzzCheck(At<vdk::be_s32>(parent + 16) == static_cast<int32_t>(count), "the child count");
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<WorldSequencingWorld>(data, size);
}
