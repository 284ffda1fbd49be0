// The class registry: data objects created by class name.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/framework/classes/class_registry_records.h"

namespace tavo::sound::framework {

// The registry's address; the first call builds it empty and lists its (empty) exit-time
// destructor with the C runtime.
inline constexpr vdk::guest::Entry<0x8215EAB8, uint32_t()> kGetSoundClassRegistry;
// Makes the registry an empty set whose head node is the one embedded at +12; returns it.
// Also: SoundClassRegistryConstruct.
inline constexpr vdk::guest::Entry<0x8215EA78, uint32_t(uint32_t registry)> kSoundClassRegistryInit;
// Links the node embedded at +4 of the record, unless a record of the same name is already
// linked (then the record stays unlinked). Also: SoundClassRegistryInsert.
inline constexpr vdk::guest::Entry<0x8215EB98, void(uint32_t registry, uint32_t record)>
    kSoundClassRegistryAdd;
// The link step for a node the caller provides: parent set, children nil, colour 0, count + 1,
// rebalanced; the node's address is stored in `result`, which is returned.
inline constexpr vdk::guest::Entry<0x8215E4F0,
                                   uint32_t(uint32_t result, uint32_t registry, uint32_t side,
                                            uint32_t parent, uint32_t node)>
    kSoundClassRegistryLinkNode;
// The registry's exit-time destructor: the registry and its records live until the end.
inline constexpr vdk::guest::Entry<0x82809878, void()> kSoundClassRegistryAtExit;

// The name under which a class is looked up: a legacy name gives its current name, any other
// text itself.
inline constexpr vdk::guest::Entry<0x8215E038, uint32_t(uint32_t name)> kSoundClassNameAlias;
// The record of the (alias-resolved) name, or 0.
inline constexpr vdk::guest::Entry<0x8215EB38, uint32_t(uint32_t registry, uint32_t name)>
    kSoundClassRegistryFind;
// A new object of the named class, or 0 (unknown name, abstract class, no memory).
inline constexpr vdk::guest::Entry<0x8215EC10, uint32_t(uint32_t registry, uint32_t name)>
    kSoundCreateObjectByClassName;
// The named class's auxiliary function called with the argument, or 0 (unknown name, none).
inline constexpr vdk::guest::Entry<0x8215EC60,
                                   uint32_t(uint32_t registry, uint32_t name, uint32_t argument)>
    kSoundClassCallAuxiliary;
// Inserts into the set (a SoundTree of SoundClassSetNode) every record of the named class and
// of every class derived from it, each once.
inline constexpr vdk::guest::Entry<0x8215ECD0, void(uint32_t registry, uint32_t set, uint32_t name)>
    kSoundClassCollectKindOf;

}  // namespace tavo::sound::framework
