// OnlineNetTest: OnlineTest with the network layer reaching loopback alone, started for the case
// (Winsock and the secure network layer) and its test doubles removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "game/online_fixture.h"
#include "support/loopback_network.h"

class OnlineNetTest : public OnlineTest {
 protected:
  static constexpr uint32_t kLoopback = 0x7F000001;

  void SetUp() override {
    OnlineTest::SetUp();
    StartLoopbackNetwork();
  }

  void TearDown() override {
    StopLoopbackNetwork();
    OnlineTest::TearDown();
  }

  // An IPv4 socket address in guest memory.
  void PlantAddress(uint32_t at, uint32_t address, uint16_t port) {
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, address);
    PlantU32(at + 8, 0);
    PlantU32(at + 12, 0);
  }
};
