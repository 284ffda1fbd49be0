// A log sink that turns every critical message into a fault record, so that the fault log shows
// where fatal errors were logged from (code 0xDEADC0DE, no host address, the logging thread's
// stack). Other levels are ignored.
#pragma once

#include <cstdint>
#include <mutex>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>

namespace tavo::diagnostics {

inline constexpr uint32_t kCriticalLogCode = 0xDEADC0DE;

class M2FatalSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override {}
};

}  // namespace tavo::diagnostics
