// Method tables of the online framework's classes.
//
// A framework object starts with its class identity: the guest address of its class's method
// table, a table of guest code addresses (slot n at +4 n) through which vdk::guest::Method calls
// go, from this layer and from every layer above it. The framework's methods have no entry in the
// console image: each is registered at an address of our own (online_methods.h) and its class's
// table is built in guest memory, from the guest heap, the first time the class is used in a
// framework generation (state.h).
//
//   inline constexpr vdk::guest::Entry<kRun.Address(0), void(uint32_t, uint32_t)> kThingDestroy;
//   constinit const FrameworkClass kThingClass{"Thing", kThingSlots};   // slots: code addresses
//   mem::Store32(base, object, kThingClass.Table());                   // the object's identity
//
// A class with a base lists the base's slots first, then its own, as the framework's classes do.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "online/foundation/framework/generation_address.h"

namespace tavo::online::foundation {

class FrameworkClass {
 public:
  // The class's name (for log lines) and the code address of each slot in order; 0 marks a slot
  // the class leaves empty. The slots' storage must outlive the class (a constexpr array).
  constexpr FrameworkClass(std::string_view name, std::span<const uint32_t> slots)
      : name_(name), slots_(slots) {}
  FrameworkClass(const FrameworkClass&) = delete;
  FrameworkClass& operator=(const FrameworkClass&) = delete;

  // The guest address of the class's method table, built on first use in the current framework
  // generation. Thread-safe. 0, logged, when the guest heap refuses the table.
  uint32_t Table() const;

  std::string_view name() const { return name_; }
  std::span<const uint32_t> slots() const { return slots_; }

 private:
  uint32_t BuildTable() const;

  std::string_view name_;
  std::span<const uint32_t> slots_;
  GenerationAddress built_;
};

}  // namespace tavo::online::foundation
