// The export table: sorted, unique names, every entry callable.
#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports.h>

namespace {

// Compares each name with its predecessor, where strict order proves both sorting and uniqueness,
// and looks each one up again through FindExport, which returns null for unknown names.
TEST(ExportTableTest, NamesAreSortedAndUniqueAndEveryExportHasAFunction) {
  const auto& table = vdk::kernel::ExportTable();
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_NE(table[i].function, nullptr) << table[i].name;
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
    EXPECT_EQ(vdk::kernel::FindExport(table[i].name), table[i].function);
  }
  EXPECT_EQ(vdk::kernel::FindExport("NoSuchExport"), nullptr);
}

}  // namespace
