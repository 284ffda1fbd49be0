// The fallback call operation (FallbackCallOperationRecord, call_handlers_fallback_records.h): a
// client job operation that issues one primary call through its service client and, when that
// call fails with 0x80030064, makes exactly one second attempt through its fallback sender. The
// class is the base of a derived operation that constructs it and supplies the finishing step.
//
// Its class: the timed operation's slots (core_runtime/async/async_records.h: 3 the step, which
// runs the armed step) and slot 10 FinishWithResult (operation, result record), which ends the
// operation with the result; the base's own slot 10 only finishes it (state 5), a derived class
// replaces it. The fallback sender is a polymorphic object: slot 0 its deleting destructor, slot 1
// StartCall (sender, client call) -> bool.
//
// The steps, each (operation), armed in the timed operation's step record {step, 0, the class's
// step descriptor, 0}; an operation with no step armed runs StartPrimaryCall:
//
//   StartPrimaryCall    when the client's operation parameter is 0 and a deadline is set: the
//                       time left stored in it, or 0x8001000B when the deadline has passed; the
//                       primary request issued (the installed starter below); started: wait for
//                       the primary call (OnPrimaryCallEnded), else 0x8001000D.
//   OnPrimaryCallEnded  Succeeded: the stored result; a failure other than 0x80030064, or one
//                       after the second attempt was used, or with no sender installed: the
//                       stored result unchanged; the first 0x80030064: the byte set and
//                       StartFallbackCall armed, nothing reported now.
//   StartFallbackCall   the sender's StartCall on the fallback call; started: wait for it
//                       (OnFallbackCallEnded), else 0x8001000D.
//   OnFallbackCallEnded the fallback call Succeeded: the primary call reset and StartPrimaryCall
//                       armed (the primary request is issued a second time); else the fallback
//                       call's stored result.
//
// A wait registers a completion delegate on the call (shared_objects::AddCompletionMethod: the
// operation made Ready when the call ends, one reference held meanwhile); a call that ended
// before the wait makes the operation Ready at once; a call reported started but left Idle would
// never end, and the operation finishes with 0x8001000D instead. Every path ends in one
// FinishWithResult, except the scheduling of the second attempt and the repeat of the primary
// request.
//
// Addresses are guest addresses; texts are FrameworkString words.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo::online::call_handlers {

inline constexpr uint32_t kFallbackTriggerCode = 0x80030064;
inline constexpr uint32_t kFallbackDeadlinePassed = 0x8001000B;
inline constexpr uint32_t kFallbackCallNotStarted = 0x8001000D;
// The class's FinishWithResult slot and the fallback sender's StartCall slot.
inline constexpr uint32_t kFallbackFinishSlot = 10;
inline constexpr uint32_t kFallbackSenderStartSlot = 1;
// The class's constant step descriptor (the third word of its step records).
inline constexpr uint32_t kFallbackStepDescriptor = 0x46430001;

uint32_t FallbackCallOperationTable();

// The timed operation with owner word 2; the owner word, the class, copies of the three texts,
// the parameter, the result word pointer and the request words; the primary call and the fallback
// call (no counted object); no sender, the byte 0; a copy of the address record; the client; 0
// written to the caller's result word (when given); the base's first flag byte 1 and the timed
// operation's final word 4; the deadline from the client's call time-out (0 for -1 or without a
// client). Returns the operation.
uint32_t ConstructFallbackCallOperation(uint32_t operation, uint32_t owner_word, uint32_t client,
                                        uint32_t address_record, uint32_t first_text,
                                        uint32_t second_text, uint32_t third_text,
                                        uint32_t parameter, uint32_t result_word,
                                        uint32_t first_request_word, uint32_t second_request_word);
// The class back; the sender deleted (its slot 0, flag 1) when installed; the addresses, the
// fallback call, the primary call and the three texts destroyed; the reference-counted base reset
// (its class, count 0).
void DestroyFallbackCallOperation(uint32_t operation);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the operation.
uint32_t DeleteFallbackCallOperation(uint32_t operation, uint32_t flags);

// Installs the fallback sender (the operation owns it; one installed before is deleted).
void SetFallbackSender(uint32_t operation, uint32_t sender);

// The steps (see above).
void StartPrimaryCall(uint32_t operation);
void OnPrimaryCallEnded(uint32_t operation);
void StartFallbackCall(uint32_t operation);
void OnFallbackCallEnded(uint32_t operation);

// The primary request the start step issues through the service client: the operation's client,
// its primary call (a call context to begin), the first text, the caller's result word, the two
// request words and the destination (the address record's third entry: its text A and number).
// The service layer that issues it installs the starter; without one no request starts (the
// operation finishes with 0x8001000D). Answers whether the request started.
struct FallbackPrimaryRequest {
  uint32_t operation;
  uint32_t client;
  uint32_t call;
  uint32_t first_text;
  uint32_t result_word;
  uint32_t first_request_word;
  uint32_t second_request_word;
  uint32_t destination_text;
  uint16_t destination_number;
};
using FallbackPrimaryRequestStarter = std::function<bool(const FallbackPrimaryRequest&)>;
void SetFallbackPrimaryRequestStarter(FallbackPrimaryRequestStarter starter);

}  // namespace tavo::online::call_handlers
