// Address lists from messages, read into endpoint records and an endpoint-list job: the input's
// lines are address texts (at most 32, each at most 512 bytes), parsed under a master-lock scope
// (so no name is looked up). The list is grouped by peer id (every address in exactly one record,
// records in the order their ids first appear, no id twice, each address carrying its record's
// id), then handed to a job as its candidates and re-planned (the repeated texts dropped, the
// first of each kept in order, no time per attempt without passes). Every block the framework made
// is given back.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_list_job/candidate_attempts.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/address_lists/endpoint_record_lists.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/containers/container_walks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cm = tavo::online::connection_manager;
namespace so = tavo::online::shared_objects;
namespace st = tavo::online::strings;

constexpr size_t kMostAddresses = 32;
constexpr size_t kLongestText = 512;
// Distance from a list node to the element it carries: Group adds it to a node's address to reach
// the endpoint record.
constexpr uint32_t kElement = st::kListElement;

// Splits the input at newlines into one or more texts: empty input gives one empty text, and "a\n"
// gives "a" and an empty one, each of which still becomes an address. Zero bytes are dropped, and
// so are the bytes of a line past kLongestText, up to its newline.
std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size && lines.size() <= kMostAddresses; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != 0 && lines.back().size() < kLongestText) {
      lines.back() += c;
    }
  }
  // The loop stops only once a 33rd line has been opened, which happens at the 32nd newline; that
  // line is still empty and is cut off here. With 31 newlines there are 32 lines and nothing is
  // cut.
  if (lines.size() > kMostAddresses) lines.resize(kMostAddresses);
  return lines;
}

// Collects the list's addresses in list order. The callback returns false for each one so that the
// search never settles on a match and walks to the end.
std::vector<uint32_t> Addresses(uint32_t list) {
  std::vector<uint32_t> out;
  cm::FindInAddressList(list, [&](uint32_t address) {
    out.push_back(address);
    return false;
  });
  return out;
}

// An address without a text reads as an empty string, so Replan's model counts it as the same text
// as an address whose text is empty.
std::string TextOf(uint32_t address) {
  const uint32_t text = so::GetEndpointAddressText(address);
  return text == 0 ? std::string() : vdk::guest::ReadString(text, 70000);
}

class EndpointRecordsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  EndpointRecordsWorld() {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    // The first and third lines are the same text, so this one run covers both a record with two
    // addresses and a repeat for the re-plan to drop. The run passes the size less one to leave
    // out the literal's closing zero.
    static constexpr uint8_t kWarmUp[] =
        "udp://port=1;peerid=7\nudp://port=2\nudp://port=1;peerid=7\nudps://port=3;peerid=0";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    // No name lookups: the receive path's rule for texts from peers.
    const tavo::online::connections::MasterLockScope scope(0);
    const std::vector<std::string> lines = Lines(data, size);
    const uint32_t list = blocks_.Block(sizeof(st::LinkedList));
    FuzzCheck(cm::ConstructAddressList(list), "the list is made");
    // One block serves every line in turn: the list takes a copy, so the address is destroyed
    // before the next one is constructed in its place.
    const uint32_t address = blocks_.Block(sizeof(so::EndpointAddressRecord));
    for (const std::string& line : lines) {
      const uint32_t text = tavo::fuzz::PlantText(
          blocks_, reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint32_t>(line.size()));
      cm::ConstructEndpointAddressFromText(address, text);
      cm::AppendAddressCopy(list, address);
      cm::DestroyEndpointAddress(address);
    }
    // Both checks work on the same list, still inside the lock scope, which lasts until Run
    // returns. The list has to be destroyed before EndRun.
    Group(list);
    Replan(list);
    cm::DestroyAddressList(list);
    EndRun();
  }

 private:
  // Builds the expected grouping with plain vectors and walks the framework's records against it.
  // Addresses with ids 7, 3, 7 give ids {7, 3} and counts {2, 1}, so the first record must hold
  // two addresses and the second one.
  static void Group(uint32_t list) {
    std::vector<uint32_t> ids;  // the model: ids in first-appearance order, with their counts
    std::vector<size_t> counts;
    for (const uint32_t address : Addresses(list)) {
      const uint32_t id = cm::GetAddressPeerId(address);
      const auto at = std::find(ids.begin(), ids.end(), id);
      if (at == ids.end()) {
        ids.push_back(id);
        counts.push_back(1);
      } else {
        ++counts[static_cast<size_t>(at - ids.begin())];
      }
    }
    vdk::guest::StackLocal<st::LinkedList> records;
    cm::GroupAddressesByKey(records.address(), list);
    size_t index = 0;
    st::FindNodeInList(records.address(), [&](uint32_t node) {
      const uint32_t record = node + kElement;
      // Has to come before the comparison below, which indexes the model with the same value.
      FuzzCheck(index < ids.size(), "no more records than peer ids");
      const uint32_t id = At<cm::EndpointRecord>(record).group_id;
      FuzzCheck(id == ids[index], "records in the order their ids first appear");
      const std::vector<uint32_t> members =
          Addresses(record + static_cast<uint32_t>(offsetof(cm::EndpointRecord, addresses)));
      FuzzCheck(members.size() == counts[index], "every address of the id in its record");
      for (const uint32_t member : members)
        FuzzCheck(cm::GetAddressPeerId(member) == id, "an address carries its record's id");
      ++index;
      return false;
    });
    // The walk alone would accept a list that ends early, even an empty one; this catches the
    // records that are absent.
    FuzzCheck(index == ids.size(), "one record per peer id");
    // Each record holds an address list of its own, so the records are cleared out before the list
    // that carries them is destroyed.
    cm::ClearEndpointRecordList(records.address());
    tavo::online::collections::ContainerListDestroy(records.address());
  }

  // The expected texts are gathered before the job is constructed, so they do not depend on what
  // the job does with the list it is given. Texts A, B, A must leave the candidates A, B.
  static void Replan(uint32_t list) {
    std::vector<std::string> distinct;
    for (const uint32_t address : Addresses(list)) {
      const std::string text = TextOf(address);
      if (std::find(distinct.begin(), distinct.end(), text) == distinct.end())
        distinct.push_back(text);
    }
    namespace cr = tavo::online::core_runtime;
    // Taken from the framework's allocator and not from the run's blocks, because the delete call
    // at the end, given 1, also gives back the job's own block.
    const uint32_t job =
        cr::FrameworkAllocate(sizeof(cm::EndpointListJobRecord), cr::AllocationCategory::kObject);
    FuzzCheck(job != 0, "the job's block is made");
    cm::ConstructEndpointListJob(job, 0, 0, 1, 0, 0, list, 0, 0);
    cm::ReplanEndpointListJob(job);
    const uint32_t candidates =
        job + static_cast<uint32_t>(offsetof(cm::EndpointListJobRecord, candidates));
    std::vector<std::string> kept;
    for (const uint32_t candidate : Addresses(candidates)) kept.push_back(TextOf(candidate));
    // Comparing whole vectors checks the number, the content and the order of the candidates at
    // once.
    FuzzCheck(kept == distinct, "the re-plan keeps the first of each text, in order");
    FuzzCheck(At<cm::EndpointListJobRecord>(job).time_slice == 0, "no time per attempt without passes");
    cm::DeleteEndpointListJob(job, 1);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EndpointRecordsWorld>(data, size);
}
