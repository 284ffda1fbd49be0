// The tuning record: defaults, setters and getters, the count-picked float and the listener.
#include "online/foundation/classes/tuning_record.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/classes/classes_records.h"
#include "online/foundation/objects/tagged_objects.h"
#include "online/foundation/results/framework_result.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Holds a set of tunable numbers in a guest record, with defaults, plain accessors, a float chosen
// by comparing a count with a threshold, and an optional listener. Initialisation must come before
// use, since it also sets up the embedded flagged value that the reset later takes down. Most
// setters store the value as given and write a success result to the caller's output. No setter
// calls the listener; notifying it is a separate step for the caller.
TuningRecord& Record(uint32_t record) {
  return At<TuningRecord>(record);
}

inline constexpr vdk::guest::Method<1, uint32_t(uint32_t, uint32_t, uint32_t)> kNotify;

// Stores through the field's member pointer and hands back success.
template <auto Field, typename Value>
void SetAndSucceed(uint32_t out, uint32_t record, Value value) {
  // The value is stored without a range check, so the result written next is success for every
  // input.
  Record(record).*Field = value;
  StoreResult(out, kResultSuccess, kResultLineCode);
}

}  // namespace

uint32_t TuningRecordInit(uint32_t record) {
  vdk::guest::Enter<"TuningRecordInit">();
  TuningRecord& r = Record(record);
  r.flag = 0;
  r.word1 = 0;
  r.word2 = 0;
  // The embedded value is initialised in place by its guest address, which is why the field's
  // offset is added to the record's address.
  FlaggedValueInit(record + offsetof(TuningRecord, extra));
  r.value_a = 20;
  r.value_b = 1000;
  r.value_c = 5000;
  r.value_d = 8;
  r.float_below = kTuningFloatBelowDefault;
  r.float_from = kTuningFloatFromDefault;
  r.switch_count = 50;
  r.value_e = 250;
  r.value_f = 50;
  r.byte_b = 1;
  r.byte_c = 0;
  r.byte_d = 1;
  r.word3 = 0;
  // With 0 here, notifications return 0 without a call until a listener is stored.
  r.listener = 0;
  return record;
}

void TuningRecordReset(uint32_t record) {
  vdk::guest::Enter<"TuningRecordReset">();
  // Only the embedded value is reset; the numbers, bytes and listener word keep what they hold.
  FlaggedValueReset(record + offsetof(TuningRecord, extra));
}

void TuningSetValueA(uint32_t out, uint32_t record, uint32_t value) {
  SetAndSucceed<&TuningRecord::value_a>(out, record, value);
}
void TuningSetValueB(uint32_t out, uint32_t record, uint32_t value) {
  SetAndSucceed<&TuningRecord::value_b>(out, record, value);
}
void TuningSetValueC(uint32_t out, uint32_t record, uint32_t value) {
  SetAndSucceed<&TuningRecord::value_c>(out, record, value);
}
void TuningSetValueD(uint32_t out, uint32_t record, uint32_t value) {
  SetAndSucceed<&TuningRecord::value_d>(out, record, value);
}
void TuningSetValueE(uint32_t out, uint32_t record, uint32_t value) {
  SetAndSucceed<&TuningRecord::value_e>(out, record, value);
}
void TuningSetValueF(uint32_t out, uint32_t record, uint32_t value) {
  SetAndSucceed<&TuningRecord::value_f>(out, record, value);
}
void TuningSetSwitchCount(uint32_t out, uint32_t record, uint32_t value) {
  SetAndSucceed<&TuningRecord::switch_count>(out, record, value);
}
void TuningSetFloatBelow(uint32_t out, uint32_t record, float value) {
  SetAndSucceed<&TuningRecord::float_below>(out, record, value);
}
void TuningSetFloatFrom(uint32_t out, uint32_t record, float value) {
  SetAndSucceed<&TuningRecord::float_from>(out, record, value);
}

uint32_t TuningGetValueA(uint32_t record) {
  return Record(record).value_a;
}
uint32_t TuningGetValueB(uint32_t record) {
  return Record(record).value_b;
}
uint32_t TuningGetValueC(uint32_t record) {
  return Record(record).value_c;
}
uint32_t TuningGetValueD(uint32_t record) {
  return Record(record).value_d;
}
uint32_t TuningGetValueE(uint32_t record) {
  return Record(record).value_e;
}
uint32_t TuningGetValueF(uint32_t record) {
  return Record(record).value_f;
}
uint32_t TuningGetSwitchCount(uint32_t record) {
  return Record(record).switch_count;
}
float TuningGetFloatBelow(uint32_t record) {
  return Record(record).float_below;
}
float TuningGetFloatFrom(uint32_t record) {
  return Record(record).float_from;
}
// Unlike the setters above, this one takes no output address and reports no result.
void TuningSetByteB(uint32_t record, uint8_t value) {
  Record(record).byte_b = value;
}
uint8_t TuningGetByteB(uint32_t record) {
  return Record(record).byte_b;
}

float TuningFloatFor(uint16_t count, uint32_t record) {
  const TuningRecord& r = Record(record);
  // The threshold itself belongs to the upper range: with the default switch count of 50, a count
  // of 49 gives the lower float and 50 the other. A switch count of 0 makes every count use the
  // upper one. Both sides are widened to unsigned 32 bits before the comparison.
  return static_cast<uint32_t>(count) < static_cast<uint32_t>(r.switch_count)
             ? static_cast<float>(r.float_below)
             : static_cast<float>(r.float_from);
}

uint32_t TuningNotifyListener(uint32_t record, uint32_t argument) {
  vdk::guest::Enter<"TuningNotifyListener">();
  const uint32_t listener = Record(record).listener;
  if (listener == 0) return 0;
  // The record's own address goes along with the argument, so the listener can tell which record
  // the call is about.
  return kNotify(listener, record, argument);
}

uint32_t TuningSetRecord(uint32_t holder, uint32_t index) {
  // The first record lies inside the holder, so index 0 works without reading the array pointer.
  if (index == 0) return holder + offsetof(TuningHolderRecord, first);
  const uint32_t array = At<TuningHolderRecord>(holder).more;
  // The index is used as it is, not reduced by one: index 2 gives the array address plus two
  // record sizes. It is not checked against a length, so the caller must keep it in range.
  return array + index * static_cast<uint32_t>(sizeof(TuningRecord));
}

}  // namespace tavo::online::foundation
