// The serial configuration: the one object whose mode word and swap flag decide the byte order of
// every stream scalar, and its map from a 32-bit key to the configuration record a bank load
// registers while it runs.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/exit.h>

#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/streams/serial_config_api.h"

namespace tavo::sound::streams {
namespace {

using framework::SoundTree;
using framework::SoundTreeDescriptor;
using framework::SoundTreeKeyKind;
using vdk::GuestPtr;
using vdk::guest::At;

// Unique unsigned 32-bit keys; the record address is copied with the key.
constexpr SoundTreeDescriptor kRecordMap{.key_kind = SoundTreeKeyKind::kUnsigned32,
                                         .node_size = kSerialConfigNodeSize};

// The tree routines take the address of the map itself, not of the configuration, so each method
// here goes through this step. With `records` at +4, the configuration at 0x82887E8C has its map
// at 0x82887E90.
GuestPtr<SoundTree> MapOf(uint32_t config) {
  return GuestPtr<SoundTree>{config + static_cast<uint32_t>(offsetof(SerialConfig, records))};
}

GuestPtr<SerialConfig> ConfigAt(uint32_t config) {
  return GuestPtr<SerialConfig>{config};
}

// Builds the configuration if nothing has used it yet, so the record routines below need no set-up
// call before them.
uint32_t Config() {
  return SerialConfigForStreams().address();
}

}  // namespace

// ---- The record map.

bool SerialConfigMapInsert(uint32_t map, uint32_t key, uint32_t record) {
  // The tree reads its key and element through guest addresses, so the pair is laid out in a guest
  // stack slot. The slot lasts only for this call, which is enough because the tree copies the
  // pair into its node.
  vdk::guest::StackLocal<SerialConfigEntry> entry;
  entry->key = key;
  entry->record = record;
  // False covers both a key already present and a map that refuses the insertion; the caller
  // cannot tell the two apart.
  return framework::SoundTreeInsert(GuestPtr<SoundTree>{map}, kRecordMap, entry.address()).inserted;
}

uint32_t SerialConfigMapFind(uint32_t map, uint32_t key) {
  const GuestPtr<SoundTree> tree{map};
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = key;
  const uint32_t node = framework::SoundTreeFind(tree, kRecordMap, cell.address());
  // A missing key gives the end node, which holds no entry, so this test must come before the
  // element is read.
  if (node == framework::SoundTreeEnd(tree)) return 0;
  // The element starts at +16 of the node and `record` is its second word, so the address returned
  // is the word at node + 20.
  return At<SerialConfigEntry>(framework::SoundTreeElement(node)).record;
}

uint32_t SerialConfigMapErase(uint32_t map, uint32_t key) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = key;
  // Keys are unique, so the count is 0 or 1.
  return framework::SoundTreeEraseKey(GuestPtr<SoundTree>{map}, kRecordMap, cell.address());
}

void SerialConfigMapClear(uint32_t map) {
  // The map holds only the addresses of records, so the records themselves are neither destroyed
  // nor released here.
  framework::SoundTreeDestroy(GuestPtr<SoundTree>{map}, kRecordMap);
}

// ---- The configuration.

// When the head node cannot be allocated the map stays empty (head 0) and refuses every
// registration; the settings are usable all the same.
uint32_t SerialConfigConstruct(uint32_t config) {
  vdk::guest::Enter(kSerialConfigConstruct);
  const GuestPtr<SerialConfig> self = ConfigAt(config);
  self->table = kSerialConfigTable;
  framework::SoundTreeConstruct(MapOf(config), kRecordMap, false);
  self->records.flag = 0;
  self->flag = 0;
  self->mode_word = 0;
  self->swap_flag = 0;
  return config;
}
VDK_GUEST_FUNCTION(kSerialConfigConstruct, SerialConfigConstruct);

// The guard is a plain word, as every user runs under the sound engine's lock.
uint32_t GetSerialConfig() {
  vdk::guest::Enter(kGetSerialConfig);
  const uint32_t guard = *kSerialConfigGuard;
  // The built bit is set before the construction below, so a nested call would return the address
  // instead of constructing again. It also keeps the exit routine from being added more than once.
  // The other bits of the guard word are kept.
  if ((guard & kSerialConfigGuardBuilt) != 0) return kSerialConfig.address();
  *kSerialConfigGuard = guard | kSerialConfigGuardBuilt;
  SerialConfigConstruct(kSerialConfig.address());
  vdk::crt::Atexit(kSerialConfigAtExit.kAddress);
  return kSerialConfig.address();
}
VDK_GUEST_FUNCTION(kGetSerialConfig, GetSerialConfig);

void SerialConfigAtExit() {
  vdk::guest::Enter(kSerialConfigAtExit);
  kSerialConfigDestruct(kSerialConfig.address());
}
VDK_GUEST_FUNCTION(kSerialConfigAtExit, SerialConfigAtExit);

void SerialConfigDestruct(uint32_t config) {
  vdk::guest::Enter(kSerialConfigDestruct);
  // Puts this class's own table in place before the map is torn down, so a slot call on the object
  // from here on uses that table. The object's own storage is not freed.
  ConfigAt(config)->table = kSerialConfigTable;
  SerialConfigMapClear(MapOf(config).address());
}
VDK_GUEST_FUNCTION(kSerialConfigDestruct, SerialConfigDestruct);

int32_t GetSerialModeWord(uint32_t config) {
  vdk::guest::Enter(kGetSerialModeWord);
  return ConfigAt(config)->mode_word;
}
VDK_GUEST_FUNCTION(kGetSerialModeWord, GetSerialModeWord);

uint8_t GetSerialSwapFlag(uint32_t config) {
  vdk::guest::Enter(kGetSerialSwapFlag);
  return ConfigAt(config)->swap_flag;
}
VDK_GUEST_FUNCTION(kGetSerialSwapFlag, GetSerialSwapFlag);

void SerialConfigSetFlag(uint32_t config, uint8_t flag) {
  vdk::guest::Enter(kSerialConfigSetFlag);
  ConfigAt(config)->flag = flag;
}
VDK_GUEST_FUNCTION(kSerialConfigSetFlag, SerialConfigSetFlag);

void SerialConfigSetModeWord(uint32_t config, uint32_t word) {
  vdk::guest::Enter(kSerialConfigSetModeWord);
  // `word` is the guest address of the value, unlike the two flag setters, which take the value
  // itself. To set mode 1, the caller passes the address of a word holding 1.
  ConfigAt(config)->mode_word = At<vdk::be_s32>(word);
}
VDK_GUEST_FUNCTION(kSerialConfigSetModeWord, SerialConfigSetModeWord);

void SerialConfigSetSwapFlag(uint32_t config, uint8_t flag) {
  vdk::guest::Enter(kSerialConfigSetSwapFlag);
  ConfigAt(config)->swap_flag = flag;
}
VDK_GUEST_FUNCTION(kSerialConfigSetSwapFlag, SerialConfigSetSwapFlag);

uint32_t SerialConfigFind(uint32_t config, uint32_t key) {
  vdk::guest::Enter(kSerialConfigFind);
  return SerialConfigMapFind(MapOf(config).address(), key);
}
VDK_GUEST_FUNCTION(kSerialConfigFind, SerialConfigFind);

uint32_t SerialConfigRemove(uint32_t config, uint32_t key) {
  vdk::guest::Enter(kSerialConfigRemove);
  // Turns the erased count into the slot's answer: 1 if the key was filed, 0 if it was not.
  return SerialConfigMapErase(MapOf(config).address(), key) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSerialConfigRemove, SerialConfigRemove);

void SerialConfigRegister(uint32_t config, uint32_t record) {
  vdk::guest::Enter(kSerialConfigRegister);
  // The insertion result is dropped, so a caller is not told when the key was taken. If records A
  // and B both have key 7 and A came first, a find for 7 keeps giving A.
  SerialConfigMapInsert(MapOf(config).address(), At<SerialConfigRecord>(record).key, record);
}
VDK_GUEST_FUNCTION(kSerialConfigRegister, SerialConfigRegister);

uint32_t SerialConfigFindRecord(uint32_t key) {
  vdk::guest::Enter(kSerialConfigFindRecord);
  // Goes through the table slot, so the function the table names does the search. A first call
  // made before any registration constructs the configuration and searches an empty map.
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kSerialConfigSlotFind, Config(), key);
}
VDK_GUEST_FUNCTION(kSerialConfigFindRecord, SerialConfigFindRecord);

uint32_t SerialConfigCallSlot3() {
  vdk::guest::Enter(kSerialConfigCallSlot3);
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kSerialConfigSlotUnnamed, Config());
}
VDK_GUEST_FUNCTION(kSerialConfigCallSlot3, SerialConfigCallSlot3);

// ---- The records. Registration and removal go through the configuration's table.

uint32_t SerialConfigRecordConstruct(uint32_t record, uint8_t flag, uint32_t name, uint32_t key,
                                     uint32_t value) {
  vdk::guest::Enter(kSerialConfigRecordConstruct);
  const GuestPtr<SerialConfigRecord> self{record};
  // The name is the record's first field, so the record's address also serves as the string's
  // address.
  const framework::SoundStringPtr string{record};
  // A null name takes the shared empty string's word, so `text` is set on both paths before the
  // record is registered.
  if (name != 0)
    framework::kSoundStringFromCString(string, name);
  else
    self->name.text = *framework::kSoundEmptyStringWord;
  self->flag = flag;
  self->key = key;
  self->value = value;
  // Registration comes last because the slot reads the key out of the record, and from then on a
  // find can hand the record to other code.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kSerialConfigSlotRegister, Config(), record);
  return record;
}
VDK_GUEST_FUNCTION(kSerialConfigRecordConstruct, SerialConfigRecordConstruct);

void SerialConfigRecordDestruct(uint32_t record) {
  vdk::guest::Enter(kSerialConfigRecordDestruct);
  // The entry is taken out while the name is still held, so a find cannot return a record whose
  // name is already released. Removal goes by key alone, and a key that is not filed is no error:
  // the answer is ignored.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kSerialConfigSlotRemove, Config(),
                                                       At<SerialConfigRecord>(record).key);
  framework::kSoundStringRelease(framework::SoundStringPtr{record});
}
VDK_GUEST_FUNCTION(kSerialConfigRecordDestruct, SerialConfigRecordDestruct);

void SerialConfigRecordDestructUnwind(uint32_t record) {
  vdk::guest::Enter(kSerialConfigRecordDestructUnwind);
  // Only the name is released; the map is not touched on this path.
  framework::kSoundStringRelease(framework::SoundStringPtr{record});
}
VDK_GUEST_FUNCTION(kSerialConfigRecordDestructUnwind, SerialConfigRecordDestructUnwind);

void SoundWordTripleSet(uint32_t record, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter(kSoundWordTripleSet);
  // The arguments are stored rotated, not in the order passed: a = 10, b = 20, c = 30 leaves the
  // words 20, 30, 10.
  At<vdk::be_u32>(record) = b;
  At<vdk::be_u32>(record + 4) = c;
  At<vdk::be_u32>(record + 8) = a;
}
VDK_GUEST_FUNCTION(kSoundWordTripleSet, SoundWordTripleSet);

}  // namespace tavo::sound::streams
