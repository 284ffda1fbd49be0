// The id-mapping client's record requests: an id and a name carried as an IdNameValue through
// the client's protocol target to the service layer's request starter, which starts the caller's
// call and schedules the request job (it keeps copies of the texts and a clone of the record).
// The starter is the service layer's; until one is installed, requests are refused (false, the
// call not started). Addresses are guest addresses; texts are FrameworkString words.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo::online::protocol_types {

// The module's two fixed texts and the number every request passes.
inline constexpr const char* kIdRecordRequestFirstText = "id_mapping";
inline constexpr const char* kIdRecordRequestSecondText = "id_record";
inline constexpr uint32_t kIdRecordRequestNumber = 32;

// The request starter: (protocol target, call, key text, first text, number, second text, record
// holder, extra) -> whether the call was started and the job scheduled. The holder keeps its
// record. Also StartRecordRequest.
using RecordRequestStarter = std::function<bool(uint32_t target, uint32_t call, uint32_t key_text,
                                                uint32_t first_text, uint32_t number,
                                                uint32_t second_text, uint32_t holder,
                                                uint32_t extra)>;
// Installs `starter` (empty: none); a framework reset forgets it.
void SetRecordRequestStarter(RecordRequestStarter starter);

// The record {id, name} (an IdNameValue held by an IdNameRecordHolder on the stack), the key
// text (the id in decimal for a named request, empty for an unnamed one) and the module's texts
// handed to the starter with the client's protocol target; the record and the texts freed on
// every path. False (nothing started) without a protocol target, without a starter or when the
// record cannot be had; else the starter's answer.
bool StartIdRecordRequest(uint32_t client, uint32_t call, uint64_t id, uint32_t name,
                          uint32_t extra);
// The same with an empty name.
bool StartIdRecordRequestUnnamed(uint32_t client, uint32_t call, uint64_t id, uint32_t extra);

}  // namespace tavo::online::protocol_types
