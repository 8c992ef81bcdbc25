#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "usbinspect/modem_ids.h"

namespace wexal::usbinspect {
namespace {

// A repeated row or one under the modem vendor's own ID would be a wasted
// row: the table is meant to add 41 other modules.
TEST(ModemTable, RowsAreDistinctAndAddToTheVendorId) {
    std::set<std::pair<uint16_t, uint16_t>> rows;
    for (const UsbModemId& row : kModemTable) {
        EXPECT_NE(row.vendorId, kModemVendorId);
        EXPECT_TRUE(rows.insert({row.vendorId, row.productId}).second)
            << std::hex << row.vendorId << ":" << row.productId;
        EXPECT_TRUE(IsModemDevice(row.vendorId, row.productId));
    }
}

}  // namespace
}  // namespace wexal::usbinspect
