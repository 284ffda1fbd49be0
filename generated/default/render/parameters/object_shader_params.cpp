// The object shader-parameter block of the render context.
#include <cstdio>
#include <cstdlib>

#include "render/parameters/parameters_api.h"

namespace tavo::render::parameters {

void ApplyGlobalShaderParams(vdk::GuestPtr<vdk::be_u32> /*colour*/, float /*a*/, float /*b*/,
                             float /*c*/, float /*d*/, float /*e*/) {
  std::fprintf(stderr, "ApplyGlobalShaderParams is not built yet\n");
  std::abort();
}

}  // namespace tavo::render::parameters
