// The per-frame sector pass: the players' sectors against the player-sector table, the sector
// groups hidden and shown, the object changes applied and the sector states committed.
#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_load_records.h"
#include "engine/game/world_update/sector_activation_internal.h"
#include "engine/game/world_update/sector_activation_records.h"
#include "render/scene_driver/volumes/volumes_api.h"

namespace tavo::engine::game {
namespace {

using namespace sectors;

// The players of the chain, at most kMaxPlayerRecords of them (the table has that many entries):
// each one's sector and whether its object may show a sector.
struct Players {
  uint32_t count = 0;
  std::array<uint32_t, kMaxPlayerRecords> sector{};
  std::array<bool, kMaxPlayerRecords> shows{};
};

Players ReadPlayers() {
  Players players;
  uint32_t record = *kPlayerRecordChain;
  while (players.count < kMaxPlayerRecords && vdk::guest::Holds<PlayerRecord>(record)) {
    const auto& player = vdk::guest::At<PlayerRecord>(record);
    const auto object = ObjectOfNode(player.node);
    const auto descriptor = DescriptorOfObject(object);
    players.sector[players.count] = objects::ObjectVolumeNode(object);
    players.shows[players.count] = !descriptor || !kWakeOnlyForced.Get(descriptor->flags);
    ++players.count;
    const uint32_t next = player.next;
    if (next == record) break;
    record = next;
  }
  return players;
}

// A request for a sector that is no readable sector node (a null link from level data) is not
// made: the sector layer reads the sector's descriptor word.
void RequestSectorState(uint32_t sector, int8_t state) {
  if (!vdk::guest::Holds<SectorNode>(sector)) return;
  render::scene_driver::kRequestVolumeState(render::scene_driver::SceneNodePtr{sector}, state);
}

// Requests the sector and each linked sector in the state (0 hidden, 1 shown).
void RequestSectorGroup(uint32_t sector, int8_t state) {
  RequestSectorState(sector, state);
  ForEachLinkedSector(sector, [state](uint32_t linked) { RequestSectorState(linked, state); });
}

}  // namespace

void HideSectorGroup(uint32_t sector) {
  vdk::guest::Enter(kHideSectorGroup);
  RequestSectorGroup(sector, 0);
}
VDK_GUEST_FUNCTION(kHideSectorGroup, HideSectorGroup);

void ShowSectorGroup(uint32_t sector) {
  vdk::guest::Enter(kShowSectorGroup);
  RequestSectorGroup(sector, 1);
}
VDK_GUEST_FUNCTION(kShowSectorGroup, ShowSectorGroup);

void ApplySectorChanges(uint8_t first_time) {
  vdk::guest::Enter(kApplySectorChanges);
  ParkObjectsOfHiddenSectors();
  WakeObjectsOfShownSectors();
  WakeGlobalObjects(first_time);
  FinishParkedObjects();
}
VDK_GUEST_FUNCTION(kApplySectorChanges, ApplySectorChanges);

// Players past the fourth record of the chain are not walked (the table has four entries); a
// sector of 0 (an object without a sector cell) is neither hidden nor shown.
void UpdateSectorActivation() {
  vdk::guest::Enter(kUpdateSectorActivation);
  if (kIsLevelTransitionActive() != 0) return;
  const Players players = ReadPlayers();
  bool changed = false;
  bool first_time = false;
  for (uint32_t i = 0; i < players.count; ++i) {
    if (players.sector[i] != kPlayerSectorTable[i]) changed = true;
    if (kPlayerSectorTable[i] == 0) first_time = true;
  }
  if (first_time) {
    ParkDormantObjects(0);
  } else if (!changed) {
    return;
  }
  for (uint32_t i = 0; i < players.count; ++i) {
    const uint32_t last = kPlayerSectorTable[i];
    if (players.sector[i] == last) continue;
    if (last != 0) HideSectorGroup(last);
    kPlayerSectorTable[i] = players.sector[i];
  }
  for (uint32_t i = 0; i < players.count; ++i) {
    const uint32_t sector = kPlayerSectorTable[i];
    if (players.shows[i] && sector != 0) ShowSectorGroup(sector);
  }
  ApplySectorChanges(first_time ? 1 : 0);
  kCommitSectorStates();
}
VDK_GUEST_FUNCTION(kUpdateSectorActivation, UpdateSectorActivation);

}  // namespace tavo::engine::game
