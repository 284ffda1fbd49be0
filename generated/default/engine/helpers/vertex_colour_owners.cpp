// The vertex colour array of a colour owner.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"

namespace tavo::engine::helpers {

uint32_t GetVertexColourArray(uint32_t owner) {
  vdk::guest::Enter<"GetVertexColourArray">();
  const uint32_t record = vdk::guest::At<vdk::be_u32>(owner + 4);
  return vdk::guest::At<vdk::be_u32>(record + 4);
}

}  // namespace tavo::engine::helpers
