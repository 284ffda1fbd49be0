// Seam links and the small link records the level data builds through the image's tables, and
// the walk over a volume's seam chain.
#include <unordered_set>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "render/scene_driver/volumes/volumes_internal.h"

namespace tavo::render::scene_driver {

namespace {

// A pair link (12 bytes): two words and the next record.
struct PairLink {
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(PairLink, 12);

}  // namespace

// Only the next word is set here; target, id and kind are left to the three setters. The 0 ends
// the chain until another record is linked behind this one.
vdk::GuestPtr<SeamLink> CreateSeamLink() {
  vdk::guest::Enter<"CreateSeamLink">();
  const vdk::GuestPtr<SeamLink> link(engine::memory::kEngineAlloc(sizeof(SeamLink), 0));
  link->link_next = vdk::GuestPtr<SeamLink>(0);
  return link;
}

// SeamLinkTargets hands this word out as a scene node whose children are then searched for meshes,
// so it has to be a node address and not a volume address.
void SetSeamLinkTarget(vdk::GuestPtr<SeamLink> link, uint32_t node) {
  vdk::guest::Enter<"SetSeamLinkTarget">();
  link->link_target = node;
}

// Higher bits are dropped: 0x12345 is stored as 0x2345.
void SetSeamLinkId(vdk::GuestPtr<SeamLink> link, uint32_t id) {
  vdk::guest::Enter<"SetSeamLinkId">();
  link->link_id = static_cast<uint16_t>(id & 0xFFFF);
}

void SetSeamLinkKind(vdk::GuestPtr<SeamLink> link, uint32_t kind) {
  vdk::guest::Enter<"SetSeamLinkKind">();
  link->link_kind = static_cast<uint8_t>(kind & 0xFF);
}

vdk::GuestPtr<ListCell> CreateLinkCell() {
  vdk::guest::Enter<"CreateLinkCell">();
  const vdk::GuestPtr<ListCell> cell(engine::memory::kEngineAlloc(sizeof(ListCell), 0));
  cell->next = vdk::GuestPtr<ListCell>(0);
  return cell;
}

void SetLinkCellItem(vdk::GuestPtr<ListCell> cell, uint32_t value) {
  vdk::guest::Enter<"SetLinkCellItem">();
  cell->item = value;
}

// Returns a bare address because PairLink is local to this file; the setters below turn it back
// into a record pointer. Both value words stay unset until then.
uint32_t CreatePairLink() {
  vdk::guest::Enter<"CreatePairLink">();
  const vdk::GuestPtr<PairLink> record(engine::memory::kEngineAlloc(sizeof(PairLink), 0));
  record->next = 0;
  return record.address();
}

void SetPairLinkFirst(uint32_t record, uint32_t value) {
  vdk::guest::Enter<"SetPairLinkFirst">();
  vdk::GuestPtr<PairLink>(record)->first = value;
}

void SetPairLinkSecond(uint32_t record, uint32_t value) {
  vdk::guest::Enter<"SetPairLinkSecond">();
  vdk::GuestPtr<PairLink>(record)->second = value;
}

namespace detail {

// Collects the targets in chain order. Records are told apart by address, not by target, so two
// records naming one node yield it twice.
std::vector<SceneNodePtr> SeamLinkTargets(const Volume& volume) {
  std::vector<SceneNodePtr> targets;
  std::unordered_set<uint32_t> seen;
  vdk::GuestPtr<SeamLink> link = volume.seam_links.get();
  while (link.address() != 0 && targets.size() < static_cast<size_t>(kMaxWalkSteps)) {
    const vdk::GuestPtr<SeamLink> next = link->link_next.get();
    // Ends the walk on a looped chain. A to B to A gives both targets once, since A is already in
    // the set on the second visit; a record linked to itself stops the walk before its own target
    // is added.
    if (next.address() == link.address() || !seen.insert(link.address()).second) break;
    targets.push_back(SceneNodePtr(link->link_target));
    link = next;
  }
  return targets;
}

}  // namespace detail

}  // namespace tavo::render::scene_driver
