// Making game objects sound emitters: the component's creation and attachment, registering and
// unregistering an object in the emitter list, the switch scripts use, the reset by mode and the
// hand-over of the seventeen emitter queries to the sound engine.

#include <iterator>

#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_axes_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

uint32_t GetSoundEmitterComponentSize();

namespace {

using transform::Vector3;
using EmitterPtr = vdk::GuestPtr<SoundEmitterComponent>;
using EntryPtr = vdk::GuestPtr<SoundEmitterEntry>;

constexpr uint32_t kFirstChannel = 0;

// The emitter queries in the order the sound engine's table takes them.
constexpr uint32_t kEmitterQueries[] = {
    kEmitterPositionXInt.kAddress, kEmitterPositionYInt.kAddress, kEmitterPositionZInt.kAddress,
    kEmitterVelocityXInt.kAddress, kEmitterVelocityYInt.kAddress, kEmitterVelocityZInt.kAddress,
    kEmitterXAxisXInt.kAddress,    kEmitterXAxisYInt.kAddress,    kEmitterXAxisZInt.kAddress,
    kEmitterYAxisXInt.kAddress,    kEmitterYAxisYInt.kAddress,    kEmitterYAxisZInt.kAddress,
    kEmitterQueryZero.kAddress,    kGetEmitterPosition.kAddress,  kGetEmitterVelocity.kAddress,
    kGetEmitterXAxis.kAddress,     kGetEmitterYAxis.kAddress,
};
constexpr uint32_t kEmitterQueryCount = 17;
static_assert(std::size(kEmitterQueries) == kEmitterQueryCount);

struct EmitterQueryTable {
  vdk::be_u32 queries[kEmitterQueryCount];
};

struct AxisRows {
  Vector3 x;
  Vector3 y;
  Vector3 z;
};

void SetRow(Vector3& row, float x, float y, float z) {
  row.x = x;
  row.y = y;
  row.z = z;
}

}  // namespace

uint32_t NewSoundEmitterComponent() {
  vdk::guest::Enter(kNewSoundEmitterComponent);
  const EmitterPtr emitter(memory::kEngineAlloc(GetSoundEmitterComponentSize(), kFirstChannel));
  if (emitter.address() == 0) return 0;  // reported by the allocator
  emitter->transform = scene::kNewTransform();
  // Without its transform the component is given back: an emitter nobody can place is no
  // component, and the attach would write its axes through 0.
  if (emitter->transform == 0) {
    FreeEngineBlock(emitter.address(), kFirstChannel);
    return 0;
  }
  return emitter.address();
}
VDK_GUEST_FUNCTION(kNewSoundEmitterComponent, NewSoundEmitterComponent);

void AttachSoundEmitterComponent(ObjectPtr object) {
  vdk::guest::Enter(kAttachSoundEmitterComponent);
  if (!ComponentSlotFree(object, kKindSoundEmitter)) return;
  const EmitterPtr emitter(NewSoundEmitterComponent());
  object->sound_emitter = emitter.address();
  if (emitter.address() == 0) return;
  // Objects with a state record turn the emitter's X axis by the image's constant.
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float turn = *image::kMinusOne;
  const float x_length = object->object_state == 0 ? one : turn;
  vdk::guest::StackLocal<AxisRows> rows;
  SetRow(rows->x, zero, x_length, zero);
  SetRow(rows->y, turn, zero, zero);
  SetRow(rows->z, zero, zero, one);
  transform::kSetTransformAxes(vdk::GuestPtr<transform::Transform>(emitter->transform),
                               rows.ptr().Field(&AxisRows::x), rows.ptr().Field(&AxisRows::y),
                               rows.ptr().Field(&AxisRows::z));
}
VDK_GUEST_FUNCTION(kAttachSoundEmitterComponent, AttachSoundEmitterComponent);

void RegisterSoundEmitter(ObjectPtr object) {
  vdk::guest::Enter(kRegisterSoundEmitter);
  const EntryPtr entry(memory::kEngineAlloc(sizeof(SoundEmitterEntry), kFirstChannel));
  if (entry.address() == 0) return;  // reported by the allocator; nothing is linked
  entry->next = 0;
  entry->previous = 0;
  entry->list = 0;
  entry->id = sound::api::kCreateSoundListener();
  entry->owner = object.address();
  const vdk::GuestPtr<SoundEmitterList> list = kSoundEmitterList;
  const EntryPtr last(list->last);
  entry->list = list.address();
  entry->previous = last.address();
  entry->next = 0;
  if (list->first != 0) {
    last->next = entry.address();
  } else {
    list->first = entry.address();
  }
  list->last = entry.address();
  list->count += 1;
  // An object without the component has no flag to set (instead of the byte at 4).
  if (object->sound_emitter != 0) EmitterPtr(object->sound_emitter)->flag = 1;
}
VDK_GUEST_FUNCTION(kRegisterSoundEmitter, RegisterSoundEmitter);

void UnregisterSoundEmitter(ObjectPtr object) {
  vdk::guest::Enter(kUnregisterSoundEmitter);
  EntryPtr found;
  EntryPtr entry(kSoundEmitterList->first);
  for (uint32_t steps = 0; entry.address() != 0 && steps < kMaxEmitterWalk; ++steps) {
    if (entry->owner == object.address()) found = entry;  // the last one counts
    entry = EntryPtr(entry->next);
  }
  if (found.address() == 0) return;
  sound::api::kDestroySoundListener(found->id);
  UnlinkEmitterEntry(found);
  if (object->sound_emitter != 0) EmitterPtr(object->sound_emitter)->flag = 0;
}
VDK_GUEST_FUNCTION(kUnregisterSoundEmitter, UnregisterSoundEmitter);

void SetSoundEmitterEnabled(ObjectPtr object, EmitterPtr emitter, uint8_t on) {
  vdk::guest::Enter(kSetSoundEmitterEnabled);
  if (on != 0 && emitter->flag == 0) {
    RegisterSoundEmitter(object);
  } else if (on == 0 && emitter->flag != 0) {
    UnregisterSoundEmitter(object);
  }
  emitter->flag = on;
}
VDK_GUEST_FUNCTION(kSetSoundEmitterEnabled, SetSoundEmitterEnabled);

void ResetSoundEmitterComponent(ObjectPtr object, int32_t mode) {
  vdk::guest::Enter(kResetSoundEmitterComponent);
  if (!ComponentPresent(object, kKindSoundEmitter)) return;
  if (mode > 0 && mode < 3 && EmitterPtr(object->sound_emitter)->flag != 0) {
    RegisterSoundEmitter(object);
  }
}
VDK_GUEST_FUNCTION(kResetSoundEmitterComponent, ResetSoundEmitterComponent);

void RegisterEmitterQueryCallbacks() {
  vdk::guest::Enter(kRegisterEmitterQueryCallbacks);
  vdk::guest::StackLocal<EmitterQueryTable> table;  // zero-filled
  for (uint32_t i = 0; i < kEmitterQueryCount; ++i)
    table->queries[i] = kEmitterQueries[i];
  sound::api::kSetSoundListenerRecord(table.address());
  const vdk::GuestPtr<SoundEmitterList> list = kSoundEmitterList;
  list->first = 0;
  list->last = 0;
  list->count = 0;
}
VDK_GUEST_FUNCTION(kRegisterEmitterQueryCallbacks, RegisterEmitterQueryCallbacks);

}  // namespace tavo::engine::objects
