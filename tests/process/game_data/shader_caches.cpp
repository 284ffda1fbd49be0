/*
 * Generates both shader caches from nothing but the shader names. Each name yields a tiny source
 * text, the source yields a checksum and a blob that embeds it, and the sorted records are joined
 * into one file per stage. Since no input or clock is read, every run writes the same bytes.
 */
#include "game_data/shader_caches.h"

#include <algorithm>
#include <cstdio>

#include <vdkruntime/graphics/shader_compiler.h>

#include "game_data/asset_files.h"

namespace tavo::test::game_data {

namespace {

constexpr uint32_t kPixelNames = 69;   // ps01 .. ps69
constexpr uint32_t kVertexNames = 23;  // vs01 .. vs23
// The creation list's fourth vertex row names a shader of the pixel series.
constexpr std::string_view kVertexRowOfThePixelSeries = "ps58";
constexpr std::string_view kEntryName = "main";

std::string Numbered(const char* series, uint32_t n) {
  // Two letters, two digits and the terminator take five of the eight bytes; the zero padding also
  // makes byte order equal number order.
  char text[8];
  std::snprintf(text, sizeof(text), "%s%02u", series, n);
  return text;
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void PutText(std::vector<uint8_t>& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// A shader that does the least its stage does: the vertex shader passes the position through,
// the pixel shader gives white. The name in the comment makes each source (and checksum) its own.
std::string SourceOf(ShaderStage stage, const std::string& name) {
  if (stage == ShaderStage::kVertex) {
    return "// " + name + "\nfloat4 main(float4 position : POSITION) : POSITION { return position; }\n";
  }
  return "// " + name + "\nfloat4 main() : COLOR { return float4(1, 1, 1, 1); }\n";
}

// The graphics layer's compiled-shader blob of the source (vdkruntime/graphics/shader_compiler.h):
// magic, kind, the three lengths, then the source, the entry name and the profile.
std::vector<uint8_t> MicrocodeOf(ShaderStage stage, std::string_view source) {
  const bool vertex = stage == ShaderStage::kVertex;
  const std::string_view profile = vertex ? "vs_3_0" : "ps_3_0";
  std::vector<uint8_t> blob;
  PutU32(blob, vdk::graphics::kShaderBlobMagic);
  PutU32(blob, static_cast<uint32_t>(vertex ? vdk::graphics::ShaderKind::kVertex
                                            : vdk::graphics::ShaderKind::kPixel));
  // The lengths must match the texts appended below, which carry no terminators. A pixel source of
  // 61 bytes gives a blob of 20 + 61 + 4 + 6 = 91 bytes.
  PutU32(blob, static_cast<uint32_t>(source.size()));
  PutU32(blob, static_cast<uint32_t>(kEntryName.size()));
  PutU32(blob, static_cast<uint32_t>(profile.size()));
  PutText(blob, source);
  PutText(blob, kEntryName);
  PutText(blob, profile);
  return blob;
}

}  // namespace

uint32_t ShaderSourceChecksum(std::string_view text) {
  // The loop would also give 0 here, because the initial and final XOR cancel out.
  if (text.empty()) return 0;
  uint32_t crc = 0xFFFFFFFF;
  for (const char c : text) {
    // The byte enters at the top because this CRC is not reflected; the cast keeps a negative char
    // from spreading its sign bits.
    crc ^= uint32_t{static_cast<uint8_t>(c)} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) != 0 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
  }
  return crc ^ 0xFFFFFFFF;
}

std::vector<std::string> ShaderNames(ShaderStage stage) {
  std::vector<std::string> names;
  if (stage == ShaderStage::kVertex) {
    for (uint32_t n = 1; n <= kVertexNames; ++n) names.push_back(Numbered("vs", n));
    names.emplace_back(kVertexRowOfThePixelSeries);
  } else {
    for (uint32_t n = 1; n <= kPixelNames; ++n) names.push_back(Numbered("ps", n));
  }
  // Appending ps58 last breaks the ascending order the file needs; sorting moves it ahead of vs01.
  // Comparing as unsigned bytes keeps the order independent of whether char is signed.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
  });
  return names;
}

std::vector<CachedShader> DataSetShaders(ShaderStage stage) {
  std::vector<CachedShader> shaders;
  for (std::string& name : ShaderNames(stage)) {
    CachedShader shader;
    shader.source = SourceOf(stage, name);
    shader.source_crc = ShaderSourceChecksum(shader.source);
    shader.microcode = MicrocodeOf(stage, shader.source);
    // The name is moved out only after the source has been built from it; the checksum and
    // microcode both take that same stored source.
    shader.name = std::move(name);
    shaders.push_back(std::move(shader));
  }
  return shaders;
}

std::vector<uint8_t> ShaderCacheFileBytes(const std::vector<CachedShader>& shaders) {
  // With the eight leading zero bytes, a record for a four-letter name and a 91-byte blob takes 4
  // + 4 + 4 + 4 + 91 = 107 bytes.
  std::vector<uint8_t> bytes(8, 0);
  for (const CachedShader& shader : shaders) {
    PutU32(bytes, static_cast<uint32_t>(shader.name.size()));
    PutText(bytes, shader.name);
    PutU32(bytes, shader.source_crc);
    PutU32(bytes, static_cast<uint32_t>(shader.microcode.size()));
    bytes.insert(bytes.end(), shader.microcode.begin(), shader.microcode.end());
  }
  return bytes;
}

std::string ShaderCachePath(ShaderStage stage) {
  return std::string(kShaderFolder) + "/" +
         std::string(stage == ShaderStage::kVertex ? kVertexShaderCacheFile : kPixelShaderCacheFile);
}

// Stops at the first file that fails, so a vertex cache already written stays on disk when the
// pixel cache cannot be. A null error pointer only drops the message.
bool WriteShaderCaches(const std::filesystem::path& root, std::string* error) {
  for (const ShaderStage stage : {ShaderStage::kVertex, ShaderStage::kPixel}) {
    const std::filesystem::path file = root / ShaderCachePath(stage);
    if (!WriteAssetFile(file, ShaderCacheFileBytes(DataSetShaders(stage)))) {
      if (error != nullptr) *error = "cannot write " + file.string();
      return false;
    }
  }
  return true;
}

}  // namespace tavo::test::game_data
