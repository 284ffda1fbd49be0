// The literal offsets of the call context and the job base the call completion and call job
// tests plant and read, and the call states.
#pragma once

#include <cstdint>

// A base of the tests' fixtures, so the names are the fixture's own in every case.
struct CallFields {
  // The call context.
  static constexpr uint32_t kState = 12;
  static constexpr uint32_t kResultCode = 36;
  static constexpr uint32_t kResultLine = 44;
  static constexpr uint32_t kCallId = 48;
  static constexpr uint32_t kConnection = 52;
  static constexpr uint32_t kConnectionWord = 56;
  static constexpr uint32_t kDeadline = 64;

  // The job base.
  static constexpr uint32_t kJobTable = 0;
  static constexpr uint32_t kJobCount = 4;
  static constexpr uint32_t kJobCallback = 16;
  static constexpr uint32_t kJobCallbackContext = 20;
  static constexpr uint32_t kJobOwnerWord = 24;
  static constexpr uint32_t kJobState = 28;
  static constexpr uint32_t kJobDelay = 32;
  static constexpr uint32_t kJobGroupFlag = 50;

  // The polling job: its argument block, call id and deadline.
  static constexpr uint32_t kPollArgument = 64;
  static constexpr uint32_t kPollCallId = 68;
  static constexpr uint32_t kPollDeadline = 72;

  // The call states.
  static constexpr uint32_t kInProgress = 1;
  static constexpr uint32_t kSucceeded = 2;
  static constexpr uint32_t kFailed = 3;
  static constexpr uint32_t kCancelled = 4;

};
