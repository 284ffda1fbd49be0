// The registry of named value types: one NamedValueType per distinct name for the whole run,
// created the first time a stream names it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/values/type_registry_records.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::values {

// The named type's own method entries (indices of kValueTypeMethods).
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(34),
                                   void(uint32_t type, uint32_t stream)>
    kNamedValueTypeWriteTypeTag;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(35), DeleteSignature>
    kNamedValueTypeDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(48), void()>
    kNamedValueTypeRegistryAtExit;

// The registry (a map from name text to type), built on first use; its teardown goes on the C
// runtime's exit list then.
uint32_t GetNamedValueTypeRegistry();
// The type of that name (a zero-terminated text), created and registered when the name is new;
// 0 when the type or its map node cannot be allocated (nothing is then registered).
uint32_t FindOrCreateNamedValueType(uint32_t registry, uint32_t name);
// An empty map; false when its head node cannot be allocated (the registry then stays empty and
// finds nothing).
bool NamedValueTypeRegistryConstruct(uint32_t registry);
// Frees every registered type (its name and its memory), then the map.
void NamedValueTypeRegistryDestruct(uint32_t registry);
// The exit-time routine: destroys the global registry and clears its guard bit.
void NamedValueTypeRegistryAtExit();

// The type part (kind 3, the class's name text, the class's method table) and a copy of the
// name. Returns the type.
uint32_t NamedValueTypeConstruct(uint32_t type, uint32_t name);
// The text of the type's own name.
uint32_t NamedValueTypeGetName(uint32_t type);
// The kind word 3, then the own name (a 32-bit length and the characters).
void NamedValueTypeWriteTypeTag(uint32_t type, uint32_t stream);
void NamedValueTypeDestruct(uint32_t type);
uint32_t NamedValueTypeDelete(uint32_t type, uint32_t flags);

}  // namespace tavo::sound::values
