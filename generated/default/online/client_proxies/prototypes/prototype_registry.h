// The prototype registry (client_proxies_registry_records.h; also PayloadTypeRegistry): data
// objects of any registered record class travel tagged with their type name (a string field, a
// u32 content length n, then n bytes: a whole message, its own u32 length and the object's
// fields), and the receiver makes an object of the right class from the prototype registered
// under that name and lets it read its own content. The prototypes are records of the record
// root's family (protocol_types/record_roots/data_record.h: slot 0 delete, 1 clone, 2 type name, 5 write,
// 6 read). A registered prototype belongs to the registry (unregistering deletes it); destroying
// the registry frees its nodes only.
//
// Accepted type names: any text, compared byte for byte (StringEquals: a null text counts as
// empty), registered once; a prototype whose clone reports another name is refused. A name no
// prototype has is served by the fallback, the opaque record (byte_content_records.h), registered
// under its built-in name kByteContentTypeName: its clone takes the requested name and keeps the
// content bytes whole, so an object of an unknown type is held and passed on unchanged.
//
// The registry takes no lock: callers that register or unregister while others read tagged
// objects keep them apart. Walks are bounded by the list's count and the loop guard. Addresses
// are guest addresses; `name` is the address of a FrameworkString.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

uint32_t PrototypeRegistryTable();
uint32_t RegistryInterfaceTable();

// The registry's class and an empty list. Returns the registry.
uint32_t ConstructPrototypeRegistry(uint32_t registry);
// Every node and the list's head node freed (the prototypes are not deleted), then the
// interface's class.
void DestroyPrototypeRegistry(uint32_t registry);
// Slot 0: DestroyPrototypeRegistry, then FrameworkDelete on bit 0 of `flags`. Returns the
// registry.
uint32_t DeletePrototypeRegistry(uint32_t registry, uint32_t flags);

// The first prototype whose type name (slot 2) equals `name`, or 0.
uint32_t FindPrototypeByName(uint32_t registry, uint32_t name);
// False, nothing changed (the caller keeps the prototype), for a null prototype, a name already
// registered, or a class whose clone reports another type name than the prototype; otherwise the
// prototype is appended and belongs to the registry.
bool RegisterPrototype(uint32_t registry, uint32_t prototype);
// The first prototype named `name` deleted (slot 0, flag 1) and its node erased; false when none.
bool UnregisterPrototypeByName(uint32_t registry, uint32_t name);
// A new object: the clone of the prototype named `name`; else the fallback prototype's clone with
// `name` as its type name; else 0. The prototype itself is never handed out. Also
// CreatePayloadByName.
uint32_t CreateFromPrototype(uint32_t registry, uint32_t name);

// Slot 2 (also ReadNamedPayload; FillHolderFromFactory's read): the type name read, the word at
// `out` set to CreateFromPrototype's object, the content block (a u32 count, then the bytes when
// they are all there, else the error flag and nothing taken) read into a 1,024-byte pooled buffer
// and the new object's read (slot 6) run on a message over it, so it reads from the content bytes
// only. Without an object the content is skipped and the word is 0. A type name that does not
// arrive (the error flag set) leaves the word 0 and reads nothing more; one whose text cannot be
// kept makes no object.
void ReadDataObject(uint32_t registry, uint32_t message, uint32_t out);
// Slot 1: the tagged form of `object` (protocol_types::WriteTypedObjectField).
void WriteDataObject(uint32_t registry, uint32_t message, uint32_t object);

// The framework's registry (made once per framework generation, empty; 0, logged, when guest
// memory refuses it). It is the framework's default holder factory.
uint32_t GetDefaultPrototypeRegistry();

}  // namespace tavo::online::client_proxies
