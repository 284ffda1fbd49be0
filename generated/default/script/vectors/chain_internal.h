// The chain routines one chain file calls in another, as plain calls.
#pragma once

#include <cstdint>

namespace tavo::script::vectors {

void RecordChainEvent(uint32_t chain, uint32_t kind, uint32_t byte, uint32_t vector, float value);
void MeasureChainSegmentGap(uint32_t chain, uint16_t first, uint16_t second);
void RemoveChainPoints(uint32_t chain, uint8_t first, uint8_t last);
uint32_t FindChainByOwner(uint32_t owner);
void SetChainState(uint32_t chain, uint32_t state, uint32_t unused);

}  // namespace tavo::script::vectors
