// The nearest object of the target's zone that shares a category bit with a mask: the zone's
// object list searched by squared distance, within the search distance bounds (which are
// compared with the squared distance). Ties keep the candidate met first.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "image_constants.h"
#include "render/scene_driver/scene_driver_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "script/queries/search_geometry.h"
#include "script/queries/segment_trace_records.h"
#include "script/typed_values/object_procedure_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::queries {

namespace {

using engine::objects::GameObject;
using engine::objects::ObjectInfo;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;

// The index whose search reads category mask B.
constexpr int32_t kZoneSearchMaskB = 157;

}  // namespace

// A zone's list, a candidate's object or descriptor the level data left 0 is read as nothing:
// no candidate.
uint32_t FindNearestObjectInZone(uint32_t origin, uint32_t zone, uint32_t mask, int32_t index) {
  vdk::guest::Enter(kFindNearestObjectInZone);
  SearchPoint from;
  if (origin == 0 || zone == 0 || !NodePosition(origin, from)) return 0;
  const float off = *image::kImageFloat5DA0;
  float best = *image::kFarDistance;
  uint32_t found = 0;
  // The object the searches skip (set by the script that runs).
  const uint32_t excluded = *typed_values::kScriptMarker;
  const uint32_t first_link_word = NodePtr(zone)->owner;
  if (first_link_word == 0) return 0;
  uint32_t link = vdk::guest::At<vdk::be_u32>(first_link_word);
  for (uint32_t i = 0; link != 0 && i < kMaxVolumeListWalk; ++i) {
    const vdk::GuestPtr<render::scene_driver::ListCell> cell(link);
    const uint32_t node = cell->item;
    link = cell->next.get().address();
    if (node == 0 || node == origin) continue;
    if (node == excluded) continue;
    const uint32_t object = NodePtr(node)->owner;
    if (object == 0) continue;
    const uint32_t info_at = vdk::GuestPtr<GameObject>(object)->descriptor;
    if (info_at == 0) continue;
    const vdk::GuestPtr<ObjectInfo> info(info_at);
    const uint32_t category = index == kZoneSearchMaskB ? static_cast<uint32_t>(info->value)
                                                        : static_cast<uint32_t>(info->behaviour_flags);
    if ((category & mask) == 0) continue;
    SearchPoint at;
    if (!NodePosition(node, at)) continue;
    const float d2 = SquaredDistanceYZX(from, at);
    if (!(d2 < best)) continue;
    const float lo = typed_values::kGetScriptFloatA();
    if (!(std::fabs(lo) < off) && !(d2 > lo)) continue;
    const float hi = typed_values::kGetScriptFloatB();
    if (!(std::fabs(hi) < off) && !(d2 < hi)) continue;
    best = d2;
    found = node;
  }
  return found;
}
VDK_GUEST_FUNCTION(kFindNearestObjectInZone, FindNearestObjectInZone);

uint32_t FnNearestZoneObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnNearestZoneObject);
  builtins::ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  vdk::guest::StackLocal<vdk::be_u32> target_word;
  *target_word = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(index), owner,
                                     target_word.address());
  const uint32_t target = *target_word;
  const uint32_t mask = static_cast<uint32_t>(args.Integer());
  // A target without an object or a place record has no zone (answered as no object).
  const uint32_t object = target == 0 ? 0u : static_cast<uint32_t>(NodePtr(target)->owner);
  const uint32_t place =
      object == 0 ? 0u : static_cast<uint32_t>(vdk::GuestPtr<GameObject>(object)->volume);
  const uint32_t zone = place == 0 ? 0u : engine::objects::kReadRecordWord(place);
  const uint32_t node = FindNearestObjectInZone(target, zone, mask, static_cast<int32_t>(index));
  const vdk::GuestPtr<interpreter::ScriptValue> value(result);
  value->word[0] = node != 0 && NodePtr(node)->owner_kind == engine::scene::kOwnerGameObject
                       ? static_cast<uint32_t>(NodePtr(node)->owner)
                       : 0u;
  value->type = interpreter::kObjectValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnNearestZoneObject, FnNearestZoneObject);

}  // namespace tavo::script::queries
