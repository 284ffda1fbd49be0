// What the remote-call service layer holds of the client entry points' job operations
// (call_handlers_client_records.h): the teardown of the six operation classes (QuadCallOperation,
// ResultHolderOperation, NamedPayloadOperation, PayloadOperation, BufferCallOperation,
// HandleOperation), the quad-call operation's TakeFirstResult, the result-holder operation's
// release and finish steps, and the endpoint operation's readiness. Construction and stepping
// are the entry points'. Teardown never fails: absent texts, empty holders and null objects are
// skipped, so an operation whose resources were released before is torn down safely. Addresses
// are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The classes: the timed operation's ten slots with each class's deleting destructor in slot 0;
// the quad-call operation adds TakeFirstResult in slot 10.
uint32_t QuadCallOperationTable();
uint32_t ResultHolderOperationTable();
uint32_t NamedPayloadOperationTable();
uint32_t PayloadOperationTable();
uint32_t BufferCallOperationTable();
uint32_t HandleOperationTable();

// Destructor bodies. Each restores its class first and ends with the reference-counted base part
// reset (base class, count 0).
//  - quad call: text copy B, then A freed (category 9); auxiliary B, then A deleted (slot 0,
//    flags 1); calls 4 to 1 destroyed; holders 3 to 1 emptied (their objects deleted); the third,
//    second and first names destroyed.
//  - result holder: the text copy freed; ReleaseTaskResources; the call, the inner call state and
//    the payload destroyed; holders 3 to 1 emptied; the second, then the first name destroyed.
//  - named payload (payload: the same without the name): the text copy freed; the message
//    buffer, the call, the name, the payload and the inner call state destroyed in that order.
//  - buffer call: the message buffer, then the call destroyed.
//  - handle: the system handle closed unless it is all ones (then set to all ones); the data
//    block freed and cleared; the name destroyed.
void DestroyQuadCallOperation(uint32_t op);
void DestroyResultHolderOperation(uint32_t op);
void DestroyNamedPayloadOperation(uint32_t op);
void DestroyPayloadOperation(uint32_t op);
void DestroyBufferCallOperation(uint32_t op);
void DestroyHandleOperation(uint32_t op);
// Slot 0 of each class: the body, then FrameworkDelete on flags bit 0. Return the operation.
uint32_t DeleteQuadCallOperation(uint32_t op, uint32_t flags);
uint32_t DeleteResultHolderOperation(uint32_t op, uint32_t flags);
uint32_t DeleteNamedPayloadOperation(uint32_t op, uint32_t flags);
uint32_t DeletePayloadOperation(uint32_t op, uint32_t flags);
uint32_t DeleteBufferCallOperation(uint32_t op, uint32_t flags);
uint32_t DeleteHandleOperation(uint32_t op, uint32_t flags);

// The source holder's object taken (the source cleared) into result holder 1, whose earlier
// object is deleted after the take: a source that is holder 1 itself keeps its object.
void TakeFirstResult(uint32_t op, uint32_t source);

// Result holders 1 and 2 emptied (each cleared before its object is deleted), the inner call
// state asked to become Cancelled, the extra object deleted and cleared.
void ReleaseTaskResources(uint32_t op);
// ReleaseTaskResources, then the operation finished (state 5, its completion callback).
void FinishResultHolderOperation(uint32_t op);

// The readiness word written on every call: 3 when the three reference words are all set, else 1.
void UpdateEndpointReadiness(uint32_t op);

}  // namespace tavo::online::call_handlers
