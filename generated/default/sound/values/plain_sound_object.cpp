// The plain sound object: the root sound object under a class of its own, whose descriptor lists
// one message; and the typed-value tag, a static with no state.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/descriptors/message_tables_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/values/plain_sound_object_api.h"

namespace tavo::sound::values {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;

// The image does not reveal the descriptor's texts; these are ours.
constexpr const char* kClassText = "PlainSoundObject";
constexpr const char* kTableText = "PlainSoundObjectMessages";
constexpr const char* kMessageText = "Message0";
constexpr uint32_t kMessageId = 0;

// Ties the descriptor's record, the guard word inside that same record, the exit routine's guest
// address and the builder together for GetStaticClassInfo.
constexpr framework::StaticClassInfo kStaticInfo{
    kPlainSoundObjectClassInfo.address(),
    GuestPtr<vdk::be_u32>{kPlainSoundObjectClassInfo.address() +
                          offsetof(framework::GuardedClassInfo, guard)},
    kPlainSoundObjectClassInfoAtExit.kAddress, PlainSoundObjectBuildClassInfo};

// The class's table: its own deleting destructor; the message handler is the root's.
void WritePlainSoundObjectTable() {
  At<vdk::be_u32>(kPlainSoundObjectTable) = kPlainSoundObjectDeleteEntry.kAddress;
  // Copied from the root's table at run time, so that table must already be filled when this runs;
  // PlainSoundObjectConstruct calls it after the root's construction.
  At<vdk::be_u32>(kPlainSoundObjectTable + 4) =
      uint32_t{At<vdk::be_u32>(framework::kSoundObjectTable + 4)};
}

}  // namespace

uint32_t PlainSoundObjectBuildClassInfo(uint32_t descriptor) {
  vdk::guest::Enter<"PlainSoundObjectBuildClassInfo">();
  // The three texts go into guest memory before the calls below receive their addresses. Each
  // place holds 32 bytes: the longest text, 24 characters plus its terminator, takes 25.
  vdk::guest::WriteString(kPlainSoundObjectClassText, kClassText, kPlainSoundObjectTextBytes);
  vdk::guest::WriteString(kPlainSoundObjectTableText, kTableText, kPlainSoundObjectTextBytes);
  vdk::guest::WriteString(kPlainSoundObjectMessageText, kMessageText, kPlainSoundObjectTextBytes);
  const GuestPtr<framework::SoundClassInfo> info{descriptor};
  framework::kSoundClassInfoConstruct(info, kPlainSoundObjectClassText, kPlainSoundObjectTableText);
  // Cleared after the construction call, so these zeros stand whatever that call stored.
  info->flag_a = 0;
  info->flag_b = 0;
  info->flag_c = 0;
  framework::kMessageTableAddMessage(info.Field(&framework::SoundClassInfo::messages), kMessageId,
                                     kPlainSoundObjectMessageText, 0);
  return descriptor;
}

uint32_t PlainSoundObjectGetClassInfo() {
  vdk::guest::Enter<"PlainSoundObjectGetClassInfo">();
  return framework::GetStaticClassInfo(kStaticInfo);
}

void PlainSoundObjectClassInfoDestroy(uint32_t descriptor) {
  vdk::guest::Enter<"PlainSoundObjectClassInfoDestroy">();
  framework::kSoundClassInfoDestroy(descriptor);
}

void PlainSoundObjectClassInfoAtExit() {
  vdk::guest::Enter(kPlainSoundObjectClassInfoAtExit);
  PlainSoundObjectClassInfoDestroy(kPlainSoundObjectClassInfo.address());
}
VDK_GUEST_FUNCTION(kPlainSoundObjectClassInfoAtExit, PlainSoundObjectClassInfoAtExit);

// The descriptor is fetched first because the root's construction takes it as an argument.
uint32_t PlainSoundObjectConstruct(uint32_t object, uint32_t owner) {
  vdk::guest::Enter<"PlainSoundObjectConstruct">();
  const uint32_t descriptor = PlainSoundObjectGetClassInfo();
  framework::kSoundObjectConstruct(object, owner, descriptor);
  // Rewritten for each object constructed; the table is one shared global, and its address never
  // changes.
  WritePlainSoundObjectTable();
  // Stored after the root's construction, so that step cannot replace it; from here slot 0 leads
  // to PlainSoundObjectDelete.
  At<PlainSoundObject>(object).table = kPlainSoundObjectTable;
  return object;
}

void PlainSoundObjectDestruct(uint32_t object) {
  vdk::guest::Enter<"PlainSoundObjectDestruct">();
  framework::kSoundObjectDestructBase(object);
}

uint32_t PlainSoundObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kPlainSoundObjectDeleteEntry);
  // The same step as PlainSoundObjectDestruct, called directly: teardown added there would not run
  // here unless it is added here too.
  framework::kSoundObjectDestructBase(object);
  // Flags 1 or 3 free the block, 0 or 2 leave it to the caller. After a free the returned address
  // must not be dereferenced.
  if ((flags & 1) != 0) framework::kSoundFree(object);
  return object;
}
VDK_GUEST_FUNCTION(kPlainSoundObjectDeleteEntry, PlainSoundObjectDelete);

void SoundEngineNoOpC() {
  vdk::guest::Enter<"SoundEngineNoOpC">();
}

uint32_t GetTypedValueTag() {
  vdk::guest::Enter<"GetTypedValueTag">();
  const uint32_t guard = *kTypedValueTagGuard;
  // Adding 1 while bit 0 is clear sets just that bit: 0 becomes 1, 4 becomes 5, and later calls
  // leave the word alone.
  if ((guard & 1) == 0) *kTypedValueTagGuard = guard + 1;
  return kTypedValueTag;
}

}  // namespace tavo::sound::values
