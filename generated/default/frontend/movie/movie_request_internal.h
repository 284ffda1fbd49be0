// What the movie request files share: reading texts and table cells that game data points to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <vdkruntime/logging.h>

namespace tavo::frontend::movie {

vdk::LogCategoryId MovieLog();

// The text at the address when it lies in committed guest memory and ends within max_length
// characters; none otherwise.
std::optional<std::string> ReadHeldText(uint32_t address, uint32_t max_length);

// The address of element index of an array of elements of size bytes at base, when the whole
// element lies in committed guest memory without wrapping; 0 otherwise.
uint32_t HeldElement(uint32_t base, uint32_t index, uint32_t size);

}  // namespace tavo::frontend::movie
