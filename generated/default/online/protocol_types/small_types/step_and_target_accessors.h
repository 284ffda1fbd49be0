// Small accessors of classes other layers own: the repeating step operation's target and mark
// time (the tracked operation's record, client_proxies::JobOperationRecord: target at +56, the
// mark stamp at +72) and the service protocol client's counted target
// (client_proxies::ServiceProtocolClientRecord +56). The incoming call's value accessors and the
// packed header byte's are small_shared_types.h's; the default holder factory is
// holder_factory.h's. Addresses are guest addresses; callers hold whatever lock guards the record.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// target = `target` (no reference counting). Also SetTrackedTarget.
void SetStepTarget(uint32_t operation, uint32_t target);
inline constexpr auto SetTrackedTarget = &SetStepTarget;
// 0 while the mark stamp is 0 (never marked); otherwise the framework clock in microseconds
// (foundation::ClockMicroseconds) less the mark stamp, unsigned 64-bit.
uint64_t MicrosecondsSinceMark(uint32_t operation);

// The service protocol client's counted target: a held target is released (its slot 2) and the
// field cleared; then a non-null `target` is stored and acquired (its slot 1). Passing the held
// target again releases and re-acquires it.
void SetEndpointTarget(uint32_t endpoint, uint32_t target);

}  // namespace tavo::online::protocol_types
