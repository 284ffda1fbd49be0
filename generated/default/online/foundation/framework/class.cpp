// Method tables of the online framework's classes, built in guest memory on first use.
#include "online/foundation/framework/class.h"

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/image_data_blocks.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {

uint32_t FrameworkClass::Table() const {
  return built_.Get([this] { return BuildTable(); });
}

uint32_t FrameworkClass::BuildTable() const {
  const uint32_t size = static_cast<uint32_t>(slots_.size() * 4);
  const uint32_t table = vdk::crt::Malloc(size == 0 ? 4 : size);
  if (table == 0) {
    // Objects of the class then have no table, and a call through one fails clearly.
    VDK_LOG_CRITICAL(OnlineLog(), "no guest memory for the method table of framework class {}",
                     name_);
    return 0;
  }
  uint8_t* base = vdk::guest::Base();
  for (size_t slot = 0; slot < slots_.size(); ++slot) {
    vdk::mem::Store32(base, table + static_cast<uint32_t>(4 * slot), slots_[slot]);
  }
  TrackImageDataBlock(built_, table);
  return table;
}

}  // namespace tavo::online::foundation
