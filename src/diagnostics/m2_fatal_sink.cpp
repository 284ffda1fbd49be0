/*
 * Passes critical log messages to WriteFaultRecord as an exception record in which only the code
 * is set here.
 */
#include "diagnostics/m2_fatal_sink.h"

#include <vdkruntime/exceptions.h>

#include "diagnostics/fault_record.h"

namespace tavo::diagnostics {

void M2FatalSink::sink_it_(const spdlog::details::log_msg& msg) {
  if (msg.level != spdlog::level::critical) return;
  vdk::exceptions::HostException record;
  record.code = kCriticalLogCode;
  WriteFaultRecord(record);
}

}  // namespace tavo::diagnostics
