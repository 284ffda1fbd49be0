// The kind tests' one walk up a class's family.
#include "online/protocol_types/record_roots/class_kinds.h"

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/foundation/text/c_string.h"

namespace tavo::online::protocol_types {
namespace {

// Longer than any class's type name.
constexpr uint32_t kLongestClassName = 256;

template <class Match>
bool AnyInLineage(const ClassKind& kind, Match match) {
  const ClassKind* step = &kind;
  for (uint32_t level = 0; step != nullptr && level < kLongestClassLineage; ++level) {
    if (match(*step)) return true;
    step = step->parent;
  }
  return false;
}

// The characters of the FrameworkString at `name` (0 for a null string or a word outside guest
// memory).
uint32_t NameCharacters(uint32_t name) {
  if (name == 0 || !vdk::guest::Holds<vdk::be_u32>(name)) return 0;
  return vdk::guest::At<vdk::be_u32>(name);
}

// The characters are compared only when they are in guest memory up to the class name's length
// and its terminator: a text outside guest memory, or running off its end, matches no class.
bool NameMatches(const ClassKind& kind, uint32_t characters) {
  if (kind.name == nullptr) return false;
  const uint32_t own = kind.name->Address();
  if (characters != 0) {
    const uint32_t length = foundation::HeldTextLength(own, kLongestClassName);
    if (foundation::HeldTextLength(characters, length + 1) != length ||
        !vdk::guest::HoldsBytes(characters, uint64_t{length} + 1))
      return false;
  }
  return foundation::StringEquals(characters, own);
}

}  // namespace

bool IsKindOfDescriptor(const ClassKind& kind, uint32_t descriptor) {
  vdk::guest::Enter<"IsKindOfDescriptor">();
  if (descriptor == 0) return false;
  return AnyInLineage(kind, [descriptor](const ClassKind& k) {
    return k.descriptor != nullptr && k.descriptor() == descriptor;
  });
}

bool IsKindOfName(const ClassKind& kind, uint32_t name) {
  vdk::guest::Enter<"IsKindOfName">();
  const uint32_t characters = NameCharacters(name);
  return AnyInLineage(kind, [characters](const ClassKind& k) { return NameMatches(k, characters); });
}

bool IsTypeName(const ClassKind& kind, uint32_t name) {
  vdk::guest::Enter<"IsTypeName">();
  return NameMatches(kind, NameCharacters(name));
}

}  // namespace tavo::online::protocol_types
