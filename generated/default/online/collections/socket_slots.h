// The socket I/O table's slot removal and a datagram socket's slot release, and the endpoint
// address's text setter.
//
// The socket I/O table is the core runtime's socket operation set
// (core_runtime/sockets/sockets_records.h: SocketOperationSetRecord, eight entries each with an
// event) and an I/O slot one of its SocketOperation records: its status byte (1 pending), its
// held object (the spare word a pending send keeps its buffer in) and its overlapped event. The
// socket is a ConnectionSocketRecord (core_runtime/packets/packets_records.h), which refers to
// its table.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// Under the table's lock: the first entry holding the slot is cleared, the slot freed (category
// 3) and the entry's event reset; nothing when no entry holds it (or the slot is 0).
void SocketIoTableRemove(uint32_t table, uint32_t slot);
// A pending slot gets up to 1,000 ms for its event; its held object is released (and the word
// cleared); then the slot is taken out of the socket's table (SocketIoTableRemove). A null slot
// does nothing.
void ReleaseSocketIoSlot(uint32_t socket, uint32_t slot);

// Replaces the endpoint address's text (collections_socket_records.h) with a copy of the C text,
// then marks the address unparsed and not valid; a null text only frees the old one (parsed and
// valid stay). The copy is made before the old block goes, so a text inside it is safe; a copy
// the allocator refuses leaves no text. The old text is wiped before it is freed (it may hold
// key parameters).
void SetOptionalString(uint32_t address, uint32_t text);

}  // namespace tavo::online::collections
