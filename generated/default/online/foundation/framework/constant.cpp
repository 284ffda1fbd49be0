// Constant texts of the online framework, copied into guest memory on first use.
#include "online/foundation/framework/constant.h"

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/image_data_blocks.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {

// The lambda runs under the cell's mutex, and only while the cell holds no address for the current
// generation; other calls return the stored address.
uint32_t FrameworkConstantText::Address() const {
  return built_.Get([this] {
    // "name" takes 5 bytes, its zero at address + 4; an empty text still gets a 1-byte block.
    const uint32_t size = static_cast<uint32_t>(text_.size() + 1);
    const uint32_t address = vdk::crt::Malloc(size);
    if (address == 0) {
      VDK_LOG_CRITICAL(OnlineLog(), "no guest memory for a framework constant text");
      return 0u;
    }
    uint8_t* base = vdk::guest::Base();
    for (uint32_t i = 0; i < text_.size(); ++i) {
      vdk::mem::Store8(base, address + i, static_cast<uint8_t>(text_[i]));
    }
    vdk::mem::Store8(base, address + size - 1, 0);
    // ReleaseImageDataBlocks frees only blocks recorded here, and only while the cell still names
    // them.
    TrackImageDataBlock(built_, address);
    return address;
  });
}

}  // namespace tavo::online::foundation
