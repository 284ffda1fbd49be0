// ConsoleTaskTest: TaskTest with the tasks' console calls answered by a scripted console. Every
// request is logged with its message, its block's words and its overlapped block; an answer of
// 997 leaves the block pending until the test completes it (Complete) on a later "frame".
#pragma once

#include <cstdint>
#include <vector>

#include <vdkruntime/system/completions.h>

#include "game/frontend_services_tasks_fixture.h"

class ConsoleTaskTest : public TaskTest {
 public:
  static constexpr uint32_t kSessionObject = 0x82630000;
  static constexpr uint32_t kConsoleHandle = 0x0000C0DE;

  struct Request {
    uint32_t message;
    uint32_t overlapped;
    uint32_t block_size;
    std::vector<uint32_t> words;  // the block's words when it was sent
  };

 protected:
  void SetUp() override {
    TaskTest::SetUp();
    tavo::frontend::services::TaskConsole console;
    console.start_io_request = [this](uint32_t, uint32_t message,
                                      vdk::GuestPtr<vdk::files::XOverlapped> overlapped,
                                      uint32_t block, uint32_t block_size) {
      Request request{message, overlapped.address(), block_size, {}};
      for (uint32_t offset = 0; offset + 4 <= block_size; offset += 4) {
        request.words.push_back(Word(block + offset));
      }
      requests_.push_back(request);
      if (overlapped.address() != 0 && answer_ == vdk::system::kErrorIoPending) {
        overlapped->internal_low = vdk::system::kErrorIoPending;
      }
      return overlapped.address() == 0 ? 0u : answer_;
    };
    console.cancel_io_request = [this](vdk::GuestPtr<vdk::files::XOverlapped> overlapped,
                                       uint32_t wait) {
      cancels_.push_back(overlapped.address());
      EXPECT_EQ(wait, 1u);
      overlapped->internal_low = 1223;
      return 0u;
    };
    console.enumerate = [this](uint32_t handle, uint32_t flags, uint32_t buffer,
                               uint32_t buffer_size, uint32_t items,
                               vdk::GuestPtr<vdk::files::XOverlapped> overlapped) {
      requests_.push_back(
          {0, overlapped.address(), 0, {handle, flags, buffer, buffer_size, items}});
      if (answer_ == vdk::system::kErrorIoPending) {
        overlapped->internal_low = vdk::system::kErrorIoPending;
      }
      return answer_;
    };
    console.session_create_handle = [this](uint32_t handle_out) {
      // A refused creation writes no handle.
      if (create_handle_answer_ == 0) PlantU32(handle_out, kConsoleHandle);
      return create_handle_answer_;
    };
    console.session_ref_object = [this](uint32_t handle, uint32_t object_out) {
      refs_.push_back(handle);
      PlantU32(object_out, kSessionObject);
      return handle == kConsoleHandle ? 0u : 6u;
    };
    console.dereference_object = [this](uint32_t object) { derefs_.push_back(object); };
    tavo::frontend::services::SetTaskConsole(console);
  }
  void TearDown() override {
    tavo::frontend::services::SetTaskConsole({});
    TaskTest::TearDown();
  }

  // The console finishes the request on the block: status and extended result.
  void Complete(uint32_t overlapped, uint32_t status, uint32_t information = 0) {
    PlantU32(overlapped + 4, information);
    PlantU32(overlapped, status);
  }

  uint32_t answer_ = vdk::system::kErrorIoPending;
  uint32_t create_handle_answer_ = 0;
  std::vector<Request> requests_;
  std::vector<uint32_t> cancels_;
  std::vector<uint32_t> refs_;
  std::vector<uint32_t> derefs_;
};
