// The descriptors of the built-in object classes, each built in its static home on the first
// call of its getter, and the teardown every descriptor of the engine uses.
#include <cstddef>
#include <cstdint>
#include <span>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/descriptors/message_tables_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/undo_on_unwind_internal.h"

namespace tavo::sound::framework {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;

// Builds four class descriptors in fixed static memory, each on the first call of its getter, and
// holds the teardown they share. A getter passes its StaticClassInfo row to GetStaticClassInfo,
// which tests bit 0 of the guard word, runs the row's init function and then registers the row's
// exit routine. The init functions differ only in the DescriptorContents they hand to
// BuildDescriptor. Exit routines, unwind steps and object destructors all end in
// SoundClassInfoDestroy, which empties the maps one by one through ReleaseMap.
void ReleaseMap(uint32_t map, const SoundTreeDescriptor& shape) {
  const GuestPtr<SoundTree> tree{map};
  // A head of 0 means the map owns no block, so there is no tree to walk. Because head and count
  // are zeroed afterwards, releasing the same map twice does nothing the second time.
  if (tree->head != 0) SoundTreeDestroy(tree, shape);
  tree->head = 0;
  tree->count = 0;
}

// The standard tables the classes of this file include, in the order each build includes them.
constexpr uint32_t kPropertyA = kMessageTableName0To4;
// The three constants are addresses of name texts, not of tables; BuildDescriptor looks each one
// up in the registry.
constexpr uint32_t kPropertyB = kMessageTableName6To23;
constexpr uint32_t kPropertyC = kMessageTableName5;

// A message the class adds itself: its id and the guest address of its name text. The mark byte is
// not kept here, since BuildDescriptor passes 0 for each of them.
struct Message {
  uint32_t id;
  uint32_t name;
};

// Everything that distinguishes one descriptor from another, as constant data. The spans refer to
// the constexpr arrays below, which have static storage and so outlive every build.
struct DescriptorContents {
  uint32_t class_name;
  uint32_t second_name;
  std::span<const uint32_t> properties;
  std::span<const Message> messages;
  bool flags_set;  // flags A and C set to 1 (B stays 0)
};

// With all three tables found, the class gets 5 + 16 + 1 = 22 included ids (0 to 19, 22 and 23)
// and then its own two, 24 entries in total.
constexpr uint32_t kProperties1004[] = {kPropertyA, kPropertyB, kPropertyC};
constexpr Message kMessages1004[] = {{1004, 0x8200B67C}, {1005, 0x8200B668}};
constexpr uint32_t kPropertiesAB[] = {kPropertyA, kPropertyB};
// In the order of registration; the table orders them by id.
constexpr Message kMessages1009[] = {
    {1002, 0x8200BD14}, {1003, 0x8200BCF0}, {1014, 0x8200BCC8}, {1004, 0x8200BCB0},
    {1005, 0x8200BC9C}, {1006, 0x8200BC60}, {1007, 0x8200BC34}, {1008, 0x8200BBFC},
    {1009, 0x8200BBD0}, {1010, 0x8200BB98}, {1011, 0x8200BB6C}, {1012, 0x8200BB34},
    {1013, 0x8200BB08},
};

constexpr DescriptorContents kContents1004{0x8200B6C0, 0x8200B6D0, kProperties1004, kMessages1004,
                                           true};
// Nothing is included or added, and with flags_set false the three flags keep whatever the
// constructor left in them.
constexpr DescriptorContents kContentsNoMessages{0x8200B748, 0x8200B758, {}, {}, false};
constexpr DescriptorContents kContents1009{0x8200BD2C, 0x8200BD3C, kPropertiesAB, kMessages1009,
                                           true};
constexpr DescriptorContents kContentsKeyedSelector{
    0x8200BEA0, 0x8200BEB0, kPropertiesAB, {}, true};

// Builds in place at the given address. The constructor must run first, because the includes and
// additions write into the maps it sets up. Includes come before the class's own messages, and a
// table keeps the first entry of an id, so an included message would win over an own one with the
// same id; the own ids here start at 1002, well above the included ones, which end at 23.
uint32_t BuildDescriptor(uint32_t descriptor, const DescriptorContents& contents) {
  const GuestPtr<SoundClassInfo> info{descriptor};
  kSoundClassInfoConstruct(info, contents.class_name, contents.second_name);
  const GuestPtr<MessageTable> messages = info.Field(&SoundClassInfo::messages);
  // A name the registry does not hold finds 0, which the include ignores.
  for (const uint32_t property : contents.properties) {
    // The first call anywhere builds the registry and later calls return the same one, so asking
    // again on each pass is harmless. A class without properties never touches the registry from
    // here.
    const GuestPtr<MessageTableRegistry> registry = kGetMessageTableRegistry();
    kMessageTableInclude(messages, kFindRegisteredMessageTable(registry, property));
  }
  // Additions go through the table's map, so the listed order does not matter: 1014 stands third
  // in kMessages1009 yet sorts last.
  for (const Message& message : contents.messages)
    kMessageTableAddMessage(messages, message.id, message.name, 0);
  if (contents.flags_set) {
    info->flag_a = 1;
    info->flag_b = 0;
    info->flag_c = 1;
  }
  return descriptor;
}

}  // namespace

// This and the three init functions below build at whatever address they receive. They neither
// test nor set a guard, so calling one directly on a live static descriptor would construct over
// maps still in use.
uint32_t InitClassInfoWithMessages1004(uint32_t descriptor) {
  vdk::guest::Enter(kInitClassInfoWithMessages1004);
  return BuildDescriptor(descriptor, kContents1004);
}
VDK_GUEST_FUNCTION(kInitClassInfoWithMessages1004, InitClassInfoWithMessages1004);

uint32_t InitClassInfoNoMessages(uint32_t descriptor) {
  vdk::guest::Enter(kInitClassInfoNoMessages);
  return BuildDescriptor(descriptor, kContentsNoMessages);
}
VDK_GUEST_FUNCTION(kInitClassInfoNoMessages, InitClassInfoNoMessages);

uint32_t InitClassInfoWithMessages1009(uint32_t descriptor) {
  vdk::guest::Enter(kInitClassInfoWithMessages1009);
  return BuildDescriptor(descriptor, kContents1009);
}
VDK_GUEST_FUNCTION(kInitClassInfoWithMessages1009, InitClassInfoWithMessages1009);

// Includes ids 0 to 4 and 6 to 23 (without 20 and 21) but not id 5, and adds no message of its
// own: 21 entries.
uint32_t InitKeyedSelectorClassInfo(uint32_t descriptor) {
  vdk::guest::Enter(kInitKeyedSelectorClassInfo);
  return BuildDescriptor(descriptor, kContentsKeyedSelector);
}
VDK_GUEST_FUNCTION(kInitKeyedSelectorClassInfo, InitKeyedSelectorClassInfo);

// Takes the address of the message table, not of the descriptor around it. The name maps hold
// addresses of tables they do not own, so releasing them frees their nodes and leaves the included
// tables alone.
void SoundClassInfoTablesDestroy(uint32_t table_block) {
  vdk::guest::Enter(kSoundClassInfoTablesDestroy);
  ReleaseMap(table_block + offsetof(MessageTable, nested_includes), kMessageTableNameMapTree);
  ReleaseMap(table_block + offsetof(MessageTable, includes), kMessageTableNameMapTree);
  ReleaseMap(table_block + offsetof(MessageTable, entries), kMessageEntryMapTree);
}
VDK_GUEST_FUNCTION(kSoundClassInfoTablesDestroy, SoundClassInfoTablesDestroy);

void SoundClassInfoDestroy(uint32_t descriptor) {
  vdk::guest::Enter(kSoundClassInfoDestroy);
  // The handler map uses the entry-map shape because its elements are the same 12-byte records,
  // with a handler address where the name would be.
  ReleaseMap(descriptor + offsetof(SoundClassInfo, handlers), kMessageEntryMapTree);
  SoundClassInfoTablesDestroy(descriptor + offsetof(SoundClassInfo, messages));
}
VDK_GUEST_FUNCTION(kSoundClassInfoDestroy, SoundClassInfoDestroy);

// ---- The static descriptors, their getters, exit routines and unwind steps.

namespace {

// Registered with the C runtime's exit-time list when a descriptor is built.
inline constexpr vdk::guest::Entry<0x828097A8, void()> kClassInfoWithMessages1004AtExit;
inline constexpr vdk::guest::Entry<0x828097B8, void()> kClassInfoNoMessagesAtExit;
inline constexpr vdk::guest::Entry<0x82809838, void()> kClassInfoWithMessages1009AtExit;
inline constexpr vdk::guest::Entry<0x82809858, void()> kKeyedSelectorClassInfoAtExit;
// Steps an exception runs while it leaves a build: the partial descriptor released, the guard's
// bit 0 cleared.
inline constexpr vdk::guest::Entry<0x821580BC, void()> kClassInfoWithMessages1004UndoBuild;
inline constexpr vdk::guest::Entry<0x82158168, void()> kClassInfoWithMessages1004UndoGuard;
// The set is uneven: the class without messages has only a guard step and the keyed selector only
// a build step. The undo in GetStaticClassInfo does both for every descriptor.
inline constexpr vdk::guest::Entry<0x82158250, void()> kClassInfoNoMessagesUndoGuard;
inline constexpr vdk::guest::Entry<0x8215C700, void()> kClassInfoWithMessages1009UndoBuild;
inline constexpr vdk::guest::Entry<0x8215C7A8, void()> kClassInfoWithMessages1009UndoGuard;
inline constexpr vdk::guest::Entry<0x8215CFF8, void()> kKeyedSelectorClassInfoUndoBuild;
// The destructors of the four descriptor objects: each hands its argument to the teardown.
inline constexpr vdk::guest::EntrySet<0x82157FD8, 0x82158188, 0x8215C530, 0x8215CF60>
    kClassInfoObjectDestructors;

// Each row ties together the parts of one descriptor. The guard word directly follows the
// descriptor: the handler map at +60 takes 16 bytes, so the guard is at +76.
constexpr StaticClassInfo kStatic1004{kClassInfoWithMessages1004, kClassInfoWithMessages1004Guard,
                                      kClassInfoWithMessages1004AtExit.kAddress,
                                      InitClassInfoWithMessages1004};
constexpr StaticClassInfo kStaticNoMessages{kClassInfoNoMessages, kClassInfoNoMessagesGuard,
                                            kClassInfoNoMessagesAtExit.kAddress,
                                            InitClassInfoNoMessages};
constexpr StaticClassInfo kStatic1009{kClassInfoWithMessages1009, kClassInfoWithMessages1009Guard,
                                      kClassInfoWithMessages1009AtExit.kAddress,
                                      InitClassInfoWithMessages1009};
constexpr StaticClassInfo kStaticKeyedSelector{
    kKeyedSelectorClassInfo, kKeyedSelectorClassInfoGuard, kKeyedSelectorClassInfoAtExit.kAddress,
    InitKeyedSelectorClassInfo};

void ClearBuiltBit(const StaticClassInfo& d) {
  *d.guard = *d.guard & ~uint32_t{1};
}

}  // namespace

// No lock: first calls come from one thread.
uint32_t GetStaticClassInfo(const StaticClassInfo& d) {
  // Past the early return bit 0 is known to be clear, so adding 1 sets it without a carry and
  // leaves the other bits alone: 0 becomes 1, 6 becomes 7.
  const uint32_t guard = *d.guard;
  // The bit is set before the build starts, so a nested call made during the build returns here
  // with the unfinished descriptor instead of building recursively.
  if ((guard & 1) != 0) return d.info;
  *d.guard = guard + 1;
  // A build an exception leaves is undone, so that the next call builds again.
  UndoOnUnwind undo([&d] {
    // Releases what the partial build allocated before the guard is reopened; otherwise the next
    // build would construct over maps that still own nodes.
    SoundClassInfoDestroy(d.info);
    ClearBuiltBit(d);
  });
  d.init(d.info);
  undo.Disarm();
  // Registered only after a completed build, so a failed attempt leaves no exit routine behind and
  // a later success adds just one.
  vdk::crt::Atexit(d.exit_routine);
  return d.info;
}

namespace {

// Exit routines take no argument, so the descriptor is bound as a template parameter and each
// instantiation is a separate void() function. The guard bit is left as it is.
template <const auto& kEntryOf, const StaticClassInfo& kStatic>
void DestroyStatic() {
  vdk::guest::Enter(kEntryOf);
  SoundClassInfoDestroy(kStatic.info);
}

// Clears only the guard bit and does not release the descriptor; that is the build step's part.
template <const auto& kEntryOf, const StaticClassInfo& kStatic>
void ClearStaticGuard() {
  vdk::guest::Enter(kEntryOf);
  ClearBuiltBit(kStatic);
}

// Each constant holds a pointer to one instantiation. The names also keep the comma of the
// template argument list out of the registration macro, where it would split the argument.
constexpr auto ClassInfoWithMessages1004AtExit =
    DestroyStatic<kClassInfoWithMessages1004AtExit, kStatic1004>;
constexpr auto ClassInfoNoMessagesAtExit =
    DestroyStatic<kClassInfoNoMessagesAtExit, kStaticNoMessages>;
constexpr auto ClassInfoWithMessages1009AtExit =
    DestroyStatic<kClassInfoWithMessages1009AtExit, kStatic1009>;
constexpr auto KeyedSelectorClassInfoAtExit =
    DestroyStatic<kKeyedSelectorClassInfoAtExit, kStaticKeyedSelector>;
constexpr auto ClassInfoWithMessages1004UndoBuild =
    DestroyStatic<kClassInfoWithMessages1004UndoBuild, kStatic1004>;
constexpr auto ClassInfoWithMessages1009UndoBuild =
    DestroyStatic<kClassInfoWithMessages1009UndoBuild, kStatic1009>;
constexpr auto KeyedSelectorClassInfoUndoBuild =
    DestroyStatic<kKeyedSelectorClassInfoUndoBuild, kStaticKeyedSelector>;
constexpr auto ClassInfoWithMessages1004UndoGuard =
    ClearStaticGuard<kClassInfoWithMessages1004UndoGuard, kStatic1004>;
constexpr auto ClassInfoNoMessagesUndoGuard =
    ClearStaticGuard<kClassInfoNoMessagesUndoGuard, kStaticNoMessages>;
constexpr auto ClassInfoWithMessages1009UndoGuard =
    ClearStaticGuard<kClassInfoWithMessages1009UndoGuard, kStatic1009>;

}  // namespace

// The dereference turns the stored pointer back into the function it points to.
VDK_GUEST_FUNCTION(kClassInfoWithMessages1004AtExit, *ClassInfoWithMessages1004AtExit);
VDK_GUEST_FUNCTION(kClassInfoNoMessagesAtExit, *ClassInfoNoMessagesAtExit);
VDK_GUEST_FUNCTION(kClassInfoWithMessages1009AtExit, *ClassInfoWithMessages1009AtExit);
VDK_GUEST_FUNCTION(kKeyedSelectorClassInfoAtExit, *KeyedSelectorClassInfoAtExit);
VDK_GUEST_FUNCTION(kClassInfoWithMessages1004UndoBuild, *ClassInfoWithMessages1004UndoBuild);
VDK_GUEST_FUNCTION(kClassInfoWithMessages1009UndoBuild, *ClassInfoWithMessages1009UndoBuild);
VDK_GUEST_FUNCTION(kKeyedSelectorClassInfoUndoBuild, *KeyedSelectorClassInfoUndoBuild);
VDK_GUEST_FUNCTION(kClassInfoWithMessages1004UndoGuard, *ClassInfoWithMessages1004UndoGuard);
VDK_GUEST_FUNCTION(kClassInfoNoMessagesUndoGuard, *ClassInfoNoMessagesUndoGuard);
VDK_GUEST_FUNCTION(kClassInfoWithMessages1009UndoGuard, *ClassInfoWithMessages1009UndoGuard);

// One body serves all four destructor addresses, since the descriptor arrives as an argument. No
// guard is touched.
void ClassInfoObjectDestruct(uint32_t descriptor) {
  vdk::guest::Enter(kClassInfoObjectDestructors);
  SoundClassInfoDestroy(descriptor);
}
VDK_GUEST_FUNCTION(kClassInfoObjectDestructors, ClassInfoObjectDestruct);

// The getters differ only in the row they pass; after the first build a call costs one guard test.
uint32_t GetClassInfoWithMessages1004() {
  vdk::guest::Enter(kGetClassInfoWithMessages1004);
  return GetStaticClassInfo(kStatic1004);
}
VDK_GUEST_FUNCTION(kGetClassInfoWithMessages1004, GetClassInfoWithMessages1004);

uint32_t GetClassInfoNoMessages() {
  vdk::guest::Enter(kGetClassInfoNoMessages);
  return GetStaticClassInfo(kStaticNoMessages);
}
VDK_GUEST_FUNCTION(kGetClassInfoNoMessages, GetClassInfoNoMessages);

uint32_t GetClassInfoWithMessages1009() {
  vdk::guest::Enter(kGetClassInfoWithMessages1009);
  return GetStaticClassInfo(kStatic1009);
}
VDK_GUEST_FUNCTION(kGetClassInfoWithMessages1009, GetClassInfoWithMessages1009);

uint32_t GetKeyedSelectorClassInfo() {
  vdk::guest::Enter(kGetKeyedSelectorClassInfo);
  return GetStaticClassInfo(kStaticKeyedSelector);
}
VDK_GUEST_FUNCTION(kGetKeyedSelectorClassInfo, GetKeyedSelectorClassInfo);

}  // namespace tavo::sound::framework
