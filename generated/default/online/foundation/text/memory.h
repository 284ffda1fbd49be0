// Byte and 16-bit unit access to guest memory for the text routines, through the current guest
// thread's memory and the console's edge rules (vdk/ppc/memory.h). Internal to the text topics.
#pragma once

#include <cstdint>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

namespace tavo::online::foundation::text {

inline uint8_t LoadByte(uint32_t address) {
  return vdk::mem::Load8(vdk::guest::Base(), address);
}
inline void StoreByte(uint32_t address, uint8_t value) {
  vdk::mem::Store8(vdk::guest::Base(), address, value);
}
inline uint16_t LoadUnit(uint32_t address) {
  return vdk::mem::Load16(vdk::guest::Base(), address);
}
inline void StoreUnit(uint32_t address, uint16_t value) {
  vdk::mem::Store16(vdk::guest::Base(), address, value);
}
inline uint32_t LoadWord(uint32_t address) {
  return vdk::mem::Load32(vdk::guest::Base(), address);
}
inline void StoreWord(uint32_t address, uint32_t value) {
  vdk::mem::Store32(vdk::guest::Base(), address, value);
}

}  // namespace tavo::online::foundation::text
