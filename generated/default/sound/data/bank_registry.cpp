// The bank registry: banks by name, bank construction and deletion, and removing a bank from a
// running engine.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "sound/api/instances_records.h"
#include "sound/api/sound_api.h"
#include "sound/api/start_queue_records.h"
#include "sound/data/bank_registry_api.h"
#include "sound/data/sound_bank_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"

namespace tavo::sound::data {

using framework::SoundId;
using framework::SoundString;
using framework::SoundTree;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// Fills a new tree node from a name and bank pair. The name goes through the string copy, while
// the bank is copied as a bare address, so the node refers to the same bank as the source pair.
bool CopyEntry(uint32_t element, uint32_t source) {
  const auto& from = At<SoundBankEntry>(source);
  framework::kSoundStringCopy(GuestPtr<SoundString>(element), GuestPtr<SoundString>(source));
  At<SoundBankEntry>(element).bank = static_cast<uint32_t>(from.bank);
  return true;
}

// Releases the name only. Erasing a node leaves its bank alive, so whoever erases one must also
// destruct and free the bank, as RemoveSoundBank and DestroyAllSoundBanks do.
void DestroyEntry(uint32_t element) {
  framework::kSoundStringRelease(GuestPtr<SoundString>(element));
}

SoundBankEntry& EntryOf(uint32_t node) {
  return At<SoundBankEntry>(framework::SoundTreeElement(node));
}

// The result can be null: SoundBankRegistryGetOrCreate also inserts an entry when the bank's
// allocation failed, so callers test it before use.
GuestPtr<SoundBank> BankOf(uint32_t node) {
  return GuestPtr<SoundBank>(static_cast<uint32_t>(EntryOf(node).bank));
}

// A temporary SoundString key made from a name text (0 reads as the empty name), released when
// it goes out of scope.
class NameKey {
 public:
  explicit NameKey(uint32_t name) {
    if (name != 0) {
      framework::kSoundStringFromCString(key_.ptr(), name);
    } else {
      // Uses the shared empty buffer, the address that SoundStringIsEmpty compares against.
      key_->text = framework::SoundEmptyBuffer();
    }
  }
  ~NameKey() { framework::kSoundStringRelease(key_.ptr()); }
  NameKey(const NameKey&) = delete;
  NameKey& operator=(const NameKey&) = delete;

  uint32_t address() const { return key_.address(); }
  uint32_t text() const { return key_->text; }

 private:
  vdk::guest::StackLocal<SoundString> key_;
};

// The registry's node for the name, or 0.
uint32_t FindEntry(GuestPtr<SoundBankRegistry> registry, const NameKey& key) {
  // A registry without a head node, as SoundBankRegistryDestruct leaves it, counts as holding no
  // names.
  if (registry->head == 0) return 0;
  const uint32_t node = framework::SoundTreeFind(registry, kSoundBankRegistryOrder, key.address());
  // A failed search yields the end node, which is turned into 0 so that callers can test the
  // result directly.
  return node != framework::SoundTreeEnd(registry) ? node : 0;
}

// Calls visit(node) for each element node of the tree in order. Bounded by the count, so a
// damaged link structure ends the walk instead of looping.
template <typename Visit>
void ForEachNode(GuestPtr<SoundTree> tree, Visit visit) {
  if (tree->head == 0) return;
  const uint32_t end = framework::SoundTreeEnd(tree);
  uint32_t node = framework::SoundTreeBegin(tree);
  for (uint32_t left = tree->count; node != end && left != 0; --left) {
    // The successor is read before the visit, so a visitor may erase the node it is given.
    const uint32_t next = framework::SoundTreeNext(node);
    visit(node);
    node = next;
  }
}

GuestPtr<SoundTree> IdsOf(GuestPtr<SoundBank> bank) {
  return bank.Field(&SoundBank::ids);
}

// An object's id lies at a fixed offset inside the object, so its address is enough to look it up
// in the set. Address 0 matches nothing.
bool HoldsObjectId(GuestPtr<SoundTree> ids, uint32_t object) {
  return object != 0 &&
         SoundBankContains(ids, GuestPtr<SoundId>(object + framework::kRegisteredObjectIdOffset));
}

// Ids another bank lists leave the removed bank's set, so their objects survive its destruction.
void DropSharedIds(GuestPtr<SoundBankRegistry> registry, GuestPtr<SoundBank> removed) {
  // If the removed bank lists ids 1, 2 and 3 and another bank lists 2 and 4, the removed bank
  // keeps 1 and 3. RemoveSoundBank passes this reduced set on, so starts and sounds of shared
  // objects are left alone too.
  const GuestPtr<SoundTree> own = IdsOf(removed);
  ForEachNode(registry, [&](uint32_t entry) {
    const GuestPtr<SoundBank> other = BankOf(entry);
    // Without the second test the bank would be compared with itself and lose all its ids. It also
    // ensures that the erasures below never touch the tree being walked.
    if (!other || other == removed) return;
    ForEachNode(IdsOf(other), [&](uint32_t id_node) {
      if (own->head == 0) return;
      const uint32_t found =
          framework::SoundTreeFind(own, kSoundIdSetOrder, framework::SoundTreeElement(id_node));
      if (found != framework::SoundTreeEnd(own))
        framework::SoundTreeErase(own, kSoundIdSetOrder, found);
    });
  });
}

// The queue's nodes are engine records, but a damaged queue must not hang the removal.
constexpr uint32_t kMaxPendingStartsWalked = 1u << 20;

// Takes each queued start whose event is in the set out of the queue, leaving the others in their
// order.
void CancelPendingStarts(GuestPtr<SoundTree> ids) {
  GuestPtr<api::PendingSoundStart> node =
      PendingSoundStartNext(GuestPtr<api::PendingSoundStart>(0));
  for (uint32_t left = kMaxPendingStartsWalked; node && left != 0; --left) {
    // PendingSoundStartRemove reuses the next field as the free list link. Reading it after the
    // removal would lead the walk into the free nodes.
    const GuestPtr<api::PendingSoundStart> next(static_cast<uint32_t>(node->next));
    if (HoldsObjectId(ids, node->event)) PendingSoundStartRemove(node);
    node = next;
  }
}

// Every voice has at most as many sound nodes, and every slot as many voices, as this.
constexpr uint32_t kMaxListWalked = 1u << 16;

// The player's hook owner slot that says whether the player's hooks are to be told.
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t owner)> kHookOwnerHasWork;
// The player's named typed query.
inline constexpr vdk::guest::Method<3, void(uint32_t player, uint32_t name, uint32_t arguments)>
    kPlayerNamedQuery;

enum : uint32_t { kMessageStop = 1, kMessagePause = 2 };

// Works in two steps: a player owned by the startup object is first sent the named stop query and
// flushed, then the voice's callback records are searched for objects of the set. Only matching
// records get messages, so other sounds on the same voice are not addressed.
void StopVoice(GuestPtr<api::SoundInstanceVoice> voice, GuestPtr<SoundTree> ids,
               uint32_t startup_object) {
  const uint32_t player = voice->player;
  if (player == 0) return;
  if (startup_object != 0 && framework::kSoundObjectGetOwner(player) == startup_object) {
    kPlayerNamedQuery(player, *api::kStartupPlayerStopName, 0);
    api::kSoundPlayerFlush(player);
  }
  const uint32_t owner = api::kSoundPlayerHookOwner(player);
  // Only the low byte of the result carries the answer, so the upper bits are masked off before
  // the test.
  if ((kHookOwnerHasWork(owner) & 0xFFu) == 0) return;
  // The records are followed backwards through their previous links, starting from the link in the
  // voice's own callbacks field and ending at 0.
  uint32_t record = voice->callbacks.previous;
  for (uint32_t left = kMaxListWalked; record != 0 && left != 0; --left) {
    const auto& node = At<api::SoundCallbackRecord>(record);
    if (HoldsObjectId(ids, node.extra)) {
      // Each matching record gets the pause message first and the stop message second.
      api::kDispatchHookMessage(owner, kMessagePause, 0, record, -1);
      api::kDispatchHookMessage(owner, kMessageStop, 0, record, -1);
    }
    record = node.previous;
  }
}

// Descends from the instance registry to each instance, its slots and their voices, and leaves the
// matching to StopVoice. The startup object is read once and applies to the whole walk.
void StopPlayingSounds(GuestPtr<SoundTree> ids) {
  const GuestPtr<api::SoundInstanceRegistry> registry = api::GetSoundInstanceRegistry();
  const uint32_t startup_object = registry->startup_object_a;
  ForEachNode(registry.Field(&api::SoundInstanceRegistry::instances), [&](uint32_t entry) {
    const uint32_t instance =
        At<api::SoundInstanceEntry>(framework::SoundTreeElement(entry)).instance;
    if (instance == 0) return;
    uint32_t slot = At<api::SoundInstance>(instance).slots.next;
    for (uint32_t slots = kMaxListWalked; slot != 0 && slots != 0; --slots) {
      uint32_t voice = At<api::SoundInstanceSlot>(slot).voices.next;
      for (uint32_t voices = kMaxListWalked; voice != 0 && voices != 0; --voices) {
        StopVoice(GuestPtr<api::SoundInstanceVoice>(voice), ids, startup_object);
        voice = At<api::SoundInstanceVoice>(voice).next;
      }
      slot = At<api::SoundInstanceSlot>(slot).next;
    }
  });
}

// Five passes of two engine updates each; every update also advances the tick, so while the
// lock is held this is ten updates and the tick is left at 5.
void SettleEngine() {
  *api::kSoundUpdateTick = 0;
  do {
    api::kUpdateSoundEngine();
    api::kUpdateSoundEngine();
    *api::kSoundUpdateTick = *api::kSoundUpdateTick + 1;
  } while (*api::kSoundUpdateTick < 5);
}

}  // namespace

// The whole pair is stored in the node as its key, but the order looks at the name alone. As the
// name comes first in SoundBankEntry, a bare SoundString such as NameKey can serve as the search
// key.
const framework::SoundTreeDescriptor kSoundBankRegistryOrder{
    framework::SoundTreeKeyKind::kName, framework::kSoundTreeKeyOffset + sizeof(SoundBankEntry),
    CopyEntry, DestroyEntry};

// Repeated calls with one name return the same bank. The result is null when the bank could not be
// allocated or its entry could not be inserted.
GuestPtr<SoundBank> SoundBankRegistryGetOrCreate(GuestPtr<SoundBankRegistry> registry,
                                                 uint32_t name) {
  vdk::guest::Enter<"SoundBankRegistryGetOrCreate">();
  const NameKey key(name);
  if (const uint32_t node = FindEntry(registry, key)) return BankOf(node);

  GuestPtr<SoundBank> bank(framework::kSoundAlloc(sizeof(SoundBank)));
  if (bank) SoundBankConstruct(bank, key.text());
  // The pair only borrows the key's text and releases nothing itself. CopyEntry makes the node's
  // own string, so the key has to live until the insertion is done.
  vdk::guest::StackLocal<SoundBankEntry> pair;
  pair->name.text = key.text();
  pair->bank = bank.address();
  if (!framework::SoundTreeInsert(registry, kSoundBankRegistryOrder, pair.address()).inserted &&
      bank) {
    // Without a registry node nobody could ever remove the bank: give it back now.
    SoundBankDelete(bank, 1);
    return GuestPtr<SoundBank>(0);
  }
  return bank;
}

// Stops everything that uses the bank's unshared objects, lets the engine run, then takes the bank
// out of the registry and destroys it. An unknown name returns 0 before the lock is taken or any
// update runs.
uint32_t RemoveSoundBank(GuestPtr<SoundBankRegistry> registry, uint32_t name) {
  vdk::guest::Enter<"RemoveSoundBank">();
  uint32_t node = 0;
  {
    const NameKey key(name);
    node = FindEntry(registry, key);
  }
  if (node == 0) return 0;

  const GuestPtr<SoundBank> bank = BankOf(node);
  // Has to come before the cancelling and stopping below, which act on whatever ids are still in
  // the set.
  if (bank) DropSharedIds(registry, bank);

  api::kSoundEngineLockAcquire(0);
  if (bank) {
    CancelPendingStarts(IdsOf(bank));
    StopPlayingSounds(IdsOf(bank));
  }
  // The updates run after the stop messages and before the bank is destroyed, so the engine
  // processes its state while the bank's objects still exist.
  SettleEngine();
  playback::kSoundLimitGroupRegistryClear(playback::kGetSoundLimitGroupRegistry());
  // Erasing the node releases the name only, so the bank pointer read earlier is still good for
  // the destruction that follows.
  framework::SoundTreeErase(registry, kSoundBankRegistryOrder, node);
  if (bank) {
    SoundBankDestruct(bank);
    framework::kSoundFree(bank.address());
  }
  api::SoundEngineLockRelease();
  return 1;
}

// When several banks list the id, the first in the registry's name order wins. The walk still
// visits the remaining entries but no longer searches them. Null means that no bank lists it.
GuestPtr<SoundBank> FindSoundBankForId(GuestPtr<SoundBankRegistry> registry, GuestPtr<SoundId> id) {
  vdk::guest::Enter<"FindSoundBankForId">();
  GuestPtr<SoundBank> found(0);
  ForEachNode(registry, [&](uint32_t node) {
    const GuestPtr<SoundBank> bank = BankOf(node);
    if (!found && bank && SoundBankContains(IdsOf(bank), id) != 0) found = bank;
  });
  return found;
}

// Destroys the banks in one pass and erases the nodes afterwards. Unlike RemoveSoundBank, it does
// not itself take the engine lock, cancel pending starts or stop sounds. The result is 1 even for
// an empty registry.
uint32_t DestroyAllSoundBanks(GuestPtr<SoundBankRegistry> registry) {
  vdk::guest::Enter<"DestroyAllSoundBanks">();
  ForEachNode(registry, [&](uint32_t node) {
    const GuestPtr<SoundBank> bank = BankOf(node);
    if (!bank) return;
    SoundBankDestruct(bank);
    framework::kSoundFree(bank.address());
    // Clears the address so that the entry does not point at freed memory until its node is
    // erased.
    EntryOf(node).bank = 0;
  });
  if (registry->head != 0)
    framework::SoundTreeEraseRange(registry, kSoundBankRegistryOrder,
                                   framework::SoundTreeBegin(registry),
                                   framework::SoundTreeEnd(registry));
  return 1;
}

// The banks must go before the tree, because destroying the nodes releases only their names. The
// zeroed head makes later lookups and walks find nothing.
void SoundBankRegistryDestruct(GuestPtr<SoundBankRegistry> registry) {
  vdk::guest::Enter<"SoundBankRegistryDestruct">();
  DestroyAllSoundBanks(registry);
  framework::SoundTreeDestroy(registry, kSoundBankRegistryOrder);
  registry->head = 0;
  registry->count = 0;
}

// Builds the bank in memory the caller provides, with an empty id set that takes each id once.
// Name 0 gives the empty name.
GuestPtr<SoundBank> SoundBankConstruct(GuestPtr<SoundBank> bank, uint32_t name) {
  vdk::guest::Enter<"SoundBankConstruct">();
  framework::SoundTreeConstruct(IdsOf(bank), kSoundIdSetOrder, false);
  bank->unused_12 = 0;
  const GuestPtr<SoundString> string = bank.Field(&SoundBank::name);
  if (name != 0) {
    framework::kSoundStringFromCString(string, name);
  } else {
    string->text = framework::SoundEmptyBuffer();
  }
  return bank;
}

// Bit 0 of flags decides whether the memory is freed as well; with 0 the bank is only destructed
// in place. After a free, the returned pointer must not be dereferenced.
GuestPtr<SoundBank> SoundBankDelete(GuestPtr<SoundBank> bank, uint32_t flags) {
  vdk::guest::Enter<"SoundBankDelete">();
  SoundBankDestruct(bank);
  if ((flags & 1u) != 0) framework::kSoundFree(bank.address());
  return bank;
}

// The empty string sorts before every other: empty against "a" gives 1, "a" against empty gives 0,
// and two empty strings give 0. Only two non-empty names reach the key comparison.
uint32_t SoundStringLess(GuestPtr<SoundString> first, GuestPtr<SoundString> second) {
  vdk::guest::Enter<"SoundStringLess">();
  if (SoundStringIsEmpty(second) != 0) return 0;
  if (SoundStringIsEmpty(first) != 0) return 1;
  return framework::SoundTreeKeyLess(framework::SoundTreeKeyKind::kName, first.address(),
                                     second.address())
             ? 1u
             : 0u;
}

// Compares the buffer address and not the characters, so it recognises only strings that use the
// shared empty buffer.
uint32_t SoundStringIsEmpty(GuestPtr<SoundString> string) {
  vdk::guest::Enter<"SoundStringIsEmpty">();
  return string->text == framework::SoundEmptyBuffer() ? 1u : 0u;
}

// Unlinks the node and puts it at the front of the free list. With A, B and C queued, removing B
// links A and C to each other; removing a sole node sets head and tail to 0. The node must be in
// the queue, since its links are used to patch its neighbours.
void PendingSoundStartRemove(GuestPtr<api::PendingSoundStart> node) {
  vdk::guest::Enter<"PendingSoundStartRemove">();
  if (!node) return;
  api::PendingSoundStartQueue& queue = *api::kPendingSoundStartQueue;
  const uint32_t next = node->next;
  const uint32_t previous = node->previous;
  if (previous == 0) {
    queue.head = next;
  } else {
    At<api::PendingSoundStart>(previous).next = next;
  }
  if (next == 0) {
    queue.tail = previous;
  } else {
    At<api::PendingSoundStart>(next).previous = previous;
  }
  // Free nodes are chained through next alone, so previous is cleared.
  node->previous = 0;
  node->next = static_cast<uint32_t>(queue.free_nodes);
  queue.free_nodes = node.address();
}

// Null stands for the position before the first node, so passing it returns the queue's head. A
// null result means the end of the queue, or an empty one.
GuestPtr<api::PendingSoundStart> PendingSoundStartNext(GuestPtr<api::PendingSoundStart> node) {
  vdk::guest::Enter<"PendingSoundStartNext">();
  return GuestPtr<api::PendingSoundStart>(
      node ? static_cast<uint32_t>(node->next)
           : static_cast<uint32_t>(api::kPendingSoundStartQueue->head));
}

}  // namespace tavo::sound::data
