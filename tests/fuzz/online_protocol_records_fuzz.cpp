// Every reader of the marshalled value records and lists on a received message as a hostile peer
// leaves it (any size word, a position that may stand past the bytes, the error flag possibly
// set): the number-and-name, flag-name-id, two-word, word-variant, address-value, byte-content and
// opaque records, the byte, address and address-value lists and the address-pair record. A read
// never takes the position past the bytes held (nor back into them), a list never holds more
// elements than the bytes it consumed could carry, and what a reader accepted writes back to bytes
// that read and write again to the same bytes. The records live in blocks of exactly their size in
// the checking heap; every block the framework made is given back. Addresses are parsed under a
// master-lock scope, so no name is looked up.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/client_proxies/value_records/byte_content_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/flag_name_id_records.h"
#include "online/client_proxies/value_records/numbers_and_names_records.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cp = tavo::online::client_proxies;
namespace cm = tavo::online::connection_manager;
namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;

// Input: the reader (1), the error flag (1), the size word (4), the position word (4), the wire.
constexpr size_t kHeaderBytes = 10;
constexpr uint32_t kLargestWire = 8192;

// One reader: its record's size, construction, free-form reader and writer, destruction, and the
// least wire bytes an element takes when it is a list (0 for a record).
struct Reader {
  uint32_t size;
  bool (*construct)(uint32_t);
  bool (*read)(uint32_t message, uint32_t record);
  bool (*write)(uint32_t message, uint32_t record);
  void (*destroy)(uint32_t);
  uint32_t (*count)(uint32_t);
  uint32_t element_wire_size;
};

template <uint32_t (*kConstruct)(uint32_t)>
bool Construct(uint32_t record) {
  kConstruct(record);
  return true;
}

bool ReadOpaque(uint32_t message, uint32_t record) {
  return tavo::online::protocol_types::ReadRecord(record, message);
}
bool WriteOpaque(uint32_t message, uint32_t record) {
  return tavo::online::protocol_types::WriteRecord(record, message);
}
void DeleteInPlace(uint32_t record) {
  tavo::online::protocol_types::DeleteRecord(record, 0);
}

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers{
      {sizeof(cp::NumbersAndNamesRecord), &Construct<&cp::ConstructNumbersAndNamesRecord>,
       &cp::ReadNumbersAndNamesRecord, &cp::WriteNumbersAndNamesRecord,
       &cp::DestroyNumbersAndNamesRecord, nullptr, 0},
      {sizeof(cp::FlagNameIdRecord), &Construct<&cp::ConstructFlagNameIdRecord>,
       &cp::ReadFlagNameIdRecord, &cp::WriteFlagNameIdRecord, &cp::DestroyFlagNameIdRecord, nullptr,
       0},
      {sizeof(cp::TwoWordRecordFields), &Construct<&cp::ConstructWordPairRecord>, &cp::ReadTwoWordRecord,
       &cp::WriteTwoWordRecord, &DeleteInPlace, nullptr, 0},
      {sizeof(cp::WordVariantRecord), &Construct<&cp::ConstructWordVariantRecord>,
       &cp::ReadWordVariantRecord, &cp::WriteWordVariantRecord, &cp::DestroyWordVariantRecord,
       nullptr, 0},
      {sizeof(cp::AddressValueRecord), &Construct<&cp::ConstructAddressValueRecord>,
       &cp::ReadAddressValueRecord, &cp::WriteAddressValueRecord, &cp::DestroyAddressValueRecord,
       nullptr, 0},
      {sizeof(cp::ByteContentRecord), &Construct<&cp::ConstructByteContentRecord>,
       &cp::ReadByteContentRecord, &cp::WriteByteContentRecord, &cp::DestroyByteContentRecord,
       nullptr, 0},
      {sizeof(cp::OpaqueRecord), &Construct<&cp::ConstructOpaqueRecord>, &ReadOpaque, &WriteOpaque,
       &DeleteInPlace, nullptr, 0},
      {sizeof(tavo::online::strings::LinkedList), &cp::ConstructByteList, &cp::ReadByteList,
       &cp::WriteByteList, &cp::DestroyByteList, &cp::ByteListCount, cp::kByteListElementWireSize},
      {sizeof(tavo::online::strings::LinkedList), &cm::ConstructAddressList, &cp::ReadAddressList,
       &cp::WriteAddressList, &cm::DestroyAddressList, &cm::AddressListCount,
       cp::kAddressListElementWireSize},
      {sizeof(tavo::online::strings::LinkedList), &cp::ConstructAddressValueList,
       &cp::ReadAddressValueList, &cp::WriteAddressValueList, &cp::DestroyAddressValueList,
       &cp::AddressValueListCount, cp::kAddressValueElementWireSize},
      {sizeof(cp::AddressPairRecord), &Construct<&cp::ConstructAddressPairRecord>,
       &cp::ReadAddressPairRecord, &cp::WriteAddressPairRecord, &cp::DestroyAddressPairRecord,
       nullptr, 0},
  };
  return readers;
}

class ProtocolRecordsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  ProtocolRecordsWorld() {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    // Every reader once on a small valid message, so the pools and texts made once are there.
    WarmUp([&] {
      for (uint8_t reader = 0; reader < Readers().size(); ++reader) {
        const uint8_t warm_up[kHeaderBytes + 12] = {reader, 0, 0, 0, 0, 12, 0,   0, 0, 0,
                                                    1,      0, 0, 0, 2, 0,  'a', 0, 3, 0};
        Run(warm_up, sizeof(warm_up));
      }
    });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Read(d, n); });
  }

 private:
  void Read(const uint8_t* data, size_t size) {
    const Reader& reader = Readers()[data[0] % Readers().size()];
    const uint8_t* wire = data + kHeaderBytes;
    const auto capacity =
        static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, kLargestWire));
    uint32_t held = 0;
    const uint32_t stream =
        tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, tavo::fuzz::InputWord(data + 2),
                                       tavo::fuzz::InputWord(data + 6), data[1], held);
    const uint32_t before = At<fnd::MessageStreamRecord>(stream).position;
    const bool flagged = At<fnd::MessageStreamRecord>(stream).error != 0;

    const tavo::online::connections::MasterLockScope scope(0);
    const uint32_t record = blocks_.Block(reader.size);
    FuzzCheck(reader.construct(record), "the record is made");
    const bool read = reader.read(stream, record);
    const uint32_t after = At<fnd::MessageStreamRecord>(stream).position;
    // A position past the bytes may be brought back to their end, never further.
    FuzzCheck(after >= std::min(before, held), "a read never moves back into the bytes");
    FuzzCheck(after <= std::max(before, held), "a read stays inside the bytes held");
    if (reader.count != nullptr) {
      const uint64_t consumed = after > before ? after - before : 0;
      FuzzCheck(uint64_t{reader.count(record)} * reader.element_wire_size <= consumed,
                "a list holds no more elements than its bytes could carry");
    }
    if (read && !flagged) RoundTrip(reader, record);
    reader.destroy(record);
  }

  // What was accepted writes to bytes that read back and write to the same bytes.
  void RoundTrip(const Reader& reader, uint32_t record) {
    const uint32_t first = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    const uint32_t second = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    ser::MessageStreamInit(first);
    ser::MessageStreamInit(second);
    FuzzCheck(reader.write(first, record), "an accepted record writes");
    const uint32_t copy = blocks_.Block(reader.size);
    FuzzCheck(reader.construct(copy), "the copy is made");
    FuzzCheck(reader.read(first, copy), "written bytes read back");
    FuzzCheck(reader.write(second, copy), "the copy writes");
    const std::vector<uint8_t> a = Bytes(first), b = Bytes(second);
    FuzzCheck(a == b, "the copy writes the same bytes");
    reader.destroy(copy);
    fnd::ResetHeldReference(first);
    fnd::ResetHeldReference(second);
  }

  static std::vector<uint8_t> Bytes(uint32_t stream) {
    const uint32_t buffer = fnd::MessageStreamGetBuffer(stream);
    const uint32_t data = At<fnd::PooledBufferView>(buffer).data;
    const uint32_t size = At<fnd::PooledBufferView>(buffer).size;
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
      bytes[i] = At<uint8_t>(data + i);
    return bytes;
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ProtocolRecordsWorld>(data, size);
}
