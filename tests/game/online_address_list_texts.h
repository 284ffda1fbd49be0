// Address lists the endpoint tests build from texts: each text planted once in an area of guest
// memory, an address made from it (unparsed, as addresses come in messages) and copied into the
// list; and the ports of a list's addresses, which name them in the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/guest.h>

#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"

class AddressListTexts {
 public:
  // Texts go from `area` on; `scratch` holds the 76-byte address a copy is made from.
  AddressListTexts(uint32_t area, uint32_t scratch) : next_(area), scratch_(scratch) {}

  uint32_t Text(const std::string& text) {
    const uint32_t at = next_;
    for (size_t i = 0; i < text.size(); ++i)
      vdk::guest::At<uint8_t>(at + static_cast<uint32_t>(i)) = static_cast<uint8_t>(text[i]);
    vdk::guest::At<uint8_t>(at + static_cast<uint32_t>(text.size())) = 0;
    next_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  void Fill(uint32_t list, const std::vector<std::string>& texts) {
    namespace cm = tavo::online::connection_manager;
    ASSERT_TRUE(cm::ConstructAddressList(list));
    for (const std::string& text : texts) {
      cm::ConstructEndpointAddressFromText(scratch_, Text(text));
      ASSERT_TRUE(cm::AppendAddressCopy(list, scratch_));
      cm::DestroyEndpointAddress(scratch_);
    }
  }
  static std::vector<uint16_t> Ports(uint32_t list) {
    std::vector<uint16_t> ports;
    tavo::online::connection_manager::FindInAddressList(list, [&](uint32_t address) {
      ports.push_back(tavo::online::connection_manager::GetAddressPort(address));
      return false;
    });
    return ports;
  }

 private:
  uint32_t next_;
  uint32_t scratch_;
};
