// The point of an object's first collision item with a given key: among the items the object
// node lists under one list kind, else among the items its linked nodes' descriptors name, in the
// object's frame or in world space.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_records.h"
#include "frontend/ui/ui_api.h"
#include "script/parser/parser_records.h"
#include "script/parser/tables/entry_lists.h"
#include "script/queries/object_fields_records.h"
#include "script/queries/queries_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::queries {
namespace {

using engine::scene::NodePtr;
using engine::transform::Transform;
using engine::transform::Vector3;

// Transform kinds that carry a scale (3, 4, 6, 7 and 8).
inline constexpr uint32_t kScaledKinds = 0x1D8;
// Bits of a linked node's kind word that mark it as carrying items, and its flag that hides them.
inline constexpr uint32_t kItemCarrierKinds = 0x18;
inline constexpr uint32_t kItemsHiddenFlag = 0x2;
// Positions of one list (16-bit) and entries of the link chain (level data may loop) one search
// visits.
inline constexpr int32_t kMaxListPositions = 0x10000;
inline constexpr uint32_t kMaxLinkWalk = 0x10000;

bool Scaled(uint32_t kind) {
  return kind < 9 && ((kScaledKinds >> kind) & 1) != 0;
}

// The descriptor word the list kind selects (kinds 4 and above select none).
uint32_t KindWord(uint8_t kind, vdk::GuestPtr<parser::EntryRecord> e) {
  switch (kind) {
    case 0: return parser::kGetEntryWord1(e);
    case 1: return parser::kGetEntryWord0(e);
    case 2: return parser::kGetEntryWord2(e);
    case 3: return parser::kGetEntryWord3(e);
    default: return 0;
  }
}

bool FoundInOwnList(uint32_t node, uint16_t key, uint8_t kind, uint32_t point) {
  const int32_t count = engine::objects::kGetSlotListCount(kind, node);
  const int32_t positions = count < kMaxListPositions ? count : kMaxListPositions;
  for (int32_t i = 0; i < positions; ++i) {
    const auto position = static_cast<uint16_t>(i);
    const uint32_t item = engine::objects::kGetListItemValue(kind, position, node);
    if (item == 0) continue;
    if (engine::objects::kFindMatchingSurface(item, key) == 0) continue;
    if (engine::objects::kGetChannelEntryValue(node, kind, static_cast<uint8_t>(position)) == 0)
      continue;
    if (typed_values::kGetCollisionItemPoint(item, point) != 0) return true;
  }
  return false;
}

}  // namespace

void FindListedItemPoint(uint32_t node, uint16_t key, uint8_t kind, uint8_t world,
                         uint32_t point) {
  vdk::guest::Enter(kFindListedItemPoint);
  namespace transform = engine::transform;
  const NodePtr object_node(node);
  const vdk::GuestPtr<Transform> global = object_node->global;
  const vdk::GuestPtr<Vector3> p(point);
  if (FoundInOwnList(node, key, kind, point)) {
    if (world != 0) {
      transform::kTransformPoint(p, global, p);
    } else if (Scaled(global->kind)) {
      vdk::guest::StackLocal<Vector3> scale;
      transform::kGetTransformScale(global, scale.ptr());
      p->x = float{p->x} * float{scale->x};
      p->y = float{p->y} * float{scale->y};
      p->z = float{p->z} * float{scale->z};
    }
    return;
  }
  const vdk::GuestPtr<engine::objects::GameObject> object(object_node->owner);
  const uint32_t animation = object ? uint32_t{object->animation} : 0;
  uint32_t entry =
      animation != 0 ? uint32_t{vdk::GuestPtr<engine::objects::AnimationComponent>(animation)->word_9c}
                     : 0;
  for (uint32_t walked = 0; entry != 0 && walked < kMaxLinkWalk; ++walked) {
    const vdk::GuestPtr<ItemLinkEntry> link(entry);
    entry = link->next;
    const NodePtr linked(link->node);
    if (!linked) continue;
    if ((linked->owner_kind & kItemCarrierKinds) == 0 || (linked->flags & kItemsHiddenFlag) != 0)
      continue;
    if (kind > 3) continue;
    const vdk::GuestPtr<parser::EntryRecord> e(frontend::ui::kReadSecondWord(linked->owner));
    if (!e) continue;
    const uint32_t item = KindWord(kind, e);
    if (item == 0) continue;
    if (engine::objects::kFindMatchingSurface(item, key) == 0) continue;
    if (typed_values::kGetCollisionItemPoint(item, point) == 0) continue;
    transform::kTransformPoint(p, linked->global, p);
    if (world == 0) {
      vdk::guest::StackLocal<Transform> inverse;
      transform::kInvertTransform(inverse.ptr(), global);
      transform::kTransformPoint(p, inverse.ptr(), p);
    }
    return;
  }
}
VDK_GUEST_FUNCTION(kFindListedItemPoint, FindListedItemPoint);

}  // namespace tavo::script::queries
