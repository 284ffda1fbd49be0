// The registry of guest functions: which host function runs at which guest entry.
//
// Functions with a known guest entry register under it at static-initialisation time
// (VDK_GUEST_FUNCTION); the image description's mapping table is built from these. Functions
// without a known entry that the console image reaches through a table of its own (script
// built-in tables, handler tables, vtables) register under the table and slot (VDK_GUEST_SLOT);
// once the image is loaded and the function table filled, BindImageSlots reads each slot's
// address from guest memory and writes the function-table entry for it.
//
//   VDK_GUEST_FUNCTION(kEngineAlloc, EngineAlloc);        // an Entry constant: signature checked
//   VDK_GUEST_FUNCTION(0x8228AED8, GetBoxMax);            // or a plain address
//   VDK_GUEST_FUNCTION(kEffectNoOps, EffectNoOp);         // an EntrySet: at each of its addresses
//   inline constexpr vdk::guest::ImageTable kProcedureTable{0x828398E8, 8, 879};
//   VDK_GUEST_SLOT(kProcedureTable, 12, ProcedureSetFlag);
//
// A typed function registers its typed face too: installing the registry (Install) writes it into
// the typed table beside the adapter, so that a call with the same signature reaches the function
// with C++ arguments.
//
// A second registration of an address (or of a table slot) is refused: the first stays, and the
// conflict is written to stderr and kept in problems(); building the image description from a
// registry with problems is fatal. A set registers at each of its addresses in turn, each one
// refused or taken on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <vdk/guest/adapter.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/image.h>

namespace vdk::guest {

// A table of the console image whose entries hold guest function addresses: count entries of
// stride bytes from address; the function address is the big-endian word field_offset bytes into
// the entry.
struct ImageTable {
  uint32_t address;
  uint32_t stride;
  uint32_t count;
  uint32_t field_offset = 0;

  constexpr uint32_t EntryAddress(uint32_t slot) const {
    return address + slot * stride + field_offset;
  }
};

struct AddressRegistration {
  uint32_t address;
  GuestFunction host;
  const char* name;
  const char* file;
  int line;
  runtime::TypedFunction typed = {};  // none for a raw function
};

struct SlotRegistration {
  ImageTable table;
  uint32_t slot;
  GuestFunction host;
  const char* name;
  const char* file;
  int line;
  runtime::TypedFunction typed = {};
};

// What BindImageSlots did: the slots bound, the slots whose table lies past the loaded image (an
// image smaller than the game's, such as a test title, has none of the game's tables), and one
// line for each other slot it could not bind.
struct BindReport {
  size_t bound = 0;
  size_t past_image = 0;
  std::vector<std::string> problems;
  bool ok() const { return problems.empty(); }
};

class Registry {
 public:
  // The registry that VDK_GUEST_FUNCTION and VDK_GUEST_SLOT fill.
  static Registry& Global();

  // False (the registration is refused and reported) when the address or slot already has one.
  bool Add(const AddressRegistration& registration);
  bool AddSlot(const SlotRegistration& registration);

  // The host function registered at the address, or null.
  GuestFunction Find(uint32_t address) const;
  size_t address_count() const;
  size_t slot_count() const;
  // One line per refused registration.
  std::vector<std::string> problems() const;

  // The mapping table: one entry per registered address, ascending, then a zero pair.
  std::vector<PPCFuncMapping> BuildMappings() const;

  // Writes every address registration into the function table, with its typed function.
  void Install(uint8_t* base) const;
  // Writes the typed function of every address registration whose function-table entry holds its
  // registered function (after the runtime filled the table from the mapping table, which has no
  // signatures); an entry written over since (a test double) keeps its own. Returns how many.
  size_t InstallTypedFunctions(uint8_t* base) const;

  // Writes the function-table entry for the address each slot holds. A slot holding 0, an address
  // the function table does not serve, a slot outside the image, or an address that already has
  // another function is reported, not written; a slot in image memory the loader did not commit is
  // counted, not read. Runs after the function table is filled.
  BindReport BindImageSlots(uint8_t* base) const;

 private:
  void Refuse(std::string problem);

  mutable std::mutex mutex_;
  std::map<uint32_t, AddressRegistration> by_address_;
  std::vector<SlotRegistration> slots_;
  std::vector<std::string> problems_;
};

// BindImageSlots of the global registry: the runtime or shell calls it once the image is loaded.
BindReport BindImageSlots(uint8_t* base);
// InstallTypedFunctions of the global registry: the shell calls it once the table is filled.
size_t InstallTypedFunctions(uint8_t* base);

namespace detail {

// Registers Fn in the registry at an Entry constant, a guest address, or each address of an
// EntrySet. True when every address was taken.
template <auto EntryOrAddress, auto Fn>
bool RegisterAtAddress(Registry& registry, const char* name, const char* file, int line) {
  using Given = std::remove_cv_t<decltype(EntryOrAddress)>;
  if constexpr (IsEntrySet<Given>::value) {
    static_assert(std::is_void_v<typename Given::Signature> ||
                      std::is_same_v<typename Given::Signature*, decltype(Fn)>,
                  "the registered function's signature differs from its entries' declaration");
    bool all = true;
    for (const uint32_t address : Given::kAddresses) {
      all = registry.Add({address, HostFunction<Fn>(), name, file, line, TypedHostFunction<Fn>()}) &&
            all;
    }
    return all;
  } else {
    uint32_t address;
    if constexpr (IsEntry<Given>::value) {
      static_assert(std::is_same_v<typename Given::Signature*, decltype(Fn)>,
                    "the registered function's signature differs from its entry's declaration");
      address = Given::kAddress;
    } else {
      static_assert(std::is_integral_v<Given>,
                    "register at an Entry constant, an EntrySet or a guest address");
      static_assert(
          IsServedEntry(static_cast<uint32_t>(EntryOrAddress)),
          "a guest entry is 4-byte aligned and lies in the range the function table serves");
      address = static_cast<uint32_t>(EntryOrAddress);
    }
    return registry.Add({address, HostFunction<Fn>(), name, file, line, TypedHostFunction<Fn>()});
  }
}

template <ImageTable Table, uint32_t Slot, auto Fn>
bool RegisterAtSlot(const char* name, const char* file, int line) {
  static_assert(Slot < Table.count, "the slot lies beyond the table's last entry");
  return Registry::Global().AddSlot(
      {Table, Slot, HostFunction<Fn>(), name, file, line, TypedHostFunction<Fn>()});
}

}  // namespace detail
}  // namespace vdk::guest

#define VDK_GUEST_CONCAT_INNER(a, b) a##b
#define VDK_GUEST_CONCAT(a, b) VDK_GUEST_CONCAT_INNER(a, b)

// Registers fn (typed or raw) at a guest entry: an Entry constant or an address, or at each
// address of an EntrySet.
#define VDK_GUEST_FUNCTION(entry, fn)                                                              \
  [[maybe_unused]] static const bool VDK_GUEST_CONCAT(vdk_guest_registered_, __COUNTER__) =        \
      ::vdk::guest::detail::RegisterAtAddress<(entry), &fn>(::vdk::guest::Registry::Global(), #fn, \
                                                            __FILE__, __LINE__)

// Registers fn at the address that slot `slot` of an image table holds, bound at image load.
#define VDK_GUEST_SLOT(table, slot, fn)                                            \
  [[maybe_unused]] static const bool VDK_GUEST_CONCAT(vdk_guest_slot_, __COUNTER__) = \
      ::vdk::guest::detail::RegisterAtSlot<(table), (slot), &fn>(#fn, __FILE__, __LINE__)
