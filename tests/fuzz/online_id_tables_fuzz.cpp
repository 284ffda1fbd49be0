// The framework's id tables and ordered maps driven by a sequence of operations from the input:
// unique insertions, removals and finds on a byte id table, insertions of copies at positions on
// a short id table, and subscripts of the short-id address map and insertions into the name map.
// Each container is checked against a host model after every run; the tables' storage and the
// maps' nodes come from the checking heap through the framework allocator, so a write past a
// block or a block freed twice is caught, and every block is given back at the run's end.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/containers/byte_keyed_table.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace col = tavo::online::collections;
namespace con = tavo::online::containers;
namespace str = tavo::online::strings;

class OnlineIdTablesWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineIdTablesWorld() {
    // The allocator object and the constant empty text are made once, before runs count blocks.
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    const uint32_t byte_table = Block(12);
    const uint32_t short_table = Block(12);
    const uint32_t entry = Block(8);
    const uint32_t address_map = Block(8);
    const uint32_t name_map = Block(8);
    const uint32_t name = Block(4);
    for (uint32_t table : {byte_table, short_table})
      for (uint32_t w = 0; w < 12; w += 4)
        Store32(table + w, 0);
    FuzzCheck(col::ContainerTreeInit(address_map) && col::ContainerTreeInit(name_map),
              "the maps' head nodes");

    std::map<uint8_t, uint32_t> bytes;
    std::vector<std::pair<uint16_t, uint32_t>> shorts;
    std::set<uint16_t> ids;
    std::set<std::string> names;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (uint32_t step = 0; step < 256 && at < size; ++step) {
      const uint8_t op = next();
      const uint8_t key = next();
      const uint32_t value = uint32_t{next()} << 8 | step;
      switch (op % 5) {
        case 0: {  // unique insertion into the byte table
          Store32(entry, 0);
          vdk::mem::Store8(base(), entry, key);
          Store32(entry + 4, value);
          const auto [position, inserted] = con::InsertByteKeyedEntry(byte_table, entry);
          FuzzCheck(inserted == (bytes.count(key) == 0), "inserted exactly when absent");
          bytes.emplace(key, value);
          FuzzCheck(vdk::mem::Load8(base(), position) == key, "the position holds the key");
          break;
        }
        case 1:  // removal
          FuzzCheck(con::RemoveByteKeyedEntry(byte_table, key) == bytes.erase(key), "removal");
          break;
        case 2: {  // find
          const uint32_t found = con::FindByteKeyedEntry(byte_table, key);
          const uint32_t end = Load32(byte_table + 4);
          FuzzCheck((found != end) == (bytes.count(key) != 0), "found exactly when present");
          if (found != end) FuzzCheck(Load32(found + 4) == bytes[key], "the value found");
          break;
        }
        case 3: {  // copies at a position of the short table
          const uint32_t count = key % 4;
          const uint32_t index = static_cast<uint32_t>(value % (shorts.size() + 1));
          Store32(entry, static_cast<uint32_t>(value) << 16);
          Store32(entry + 4, value);
          const uint32_t placed =
              col::IdTableInsertCopies(short_table, Load32(short_table) + 8 * index, count, entry);
          FuzzCheck(placed == Load32(short_table) + 8 * index, "the first copy's position");
          shorts.insert(shorts.begin() + index, count, {static_cast<uint16_t>(value), value});
          break;
        }
        default: {  // map subscripts and name insertions
          const uint16_t id = static_cast<uint16_t>(key << 8 | (value & 0xFF));
          const uint32_t node = col::ShortIdAddressMapSubscript(address_map, id);
          FuzzCheck(node != str::TreeEnd(address_map), "a node for the id");
          FuzzCheck(vdk::mem::Load16(base(), node + 16) == id, "the node holds the id");
          ids.insert(id);
          const std::string chars(key % 3, static_cast<char>('a' + value % 3));
          const uint32_t characters = Block(static_cast<uint32_t>(chars.size()) + 1);
          for (size_t i = 0; i <= chars.size(); ++i)
            vdk::mem::Store8(base(), characters + static_cast<uint32_t>(i),
                             i < chars.size() ? static_cast<uint8_t>(chars[i]) : 0);
          Store32(name, characters);
          FuzzCheck(col::NameMapInsert(name_map, name, value).second == names.insert(chars).second,
                    "a name inserted exactly when new");
          break;
        }
      }
    }

    std::vector<std::pair<uint32_t, uint32_t>> table;
    for (uint32_t e = Load32(byte_table); e < Load32(byte_table + 4); e += 8)
      table.push_back({vdk::mem::Load8(base(), e), Load32(e + 4)});
    FuzzCheck(table == std::vector<std::pair<uint32_t, uint32_t>>(bytes.begin(), bytes.end()),
              "the byte table is the model");
    std::vector<std::pair<uint16_t, uint32_t>> copies;
    for (uint32_t e = Load32(short_table); e < Load32(short_table + 4); e += 8)
      copies.push_back({vdk::mem::Load16(base(), e), Load32(e + 4)});
    FuzzCheck(copies == shorts, "the short table is the model");
    FuzzCheck(Load32(address_map + 4) == ids.size(), "one node per id");
    FuzzCheck(Load32(name_map + 4) == names.size(), "one node per name");
    for (uint16_t id : ids) {
      const uint32_t node = col::ShortIdAddressMapSubscript(address_map, id);
      FuzzCheck(vdk::mem::Load16(base(), node + 16) == id, "every id found again");
    }

    for (uint32_t table_address : {byte_table, short_table})
      str::ContainerDeallocate(0, Load32(table_address));
    col::ContainerTreeDestroy(address_map);
    col::NameMapDestroy(name_map);
    blocks_.End();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  uint32_t Load32(uint32_t address) const { return vdk::mem::Load32(base(), address); }
  void Store32(uint32_t address, uint32_t value) { vdk::mem::Store32(base(), address, value); }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineIdTablesWorld>(data, size);
}
