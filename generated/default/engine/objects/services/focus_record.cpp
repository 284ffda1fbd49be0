// The focus record: the one record of the engine state block's list at +0x600, whose value the
// saved-value registry keeps across a level restart.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"
#include "engine/transform/saved_values_api.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;
constexpr uint32_t kFocusTag = 0x32;
// The focus record's links (next, previous, owning list) follow its two words.
constexpr uint32_t kFocusLinks = offsetof(DistinguishedRecord, next);

LinkedListHeader& FocusList() {
  return At<LinkedListHeader>(kDistinguishedRecords.address());
}

}  // namespace

uint32_t CreateFocusRecord() {
  vdk::guest::Enter(kCreateFocusRecord);
  game::kEnterMemoryPhase0();
  const uint32_t record = memory::kEngineAlloc(sizeof(DistinguishedRecord), 0);
  LinkedListLinks& links = At<LinkedListLinks>(record + kFocusLinks);
  links.next = 0;
  links.previous = 0;
  links.list = 0;
  At<DistinguishedRecord>(record).pending_node = 0;
  game::kEnterMemoryPhase1();
  return record;
}
VDK_GUEST_FUNCTION(kCreateFocusRecord, CreateFocusRecord);

void SetFocusValue(uint32_t value) {
  vdk::guest::Enter(kSetFocusValue);
  LinkedListHeader& list = FocusList();
  if (const uint32_t old = list.first; old != 0) {
    transform::kDropSavedValue(vdk::guest::AddressOf(&At<DistinguishedRecord>(old).node),
                               kFocusTag);
    UnlinkListItemAt(old, old + kFocusLinks);
    kFreeFocusRecord(old);
  }
  const uint32_t record = CreateFocusRecord();
  DistinguishedRecord& focus = At<DistinguishedRecord>(record);
  focus.node = value;
  AppendListItemAt(record, record + kFocusLinks, kDistinguishedRecords.address());
  transform::kSavePoolPointerValue(vdk::guest::AddressOf(&focus.node), kFocusTag);
}
VDK_GUEST_FUNCTION(kSetFocusValue, SetFocusValue);

}  // namespace tavo::engine::objects
