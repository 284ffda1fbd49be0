// The fixture of the bank tests: the id fixture (checking heap, counted sound allocator, the id
// registry torn down) with the shared empty string planted, registered objects whose deleting
// destructor is a recording double, and recording doubles of the engine steps a bank removal
// drives (the engine lock, the updates, the limit groups, the players of voices and their hooks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "game/sound_framework_ids_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/data/data_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"

namespace tavo::sound::data::test {

namespace fw = tavo::sound::framework;
using fw::test::kScratch;

// Image and placed addresses the tests plant and read.
inline constexpr uint32_t kEmptyWord = 0x82837578;
inline constexpr uint32_t kEmptyBuffer = 0x82680000;
inline constexpr uint32_t kEngineLockWord = 0x82CAE084;
inline constexpr uint32_t kUpdateTick = 0x82CAE088;
inline constexpr uint32_t kStartupStopName = 0x82CAE08C;
inline constexpr uint32_t kInstanceRegistry = 0x82CAE090;
inline constexpr uint32_t kInstanceRegistryGuard = 0x82CAE0B4;
inline constexpr uint32_t kQueueHead = 0x82887A7C;
inline constexpr uint32_t kQueueFree = 0x82887A80;
inline constexpr uint32_t kQueueTail = 0x82887A84;
inline constexpr uint32_t kRememberedEvent = 0x82886C14;
inline constexpr uint32_t kPendingRememberedEvent = 0x82886C18;
inline constexpr uint32_t kLimitGroupRegistry = 0x828879E8;
// The engine lock's block (the tree lock of the fixture is another).
inline constexpr uint32_t kEngineLock = 0x82C00020;

// Guest memory of the tests: names, objects, engine records.
inline constexpr uint32_t kNames = 0x82640000;
inline constexpr uint32_t kObjects = 0x82650000;
inline constexpr uint32_t kEngine = 0x82660000;
// The registered objects' method table and their deleting destructor's code address.
inline constexpr uint32_t kObjectTable = 0x82670000;
inline constexpr uint32_t kObjectDelete = 0x82100400;
// Players: their method table (slot 3 the named query), the hook owners' table (slot 7).
inline constexpr uint32_t kPlayerTable = 0x82670100;
inline constexpr uint32_t kPlayerQuery = 0x82100410;
inline constexpr uint32_t kHookOwnerTable = 0x82670200;
inline constexpr uint32_t kHookOwnerHasWork = 0x82100420;
// Own entries the bank removal calls (kSoundBankMethods 0x82830A80, indices 2, 3 and 4).
inline constexpr uint32_t kPlayerHookOwnerEntry = 0x82830A80 + 2 * 4;
inline constexpr uint32_t kDispatchHookEntry = 0x82830A80 + 3 * 4;
inline constexpr uint32_t kPlayerFlushEntry = 0x82830A80 + 4 * 4;

class SoundBankTest : public fw::test::SoundIdsTest {
 protected:
  void SetUp() override {
    SoundIdsTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    PlantU8(kEmptyBuffer, 0);
    PlantU32(kEmptyWord, kEmptyBuffer);
    PlantU32(kObjectTable, kObjectDelete);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kObjectDelete,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   EXPECT_EQ(flags, 1u);
                                                   deleted_.push_back(ReadU64(object + 4));
                                                   Event("delete " + Hex(ReadU64(object + 4)));
                                                   fw::kSoundIdRegistryDetach(Registry(), object);
                                                   return object;
                                                 });
    RegisterEngineDoubles();
    Registry();  // the id registry's own blocks stay live until the fixture's teardown
    registry_blocks_ = LiveBlocks();
  }

  // Sound blocks live beyond the id registry's own.
  size_t BlocksLeft() const { return LiveBlocks() - registry_blocks_; }

  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    SoundIdsTest::TearDown();
  }

  static std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(value));
    return text;
  }
  void Event(std::string what) { events_.push_back(std::move(what)); }

  // A zero-terminated name at its own scratch slot.
  uint32_t Name(std::string_view text, uint32_t slot) {
    const uint32_t address = kNames + slot * 64;
    PlantString(address, text);
    return address;
  }

  // A registered object with the id (32 bytes per index).
  uint32_t MakeObject(uint32_t index, uint64_t id) {
    const uint32_t object = kObjects + index * 32;
    PlantU32(object, kObjectTable);
    PlantU64(object + 4, id);
    fw::kSoundIdRegistryAttach(Registry(), object);
    return object;
  }

  // An object of that id that is not registered (a start's or a node's target).
  uint32_t Target(uint32_t index, uint64_t id) {
    const uint32_t object = kObjects + 0x8000 + index * 16;
    PlantU32(object, kObjectTable);
    PlantU64(object + 4, id);
    return object;
  }

  // The ids of a bank's set in order (nodes: links, colour, then the id at +16).
  std::vector<uint64_t> IdsOf(vdk::GuestPtr<SoundBank> bank) {
    std::vector<uint64_t> ids;
    const auto tree = bank.Field(&SoundBank::ids);
    if (tree->head == 0) return ids;
    const uint32_t end = fw::SoundTreeEnd(tree);
    for (uint32_t node = fw::SoundTreeBegin(tree); node != end; node = fw::SoundTreeNext(node))
      ids.push_back(ReadU64(node + 16));
    return ids;
  }

  // The engine doubles: every call goes into events_.
  void RegisterEngineDoubles() {
    PlantU32(kEngineLockWord, kEngineLock);
    RegisterDouble(api::kSoundEngineLockAcquire, [this](uint8_t try_only) -> uint32_t {
      Event(try_only != 0 ? "try lock" : "lock");
      return 1;
    });
    RegisterDouble(fw::kSoundLockLeave, [this](uint32_t lock) {
      if (lock == kEngineLock) Event("unlock");
    });
    RegisterDouble(api::kUpdateSoundEngine, [this]() {
      Event("update");
      // As the engine does: the tick advances and wraps to 0 at 5.
      const int32_t tick = static_cast<int32_t>(ReadU32(kUpdateTick)) + 1;
      PlantU32(kUpdateTick, tick >= 5 ? 0 : tick);
    });
    RegisterDouble(playback::kGetSoundLimitGroupRegistry,
                   []() -> uint32_t { return kLimitGroupRegistry; });
    RegisterDouble(playback::kSoundLimitGroupRegistryClear, [this](uint32_t registry) {
      EXPECT_EQ(registry, kLimitGroupRegistry);
      Event("clear limit groups");
    });
    RegisterDouble<uint32_t(uint32_t)>(kPlayerHookOwnerEntry,
                                       [](uint32_t player) { return player + 0x40; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t)>(
        kDispatchHookEntry,
        [this](uint32_t owner, uint32_t message, uint32_t argument, uint32_t key, int32_t length) {
          EXPECT_EQ(argument, 0u);
          EXPECT_EQ(length, -1);
          Event("message " + std::to_string(message) + " owner " + Hex(owner) + " key " + Hex(key));
        });
    RegisterDouble<void(uint32_t)>(kPlayerFlushEntry,
                                   [this](uint32_t player) { Event("flush " + Hex(player)); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kPlayerQuery, [this](uint32_t player, uint32_t name, uint32_t arguments) {
          EXPECT_EQ(arguments, 0u);
          Event("query " + Hex(player) + " " + Hex(name));
        });
    RegisterDouble<uint32_t(uint32_t)>(kHookOwnerHasWork, [this](uint32_t owner) -> uint32_t {
      // Only the low byte counts.
      return busy_owners_.count(owner) != 0 ? 0xFFFFFF01u : 0xFFFFFF00u;
    });
    PlantU32(kPlayerTable + 12, kPlayerQuery);
    PlantU32(kHookOwnerTable + 28, kHookOwnerHasWork);
  }

  uint32_t exit_routines_ = 0;
  size_t registry_blocks_ = 0;
  std::vector<uint64_t> deleted_;
  std::vector<std::string> events_;
  std::set<uint32_t> busy_owners_;
};

}  // namespace tavo::sound::data::test
