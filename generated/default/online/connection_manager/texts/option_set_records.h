// The option set as it lies in guest memory: command-line style options, each a name and the
// words that follow it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// One option: its name (a FrameworkString's characters: the word as written, a leading '-'
// included) and a vector of its values (FrameworkString characters, 32-bit each).
struct OptionRecord {
  vdk::be_u32 name;
  strings::Vector values;
};
VDK_RECORD_SIZE(OptionRecord, 16);

// The set: its class identity, then a vector of option records in the order they appeared.
struct OptionSetRecord {
  vdk::be_u32 table;
  strings::Vector options;
};
VDK_RECORD_SIZE(OptionSetRecord, 16);
VDK_RECORD_OFFSET(OptionSetRecord, options, 4);

}  // namespace tavo::online::connection_manager
