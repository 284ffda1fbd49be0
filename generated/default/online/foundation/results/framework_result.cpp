// The framework result record: makers, the success test, copies and comparisons.
#include "online/foundation/results/framework_result.h"

#include <vdk/guest/guest.h>

#include "online/foundation/framework/constant.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

constinit const FrameworkConstantText kResultSource{"online framework"};

uint32_t CodeAt(uint32_t address) {
  // The makers and comparisons receive codes by address, not by value; this is where the number is
  // loaded.
  return At<vdk::be_u32>(address);
}

uint32_t CodeFromFlag(uint32_t flag) {
  // Any non-zero byte counts as true here, which is looser than SuccessMatchesFlag: a flag of 2
  // makes a success result, yet matches neither success nor failure there.
  return At<vdk::be_u8>(flag) != 0 ? kResultSuccess : kResultFailure;
}

// The truth of a flag byte as the comparisons read it: 1 true, 0 false, anything else neither.
bool SuccessMatchesFlag(uint32_t result, uint32_t flag) {
  const uint8_t value = At<vdk::be_u8>(flag);
  return value == (ResultSucceeded(result) ? 1 : 0);
}

}  // namespace

uint32_t FrameworkResultLocation() {
  return kResultSource.Address();
}

// The code arrives as a plain number, already loaded by the caller, so `out` may be the same
// memory that the code came from.
uint32_t StoreResult(uint32_t out, uint32_t code, uint32_t line) {
  FrameworkResult& result = At<FrameworkResult>(out);
  result.code = code;
  result.location = FrameworkResultLocation();
  result.line = line;
  return out;
}

uint32_t InitResultFailure(uint32_t out) {
  // Serves as the starting value: a record counts as failed until something assigns a success.
  vdk::guest::Enter<"InitResultFailure">();
  return StoreResult(out, kResultFailure, kResultLineDefault);
}

uint32_t MakeResult(uint32_t out, uint32_t code) {
  vdk::guest::Enter<"MakeResult">();
  // The line constant records which maker built the result, so otherwise equal results can be told
  // apart by their line word.
  return StoreResult(out, CodeAt(code), kResultLineCode);
}

uint32_t MakeResultFromFlag(uint32_t out, uint32_t flag) {
  vdk::guest::Enter<"MakeResultFromFlag">();
  return StoreResult(out, CodeFromFlag(flag), kResultLineFlag);
}

uint32_t AssignResultFromFlag(uint32_t out, uint32_t flag) {
  vdk::guest::Enter<"AssignResultFromFlag">();
  return StoreResult(out, CodeFromFlag(flag), kResultLineAssignFlag);
}

uint32_t AssignResultCode(uint32_t out, uint32_t code) {
  vdk::guest::Enter<"AssignResultCode">();
  return StoreResult(out, CodeAt(code), kResultLineAssignCode);
}

uint32_t AssignResultCodeAlt(uint32_t out, uint32_t code) {
  vdk::guest::Enter<"AssignResultCodeAlt">();
  // Differs from AssignResultCode only in the line constant it records.
  return StoreResult(out, CodeAt(code), kResultLineAssignCodeAlt);
}

uint32_t MakeResultAt(uint32_t out, uint32_t code, uint32_t location, uint32_t line) {
  vdk::guest::Enter<"MakeResultAt">();
  // Code and line are both loaded before the first store, so `out` may overlap either of them. The
  // location is different: it is stored as the address it is and not read through.
  const uint32_t code_value = CodeAt(code);
  const uint32_t line_value = CodeAt(line);
  FrameworkResult& result = At<FrameworkResult>(out);
  result.code = code_value;
  result.location = location;
  result.line = line_value;
  return out;
}

bool ResultSucceeded(uint32_t result) {
  // The top bit alone decides: 0 and 1 are successes, 0x80000001 is a failure.
  return (static_cast<uint32_t>(At<FrameworkResult>(result).code) & 0x80000000u) == 0;
}

uint32_t ResultFacility(uint32_t result) {
  // Takes the eleven bits from 16 to 26, leaving out the failure bit: 0x80070005 gives 7.
  return (static_cast<uint32_t>(At<FrameworkResult>(result).code) >> 16) & 0x7FF;
}

uint32_t CopyResult(uint32_t destination, uint32_t source) {
  // Word by word in this order, so a copy onto an overlapping record behaves as the console's.
  const FrameworkResult& from = At<FrameworkResult>(source);
  FrameworkResult& to = At<FrameworkResult>(destination);
  to.code = static_cast<uint32_t>(from.code);
  to.location = static_cast<uint32_t>(from.location);
  to.line = static_cast<uint32_t>(from.line);
  return destination;
}

bool EqualsFirstWord(uint32_t a, uint32_t b) {
  // Location and line are ignored, so two results made in different places are equal when their
  // codes are.
  return CodeAt(a) == CodeAt(b);
}

bool ResultCodeDiffers(uint32_t a, uint32_t b) {
  return CodeAt(a) != CodeAt(b);
}

bool ResultSuccessMatches(uint32_t result, uint32_t flag) {
  return SuccessMatchesFlag(result, flag);
}

bool FlagMatchesResultSuccess(uint32_t flag, uint32_t result) {
  // Same test with the arguments the other way round; they are swapped back here, as only one of
  // them is a full record.
  return SuccessMatchesFlag(result, flag);
}

bool ResultSuccessDiffers(uint32_t result, uint32_t flag) {
  // The exact opposite of the match, so a flag byte of 2 differs from a success and from a failure
  // alike.
  return !SuccessMatchesFlag(result, flag);
}

bool FlagDiffersFromResultSuccess(uint32_t flag, uint32_t result) {
  return !SuccessMatchesFlag(result, flag);
}

}  // namespace tavo::online::foundation
