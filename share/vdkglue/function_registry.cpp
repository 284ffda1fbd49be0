/*
 * Collects host functions registered for guest code, either at a fixed address or at a slot of a
 * table in the guest image, and enters them in the function table reached through base. Add and
 * AddSlot fill the registry and record refused duplicates as problems. Later, Install and
 * InstallTypedFunctions write the address entries, while BindImageSlots reads each slot's word
 * from guest memory to learn the address, so the image must be loaded by then. One mutex guards
 * all of the registry's data.
 */
#include <algorithm>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include <vdk/guest/registry.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/logging.h>

#include "app_log.h"

namespace vdk::guest {

namespace {

std::string Describe(const AddressRegistration& r) {
  return fmt::format("{} ({}:{})", r.name, r.file, r.line);
}

std::string Describe(const SlotRegistration& r) {
  return fmt::format("{} ({}:{})", r.name, r.file, r.line);
}

std::string SlotName(const SlotRegistration& r) {
  return fmt::format("slot {} of the table at {:08X}", r.slot, r.table.address);
}

// Compares the address of the entry, so the same word reached from two different table starts
// counts as one slot.
bool SameSlot(const SlotRegistration& a, const SlotRegistration& b) {
  return a.table.EntryAddress(a.slot) == b.table.EntryAddress(b.slot);
}

}  // namespace

// Built on the first call, so a registration finds it ready whatever order the files are
// initialised in.
Registry& Registry::Global() {
  // Never destroyed: registrations run during static initialisation of other files.
  static Registry* registry = new Registry();
  return *registry;
}

// Takes no lock itself: Add and AddSlot call it with mutex_ held.
void Registry::Refuse(std::string problem) {
  // Registrations run before logging is set up, so the refusal goes to stderr at once as well.
  std::fprintf(stderr, "%s\n", problem.c_str());
  problems_.push_back(std::move(problem));
}

// The first registration of an address wins. try_emplace leaves it untouched and returns it, which
// lets the message name both functions.
bool Registry::Add(const AddressRegistration& registration) {
  std::lock_guard lock(mutex_);
  auto [it, inserted] = by_address_.try_emplace(registration.address, registration);
  if (!inserted) {
    Refuse(fmt::format("Guest function {} registered at {:08X}, which {} already has",
                       Describe(registration), registration.address, Describe(it->second)));
  }
  return inserted;
}

// Searches all earlier slots; a taken one is refused even if the function is the same.
bool Registry::AddSlot(const SlotRegistration& registration) {
  std::lock_guard lock(mutex_);
  auto same = std::find_if(slots_.begin(), slots_.end(), [&](const SlotRegistration& other) {
    return SameSlot(other, registration);
  });
  if (same != slots_.end()) {
    Refuse(fmt::format("Guest function {} registered at {}, which {} already has",
                       Describe(registration), SlotName(registration), Describe(*same)));
    return false;
  }
  slots_.push_back(registration);
  return true;
}

// Looks at address registrations only; slot functions are not found here. Null means none.
GuestFunction Registry::Find(uint32_t address) const {
  std::lock_guard lock(mutex_);
  auto it = by_address_.find(address);
  return it != by_address_.end() ? it->second.host : nullptr;
}

size_t Registry::address_count() const {
  std::lock_guard lock(mutex_);
  return by_address_.size();
}

size_t Registry::slot_count() const {
  std::lock_guard lock(mutex_);
  return slots_.size();
}

std::vector<std::string> Registry::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

std::vector<PPCFuncMapping> Registry::BuildMappings() const {
  std::lock_guard lock(mutex_);
  std::vector<PPCFuncMapping> mappings;
  mappings.reserve(by_address_.size() + 1);
  for (const auto& [address, registration] : by_address_) {
    mappings.push_back({address, registration.host});
  }
  // The entry with address 0 and a null function ends the list; the extra element reserved above
  // is for it.
  mappings.push_back({0, nullptr});
  return mappings;
}

// Writes every address entry, replacing whatever the table holds there.
void Registry::Install(uint8_t* base) const {
  std::lock_guard lock(mutex_);
  for (const auto& [address, registration] : by_address_) {
    runtime::WriteFunctionTable(base, address, registration.host, registration.typed);
  }
}

size_t Registry::InstallTypedFunctions(uint8_t* base) const {
  std::lock_guard lock(mutex_);
  size_t installed = 0;
  for (const auto& [address, registration] : by_address_) {
    if (registration.typed.fn == nullptr) continue;
    // An entry that now holds another function is left alone, so a typed form is never paired with
    // a foreign host function.
    if (runtime::ReadFunctionTable(base, address) != registration.host) continue;
    runtime::WriteFunctionTable(base, address, registration.host, registration.typed);
    ++installed;
  }
  return installed;
}

// Each slot ends in exactly one way: bound, counted in past_image, or described in problems. A
// failure does not stop the rest.
BindReport Registry::BindImageSlots(uint8_t* base) const {
  std::lock_guard lock(mutex_);
  BindReport report;
  for (const SlotRegistration& r : slots_) {
    const uint32_t entry = r.table.EntryAddress(r.slot);
    // The first test keeps the unsigned subtraction from wrapping, and the 4 makes room for the
    // whole word. With an image size of 0x1000, offset 0xFFC passes and 0xFFD does not.
    if (entry < image::kImageBase || entry - image::kImageBase > image::kImageSize - 4) {
      report.problems.push_back(fmt::format("{}: {} lies at {:08X}, outside the image; not bound",
                                            Describe(r), SlotName(r), entry));
      continue;
    }
    // A table past the end of a small image lies in memory the loader never committed.
    be_u32 stored;
    if (!memory::TryReadGuest(base, entry, &stored, sizeof stored)) {
      ++report.past_image;
      continue;
    }
    // The conversion turns the big-endian guest word into a host integer.
    const uint32_t target = stored;
    if (target == 0) {
      report.problems.push_back(fmt::format("{}: {} holds 0; not bound", Describe(r), SlotName(r)));
      continue;
    }
    // PowerPC instructions are 4-byte aligned, so a value such as 0x82001002, with remainder 2,
    // cannot be a function's address.
    if ((target & 3) != 0 || !runtime::FunctionTableServes(target)) {
      report.problems.push_back(
          fmt::format("{}: {} holds {:08X}, which the function table does not serve; not bound",
                      Describe(r), SlotName(r), target));
      continue;
    }
    const GuestFunction present = runtime::ReadFunctionTable(base, target);
    // Several slots may hold the same address if they register the same host function, which also
    // lets a repeated run bind again. A different function already there is kept.
    if (present != nullptr && present != r.host) {
      report.problems.push_back(
          fmt::format("{}: {} holds {:08X}, which already has another function; not bound",
                      Describe(r), SlotName(r), target));
      continue;
    }
    runtime::WriteFunctionTable(base, target, r.host, r.typed);
    ++report.bound;
  }
  return report;
}

BindReport BindImageSlots(uint8_t* base) {
  return Registry::Global().BindImageSlots(base);
}

size_t InstallTypedFunctions(uint8_t* base) {
  return Registry::Global().InstallTypedFunctions(base);
}

}  // namespace vdk::guest
