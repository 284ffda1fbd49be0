// The one-line field getters and setters the image reaches by address: each entry's body is a
// call of these with its entry and its field.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

namespace tavo::motion::animation {

// The field of the record at the address (bytes and halves zero-extended by the caller's type).
template <uint32_t Address, typename Signature, typename Record, typename Field>
typename Field::value_type GetField(vdk::guest::Entry<Address, Signature> entry,
                                    Field Record::*field, uint32_t record) {
  vdk::guest::Enter(entry);
  return (vdk::guest::At<Record>(record).*field).get();
}

// Stores the value in the field of the record at the address.
template <uint32_t Address, typename Signature, typename Record, typename Field>
void SetField(vdk::guest::Entry<Address, Signature> entry, Field Record::*field, uint32_t record,
              typename Field::value_type value) {
  vdk::guest::Enter(entry);
  vdk::guest::At<Record>(record).*field = value;
}

}  // namespace tavo::motion::animation
