// The holder factory slot, the default factory and the interface bases.
#include "online/protocol_types/holder_factory.h"

#include <array>
#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/data_record.h"
#include "online/protocol_types/protocol_types_record_root_records.h"
#include "online/protocol_types/protocol_types_shared_methods.h"
#include "online/strings/allocation_wrappers.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;

// Keeps one process-wide word with the address of a factory object, and supplies a built-in
// factory and two interface classes whose tables lead guest calls to the functions here.
// InstallDefaultHolderFactory puts the built-in factory in the word; a user reads the word with
// HolderFactorySlot and passes it to CreateFromHolderFactory, which calls through that object's
// own table, so another factory class can stand in the word. The word starts at 0 and a framework
// reset returns it to 0, so the install has to run again before the word is used in a new
// generation.
constexpr std::array<uint32_t, 1> kInterfaceBaseASlots{kDeleteInterfaceBaseAEntry.kAddress};
constexpr std::array<uint32_t, 1> kInterfaceBaseBSlots{kDeleteInterfaceBaseBEntry.kAddress};
// The create entry has to stay at index 2, the slot CreateFromHolderFactory calls; index 1 holds 0
// and has no function to call.
constexpr std::array<uint32_t, 3> kDefaultFactorySlots{kDeleteDefaultHolderFactoryEntry.kAddress, 0,
                                                       kDefaultHolderFactoryCreateEntry.kAddress};
constinit const foundation::FrameworkClass kInterfaceBaseAClass{"InterfaceBaseA",
                                                                kInterfaceBaseASlots};
constinit const foundation::FrameworkClass kInterfaceBaseBClass{"InterfaceBaseB",
                                                                kInterfaceBaseBSlots};
constinit const foundation::FrameworkClass kDefaultFactoryClass{"DefaultHolderFactory",
                                                                kDefaultFactorySlots};
constinit const foundation::GenerationAddress kDefaultFactory;

std::atomic<uint32_t> g_factory_slot{0};

// The address in the word belongs to an object of the ending generation, so it must not survive
// into the next one.
void ForgetFactorySlot() {
  g_factory_slot = 0;
}
// Only the initialiser's side effect matters: it registers the reset function during static
// initialisation.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ForgetFactorySlot);

}  // namespace

uint32_t HolderFactorySlot() {
  return g_factory_slot;
}

void InstallDefaultHolderFactory() {
  vdk::guest::Enter<"InstallDefaultHolderFactory">();
  g_factory_slot = GetDefaultHolderFactory();
}

uint32_t GetDefaultHolderFactory() {
  return kDefaultFactory.Get([] {
    const uint32_t made = vdk::crt::Malloc(4);
    if (made == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the default holder factory");
      return 0u;
    }
    // The object has no data, so its four bytes are just the table word, stored big-endian as the
    // guest reads it.
    At<vdk::be_u32>(made) = kDefaultFactoryClass.Table();
    return made;
  });
}

void DefaultHolderFactoryCreate(uint32_t /*factory*/, uint32_t out) {
  vdk::guest::Enter(kDefaultHolderFactoryCreateEntry);
  const uint32_t created =
      core_runtime::FrameworkNew(sizeof(RecordRootRecord), core_runtime::kNoSourceFile, 0);
  // A failed allocation skips the initialiser but still reaches the store, so `out` is overwritten
  // either way and a caller can test it for 0.
  if (created != 0) RecordInterfaceInit(created);
  At<vdk::be_u32>(out) = created;
}
VDK_GUEST_FUNCTION(kDefaultHolderFactoryCreateEntry, DefaultHolderFactoryCreate);

void CreateFromHolderFactory(uint32_t factory, uint32_t out) {
  // The table is read from `factory` itself, so it must be the address of a live factory object,
  // not the 0 of an empty slot.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHolderFactoryCreateSlot, factory, out);
}

uint32_t InterfaceBaseATable() {
  return kInterfaceBaseAClass.Table();
}

uint32_t InterfaceBaseBTable() {
  return kInterfaceBaseBClass.Table();
}

uint32_t DefaultHolderFactoryTable() {
  return kDefaultFactoryClass.Table();
}

void DestroyInterfaceBaseA(uint32_t object) {
  vdk::guest::Enter<"DestroyInterfaceBaseA">();
  At<vdk::be_u32>(object) = InterfaceBaseATable();
}

void DestroyInterfaceBaseB(uint32_t object) {
  vdk::guest::Enter<"DestroyInterfaceBaseB">();
  At<vdk::be_u32>(object) = InterfaceBaseBTable();
}

uint32_t DeleteInterfaceBaseA(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteInterfaceBaseAEntry);
  return strings::DeleteRestoringTable(object, flags, InterfaceBaseATable());
}
VDK_GUEST_FUNCTION(kDeleteInterfaceBaseAEntry, DeleteInterfaceBaseA);

uint32_t DeleteInterfaceBaseB(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteInterfaceBaseBEntry);
  return strings::DeleteRestoringTable(object, flags, InterfaceBaseBTable());
}
VDK_GUEST_FUNCTION(kDeleteInterfaceBaseBEntry, DeleteInterfaceBaseB);

// The flags are ignored even with bit 0 set, because GetDefaultHolderFactory keeps handing out
// this same block. Afterwards the object carries InterfaceBaseA's table, which has one slot, so it
// can no longer be used to create holders.
uint32_t DeleteDefaultHolderFactory(uint32_t object, uint32_t /*flags*/) {
  vdk::guest::Enter(kDeleteDefaultHolderFactoryEntry);
  DestroyInterfaceBaseA(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteDefaultHolderFactoryEntry, DeleteDefaultHolderFactory);

}  // namespace tavo::online::protocol_types
