// The dual service facade (DualServiceFacadeRecord, remote_calls_protocol_records.h): a service
// object of kind 8 for protocols 18 and 19 holding one protocol client of each (the flag service's
// and the name-list service's proxy classes), and a companion client of each entered in the
// registry's protocol table so that replies of either protocol find a reader. The facade keeps no
// pointer to its companions: the table owns them. Its teardown is protocol_registry_user.h's
// (DestroyDualServiceFacade, DeleteDualServiceFacade). Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

inline constexpr uint32_t kDualServiceFacadeKind = 8;
inline constexpr uint16_t kDualPrimaryProtocolId = 18;
inline constexpr uint16_t kDualSecondaryProtocolId = 19;

// The registry user (kind 8, one reference on the instance's registry, made when none exists),
// the facade's class; both clients built with id 0 (neither registers itself) and then given
// ids 18 and 19; a new companion of each class given the same id and registered in the
// registry's protocol table (a registered id keeps its entry and the newcomer is deleted). A
// companion whose block is refused leaves its id without one; the facade still sends. Returns
// the facade (136 bytes).
uint32_t ConstructDualServiceFacade(uint32_t facade);

}  // namespace tavo::online::remote_calls
