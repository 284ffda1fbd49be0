// A class's place in its family, for the run-time kind tests that need no compiler type
// information: the class's identity and its parent's place. One walk answers both kind tests of
// the framework: the marshalled records' (a type-name text compared by its characters,
// data_record.h) and the named objects' (a class type descriptor compared by its address,
// call_handlers/types/class_type_identity.h).
#pragma once

#include <cstdint>

#include "online/foundation/framework/constant.h"

namespace tavo::online::protocol_types {

struct ClassKind {
  // The class's type-name text (records), or null.
  const foundation::FrameworkConstantText* name;
  // The accessor of the class's type descriptor, an address compared and never read (named
  // objects), or null.
  uint32_t (*descriptor)();
  // The parent's place; null at the root.
  const ClassKind* parent;
};

// The longest family the walks follow (a family is a few levels; a cycle could not be written
// with constant parents, the bound only keeps the walk finite by construction).
inline constexpr uint32_t kLongestClassLineage = 16;

// True when `descriptor` is the class's own descriptor or one of its ancestors', nearest first;
// 0 never matches.
bool IsKindOfDescriptor(const ClassKind& kind, uint32_t descriptor);
// True when the FrameworkString at `name` holds the class's own type name or one of its
// ancestors' (StringEquals: a null text counts as empty, case matters).
bool IsKindOfName(const ClassKind& kind, uint32_t name);
// True when the FrameworkString at `name` holds exactly the class's own type name.
bool IsTypeName(const ClassKind& kind, uint32_t name);

}  // namespace tavo::online::protocol_types
