// The holder factory cell and the interface bases.
#include "online/protocol_types/small_types/holder_factory.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/prototypes/prototype_registry.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/small_types/protocol_types_shared_methods.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;

// Keeps one guest word holding the process's holder factory and uses it to read polymorphic
// objects out of messages. FactoryCell makes the word, InstallDefaultHolderFactory stores the
// static prototype registry in it, and FillHolderFromFactory fetches the factory, calls its read
// method and moves the object made into the caller's holder. Installation has to come first: until
// then the cell reads 0 and a fill is refused. The two interface base classes are independent of
// the cell; their one-slot tables name the deleting destructors registered with the guest below.
constexpr std::array<uint32_t, 1> kInterfaceBaseASlots{kDeleteInterfaceBaseAEntry.kAddress};
constexpr std::array<uint32_t, 1> kInterfaceBaseBSlots{kDeleteInterfaceBaseBEntry.kAddress};
constinit const foundation::FrameworkClass kInterfaceBaseAClass{"InterfaceBaseA",
                                                                kInterfaceBaseASlots};
constinit const foundation::FrameworkClass kInterfaceBaseBClass{"InterfaceBaseB",
                                                                kInterfaceBaseBSlots};
constinit const foundation::GenerationAddress kFactoryCell;

uint32_t FactoryCell() {
  return kFactoryCell.Get([] {
    const uint32_t made = vdk::crt::Malloc(4);
    if (made == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the holder factory cell");
      return 0u;
    }
    // Malloc hands out memory with unspecified contents, so the word is cleared here;
    // HolderFactorySlot takes 0 to mean that no factory is installed.
    At<vdk::be_u32>(made) = 0;
    return made;
  });
}

}  // namespace

uint32_t HolderFactorySlot() {
  const uint32_t cell = FactoryCell();
  // A cell that could not be allocated and a cell not yet filled both read as 0, so callers have
  // one value to test.
  return cell != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(cell)) : 0;
}

uint32_t InstallDefaultHolderFactory() {
  vdk::guest::Enter<"InstallDefaultHolderFactory">();
  const uint32_t cell = FactoryCell();
  if (cell != 0) At<vdk::be_u32>(cell) = GetDefaultHolderFactory();
  return cell;
}

uint32_t GetDefaultHolderFactory() {
  return client_proxies::GetDefaultPrototypeRegistry();
}

bool FillHolderFromFactory(uint32_t holder, uint32_t message) {
  vdk::guest::Enter<"FillHolderFromFactory">();
  constexpr uint32_t kFactoryReadSlot = 2;
  const uint32_t factory = HolderFactorySlot();
  // The method is looked up only for a non-zero factory. No factory and no read method both give 0
  // here and end in the refusal below, before the holder is touched.
  const uint32_t read = factory != 0 ? vdk::guest::MethodAddress(factory, kFactoryReadSlot) : 0;
  if (read == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "no holder factory reads data objects: none read");
    return false;
  }
  // The factory writes its answer through a guest address, so the out word sits on the guest
  // stack. It starts at 0, so a read that writes nothing hands over an empty pointer.
  vdk::guest::StackLocal<vdk::be_u32> made;
  *made = 0;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(read, factory, message, made.address());
  vdk::guest::StackLocal<OwningPointerRecord> taken;
  ConstructOwningPointer(taken.address(), *made);
  OwningPointerTake(holder, taken.address());
  DestroyOwningPointer(taken.address());
  return true;
}

uint32_t InterfaceBaseATable() {
  return kInterfaceBaseAClass.Table();
}

uint32_t InterfaceBaseBTable() {
  return kInterfaceBaseBClass.Table();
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

}  // namespace tavo::online::protocol_types
