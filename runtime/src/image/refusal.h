// Why a console image was refused: the status and the text of the log line, and the checks the
// reader and the decoder share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include <vdkruntime/image/xex_reader.h>

#include "byte_view.h"

namespace vdk::image::detail {

struct Refusal {
  uint32_t status;
  std::string reason;
};
using Check = std::optional<Refusal>;  // empty: the step passed

template <typename... Args>
Refusal Refuse(uint32_t status, fmt::format_string<Args...> format, Args&&... args) {
  return Refusal{status, fmt::format(format, std::forward<Args>(args)...)};
}

// The image (laid out as in memory) holds PE headers ("MZ", "PE\0\0") and every section lies
// inside it; fills info's machine and sections.
Check ReadPeHeaders(const ByteView& image, XexInfo& info);
// A warning line when the PE machine is not the console's.
void WarnOfForeignMachine(const XexInfo& info);

}  // namespace vdk::image::detail
