// The HTTP client seen as the transfer table of its requests: forgetting a request, the upload
// progress of a call's request, and the table's names of the client's detach and teardown
// operations (http_clients.h).
#pragma once

#include <cstdint>

#include "online/serialisation/http/http_clients.h"

namespace tavo::online::serialisation {

// Forgets the request: the HttpRequest mapped to the key deleted (slot 0, flag 1) and its entry
// erased, then the first record of the key freed (category 3) and taken out of the vector, the
// later ones moving down. A key in neither changes nothing.
void TransferTableRemove(uint32_t table, uint32_t request_key);
// Upload progress of the call's first request record: sent and total bytes (signed 64-bit at the
// guest addresses), raised to the floor. 1 when bytes were sent, 0
// none yet, 2 no request for the call (both outputs the floor).
uint32_t TransferTableUploadProgress(uint32_t table, uint32_t call, uint32_t sent, uint32_t total);
// The download variant is the client's progress query.
inline constexpr auto TransferTableDownloadProgress = &GetTransferProgress;
// The first unfinished record of the key taken out of the multi handle and marked finished.
inline constexpr auto TransferTableDetach = &RemoveTransferRequest;
// The base destructor, the base's deleting destructor and the service table's (the polled
// client's) teardown: its pending request finished, its settings object deleted, the base's.
inline constexpr auto TransferTableDestroy = &DestroyHttpTransferBase;
inline constexpr auto TransferTableDelete = &DeleteHttpClient;
inline constexpr auto ServiceTransferTableDestroy = &DestroyPolledHttpClient;

}  // namespace tavo::online::serialisation
