// The protocol-10 proxy the cached object fetch sends through (the owner's proxy,
// CachedObjectOwnerRecord::proxy): a service protocol client of the named-buffer proxy's shape
// (client_proxies/small_protocols/service_proxies.h) whose reply reader reads method 3's reply with the fetch's
// bounded reader (ReadCachedObjectReply: the count within the bytes left and the 1,024-byte
// buffer) and hands every other reply number to the named-buffer proxy's reader. Protocol 10 has
// one entry in the registry, so either class registered there reads the replies of both.
//
// Its class: the endpoint base's slots with slot 0 the service client's deleting destructor,
// slot 21 the clone (a new instance, id 0) and slot 22 kCachedObjectReplyReaderEntry. A proxy
// constructed with an id enters a second instance in the framework's protocol registry under that
// id, as every client proxy does (slot 21 kCloneCachedObjectProxyEntry:
// request_task_member_methods.h). Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/remote_calls/request_tasks/request_task_member_methods.h"

namespace tavo::online::remote_calls {

uint32_t CachedObjectProxyTable();
// The service protocol client (flags 1, target 0) with the class's table; for an id other than 0
// the protocol id set and a second instance registered (RegisterSecondProxyInstance). Returns the
// proxy.
uint32_t ConstructCachedObjectProxy(uint32_t proxy, uint32_t id);
// A new proxy (FrameworkNew) constructed with `id`, or 0 when no block can be had.
uint32_t NewCachedObjectProxy(uint32_t id);

}  // namespace tavo::online::remote_calls
