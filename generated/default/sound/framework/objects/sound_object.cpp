// SoundObject, the root of the playback objects: construction, the destructor steps, the owner
// and the report of every instance made to the installed creation observer.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/function_table.h>

#include "sound/framework/classes/class_factories_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"

namespace tavo::sound::framework {
namespace {

using vdk::guest::At;

}  // namespace

// Writes only the three words at +0, +4 and +8. A derived constructor has to store its own table
// after this call, or the root's table stays in place.
void SoundObjectConstruct(uint32_t object, uint32_t owner, uint32_t descriptor) {
  vdk::guest::Enter(kSoundObjectConstruct);
  SoundObject& o = At<SoundObject>(object);
  o.table = kSoundObjectTable;
  o.class_info = descriptor;
  o.owner = owner;
}
VDK_GUEST_FUNCTION(kSoundObjectConstruct, SoundObjectConstruct);

// Only the table word changes, so later calls through it reach the root's methods; the owner and
// descriptor stay readable.
void SoundObjectDestructBase(uint32_t object) {
  vdk::guest::Enter(kSoundObjectDestructBase);
  At<SoundObject>(object).table = kSoundObjectTable;
}
VDK_GUEST_FUNCTION(kSoundObjectDestructBase, SoundObjectDestructBase);

uint32_t SoundObjectGetOwner(uint32_t object) {
  vdk::guest::Enter(kSoundObjectGetOwner);
  return At<SoundObject>(object).owner;
}
VDK_GUEST_FUNCTION(kSoundObjectGetOwner, SoundObjectGetOwner);

uint32_t SoundObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kSoundObjectDelete);
  SoundObjectDestructBase(object);
  // Bit 0 alone decides: flags 1 or 3 free the block, 0 or 2 leave it to the caller.
  if ((flags & 1) != 0) kSoundFree(object);
  return object;
}
VDK_GUEST_FUNCTION(kSoundObjectDelete, SoundObjectDelete);

void SoundObjectNotifyCreated(uint32_t object, uint32_t created) {
  vdk::guest::Enter(kSoundObjectNotifyCreated);
  NotifySoundCreationListener(object, created);
}
VDK_GUEST_FUNCTION(kSoundObjectNotifyCreated, SoundObjectNotifyCreated);

// One body serves both addresses in the entry set, 0x8215C7C8 and 0x8215C7D0.
void SoundObjectNoOp(uint32_t) {
  vdk::guest::Enter(kSoundObjectNoOps);
}
VDK_GUEST_FUNCTION(kSoundObjectNoOps, SoundObjectNoOp);

bool SoundObjectTakesMessages(uint32_t object) {
  // Each check guards the next read: the object's first word is loaded only once its four bytes
  // are known to be held.
  if ((object & 3) != 0 || !vdk::guest::HoldsBytes(object, 4)) return false;
  const uint32_t table = At<vdk::be_u32>(object);
  constexpr uint32_t kMessageSlotOffset = 4 * 1;
  // The table must hold slots 0 and 1, 8 bytes: for a table at 0x8200BDB8 the message slot is read
  // at 0x8200BDBC.
  if ((table & 3) != 0 || !vdk::guest::HoldsBytes(table, kMessageSlotOffset + 4)) return false;
  const uint32_t code = At<vdk::be_u32>(table + kMessageSlotOffset);
  // The range test comes first, so the lookup runs only for an address the function table serves;
  // a null entry there still gives false.
  return vdk::runtime::FunctionTableServes(code) &&
         vdk::runtime::ReadFunctionTable(vdk::guest::Base(), code) != nullptr;
}

}  // namespace tavo::sound::framework
