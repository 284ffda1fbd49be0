// Class descriptors: their construction, and the descriptor of the class answering messages 1100
// and 1101, built on first use.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/own_entries.h>

#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/descriptors/message_tables_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"

namespace tavo::sound::framework {

using vdk::GuestPtr;

namespace {

// Its other texts (after the standard names in the same block): the table name, the two
// messages' names.
constexpr uint32_t kFirstClassTextSlot = 34;  // after the 4 table and 30 message names
// The order ties each enumerator to its text in kClassTexts and to its slot: kName1100 is 1, so it
// reads "SoundMessage1100" and lives in slot 34 + 1 = 35.
enum ClassText : uint32_t { kTableName, kName1100, kName1101, kClassTextCount };
constexpr const char* kClassTexts[kClassTextCount] = {"SoundMessagesWith1100", "SoundMessage1100",
                                                      "SoundMessage1101"};
// The last text takes slot 36, so the block must hold at least 37 slots; a further text that does
// not fit stops the build here.
static_assert((kFirstClassTextSlot + kClassTextCount) * kSoundMessageNameSlot <=
              placed::kSoundMessageNames.size);

// Returns the guest address of a text, writing it on first use. A zero first byte marks a slot as
// unwritten, which relies on the block starting zero-filled.
uint32_t ClassText(ClassText text) {
  const uint32_t address =
      kSoundMessageNames + (kFirstClassTextSlot + text) * kSoundMessageNameSlot;
  if (vdk::guest::At<vdk::be_u8>(address) == 0) {
    vdk::guest::WriteString(address, kClassTexts[text], kSoundMessageNameSlot);
  }
  return address;
}

inline constexpr vdk::guest::Entry<vdk::own::kSoundFrameworkExitRoutines.Address(1), void()>
    kDestroyClassInfoWithMessages1100AtExit;

void DestroyClassInfoWithMessages1100AtExit() {
  vdk::guest::Enter(kDestroyClassInfoWithMessages1100AtExit);
  ClassInfoWithMessages1100Destroy(kClassInfoWithMessages1100.Field(&GuardedClassInfo::info));
}
VDK_GUEST_FUNCTION(kDestroyClassInfoWithMessages1100AtExit, DestroyClassInfoWithMessages1100AtExit);

}  // namespace

// Expects raw memory: the maps are constructed over whatever the record held, without releasing
// it. Both names are stored as addresses, so their texts must outlive the descriptor.
GuestPtr<SoundClassInfo> SoundClassInfoConstruct(GuestPtr<SoundClassInfo> info, uint32_t class_name,
                                                 uint32_t table_name) {
  vdk::guest::Enter(kSoundClassInfoConstruct);
  info->flag_a = 0;
  info->flag_b = 0;
  info->flag_c = 0;
  MessageTableConstruct(info.Field(&SoundClassInfo::messages), table_name);
  info->class_name = class_name;
  const GuestPtr<SoundOrderedContainer> handlers = info.Field(&SoundClassInfo::handlers);
  handlers->unused_12 = 0;
  // The false asks for unique keys, so one id has at most one handler.
  SoundTreeConstruct(handlers.Field(&SoundOrderedContainer::tree), kMessageEntryMapTree, false);
  return info;
}
VDK_GUEST_FUNCTION(kSoundClassInfoConstruct, SoundClassInfoConstruct);

// Fills a raw record from the shared registry, which the first pass of the loop builds if nothing
// has done so yet. The four standard tables go in before the class's own two messages; their ids
// end at 29, so 1100 and 1101 collide with none of them.
GuestPtr<SoundClassInfo> BuildClassInfoWithMessages1100(GuestPtr<SoundClassInfo> info) {
  vdk::guest::Enter<"BuildClassInfoWithMessages1100">();
  kSoundClassInfoConstruct(info, kEmitterTemplateClassName, ClassText(kTableName));
  const GuestPtr<MessageTable> table = info.Field(&SoundClassInfo::messages);
  for (uint32_t index = 0; index < kStandardMessageTableCount; ++index) {
    // Including copies the entries but records the registered table by address, so the descriptor
    // points into the registry from here on. A name the registry lacks yields 0, which the include
    // skips.
    kMessageTableInclude(table, kFindRegisteredMessageTable(kGetMessageTableRegistry(),
                                                            StandardMessageTableName(index)));
  }
  kMessageTableAddMessage(table, 1100, ClassText(kName1100), 0);
  kMessageTableAddMessage(table, 1101, ClassText(kName1101), 0);
  info->flag_a = 1;
  info->flag_b = 1;
  info->flag_c = 1;
  return info;
}

void ClassInfoWithMessages1100Destroy(GuestPtr<SoundClassInfo> info) {
  vdk::guest::Enter<"ClassInfoWithMessages1100Destroy">();
  kSoundClassInfoDestroy(info.address());
}

namespace {

uint32_t InitClassInfoWithMessages1100(uint32_t info) {
  return BuildClassInfoWithMessages1100(GuestPtr<SoundClassInfo>(info)).address();
}

// Describes the static to GetStaticClassInfo by plain addresses: the descriptor itself, the guard
// word 76 bytes after it, the exit routine and the builder.
constexpr StaticClassInfo kStatic1100{
    kClassInfoWithMessages1100.address() + offsetof(GuardedClassInfo, info),
    vdk::GuestPtr<vdk::be_u32>(kClassInfoWithMessages1100.address() +
                               offsetof(GuardedClassInfo, guard)),
    kDestroyClassInfoWithMessages1100AtExit.kAddress, InitClassInfoWithMessages1100};

}  // namespace

GuestPtr<SoundClassInfo> GetClassInfoWithMessages1100() {
  vdk::guest::Enter(kGetClassInfoWithMessages1100);
  return GuestPtr<SoundClassInfo>(GetStaticClassInfo(kStatic1100));
}
VDK_GUEST_FUNCTION(kGetClassInfoWithMessages1100, GetClassInfoWithMessages1100);

}  // namespace tavo::sound::framework
