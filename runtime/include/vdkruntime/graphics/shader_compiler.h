// The helper library's run-time shader compiler and constant-table query, as far as the movie
// player uses them: a shader's source text is checked and packed into a code blob the shader
// objects accept (shaders.h), and a constant table can be asked of such a blob.
//
// There is no GPU to compile for: the blob keeps the source, the entry function's name and the
// profile, so that a host renderer can translate it later. Its layout (big-endian words):
//   +0  kShaderBlobMagic           +4  kind (1 vertex, 2 pixel, from the profile)
//   +8  source bytes               +12 entry name bytes           +16 profile bytes
//   +20 the source, the entry name and the profile, one after the other, without their zeros.
// The blob is one block of the process heap, as the shader objects require.
//
// A compile succeeds when the profile is vs_M_N or ps_M_N (M and N digits), the entry name is an
// identifier, and the source (length bytes, 1 to kMaxShaderSourceBytes) defines a function of
// that name (the name followed by an opening parenthesis). Macros, include handlers and flags
// are accepted and not used; no error messages are made (errors_out, when given, receives 0).
//
// The compiler's code buffer and the constant table are reference-counted records of their own
// (16 bytes, the count first); each starts with a count of 1 and is freed when it reaches 0.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::graphics {

inline constexpr uint32_t kShaderBlobMagic = 0x53484452;  // "SHDR"
inline constexpr uint32_t kMaxShaderSourceBytes = 0x40000;

enum class ShaderKind : uint32_t { kVertex = 1, kPixel = 2 };

struct ShaderBlobHeader {
  be_u32 magic;
  be_u32 kind;
  be_u32 source_bytes;
  be_u32 entry_bytes;
  be_u32 profile_bytes;
};
VDK_RECORD_SIZE(ShaderBlobHeader, 20);

struct CodeBuffer {
  be_u32 reference_count;  // +0
  be_u32 data;             // +4 the blob
  be_u32 size;             // +8 its bytes
  be_u32 unused;           // +12
};
VDK_RECORD_SIZE(CodeBuffer, 16);

struct ConstantTable {
  be_u32 reference_count;  // +0
  be_u32 kind;             // +4 ShaderKind of the code it was made from
  be_u32 unused[2];        // +8
};
VDK_RECORD_SIZE(ConstantTable, 16);

// source: length bytes of text; entry and profile: zero-terminated names. code_out receives the
// code buffer, table_out (when not 0) a constant table. 0 on success; a failed compile returns
// status::kNotAvailable and writes 0 to the three out words it was given; bad arguments
// (no source, entry, profile or code_out) give status::kInvalidCall and write nothing.
uint32_t CompileShader(uint32_t source, uint32_t length, uint32_t defines, uint32_t include,
                       uint32_t entry, uint32_t profile, uint32_t flags, uint32_t code_out,
                       uint32_t errors_out, uint32_t table_out);

// The blob's address and size; 0 for 0.
uint32_t CodeBufferPointer(uint32_t buffer);
uint32_t CodeBufferSize(uint32_t buffer);
// New counts; 0 for 0.
uint32_t AddRefCodeBuffer(uint32_t buffer);
uint32_t ReleaseCodeBuffer(uint32_t buffer);

// A new constant table for a blob the compiler made (0 on success); status::kInvalidCall, with
// nothing written, for anything else.
uint32_t GetShaderConstantTable(uint32_t code, uint32_t table_out);
uint32_t AddRefConstantTable(uint32_t table);
uint32_t ReleaseConstantTable(uint32_t table);

}  // namespace vdk::graphics
