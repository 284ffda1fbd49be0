// The run-time shader compile cache's records: the compiler's two out words and the profile
// names the compile entries accept.
#pragma once

#include <vdk/guest/be.h>

namespace tavo::frontend::movie {

// The compiler's outputs, on the compile entry's guest stack.
struct ShaderCompileOutputs {
  vdk::be_u32 code_buffer;     // +0 the compiled-code buffer
  vdk::be_u32 constant_table;  // +4
};
VDK_RECORD_SIZE(ShaderCompileOutputs, 8);

// The two profile names each kind accepts (texts of the image; the compiler's own names). The
// movie shaders are compiled with the first of each kind.
inline constexpr const char* kVertexProfiles[2] = {"vs_3_0", "vs_2_0"};
inline constexpr const char* kPixelProfiles[2] = {"ps_3_0", "ps_2_0"};

}  // namespace tavo::frontend::movie
