// The tuning record (classes_records.h): numeric tuning values with fixed defaults,
// result-returning setters and plain getters, the float picked by a 16-bit count and the
// listener's notification. The record owns nothing: its destructor only destroys its flagged
// value, and the listener is neither referenced nor released.
#pragma once

#include <cstdint>

#include "online/foundation/diagnostics/smoothed_estimators.h"

namespace tavo::online::foundation {

// The two default floats: below the switch count, and from it on (the running average's weight
// limit).
inline constexpr float kTuningFloatBelowDefault = 0.5f;
inline constexpr float kTuningFloatFromDefault = kRunningAverageLimit;

// Every default (byte A as it was), the flagged value constructed. Returns the record.
uint32_t TuningRecordInit(uint32_t record);
// The flagged value's destructor body; nothing else.
void TuningRecordReset(uint32_t record);

// Setters: the value stored and `out` set to success (line 27); no validation.
void TuningSetValueA(uint32_t out, uint32_t record, uint32_t value);
void TuningSetValueB(uint32_t out, uint32_t record, uint32_t value);
void TuningSetValueC(uint32_t out, uint32_t record, uint32_t value);
void TuningSetValueD(uint32_t out, uint32_t record, uint32_t value);
void TuningSetValueE(uint32_t out, uint32_t record, uint32_t value);
void TuningSetValueF(uint32_t out, uint32_t record, uint32_t value);
void TuningSetSwitchCount(uint32_t out, uint32_t record, uint32_t value);
void TuningSetFloatBelow(uint32_t out, uint32_t record, float value);
void TuningSetFloatFrom(uint32_t out, uint32_t record, float value);
uint32_t TuningGetValueA(uint32_t record);
uint32_t TuningGetValueB(uint32_t record);
uint32_t TuningGetValueC(uint32_t record);
uint32_t TuningGetValueD(uint32_t record);
uint32_t TuningGetValueE(uint32_t record);
uint32_t TuningGetValueF(uint32_t record);
uint32_t TuningGetSwitchCount(uint32_t record);
float TuningGetFloatBelow(uint32_t record);
float TuningGetFloatFrom(uint32_t record);
void TuningSetByteB(uint32_t record, uint8_t value);
uint8_t TuningGetByteB(uint32_t record);

// floatBelow while count < switchCount (unsigned 32-bit), else floatFrom.
float TuningFloatFor(uint16_t count, uint32_t record);
// The listener's slot 1 with (record, argument) and its result; 0 and no call without a listener.
uint32_t TuningNotifyListener(uint32_t record, uint32_t argument);
// The holder's record `index`: 0 the inline record, any other the array element `index` counted
// from the array's address (element 0 of the array unused). Not bounded: the holder's users keep
// the index within the records they made.
uint32_t TuningSetRecord(uint32_t holder, uint32_t index);

}  // namespace tavo::online::foundation
