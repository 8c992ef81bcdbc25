#include "usbinspect/modem_ids.h"

namespace wexal::usbinspect {

// WWAN modules from the public USB ID list (usb.ids), searched first row to
// last, each row by its vendor:product ID and the kind of module. A module
// sold under a PC maker's brand appears under that brand's vendor ID.
const UsbModemId kModemTable[kModemTableRows] = {
    {0x2C7C, 0x0121},  // LTE modem
    {0x2C7C, 0x0125},  // LTE modem
    {0x2C7C, 0x0191},  // LTE modem
    {0x2C7C, 0x0195},  // LTE modem
    {0x2C7C, 0x0296},  // LTE CAT-M1/NB-IoT modem
    {0x2C7C, 0x0306},  // LTE-A modem
    {0x2C7C, 0x0435},  // LTE modem
    {0x2CB7, 0x0210},  // LTE WWAN modem, M.2
    {0x1BC7, 0x0021},  // HSPA+ module
    {0x1BC7, 0x0032},  // LTE module
    {0x1BC7, 0x1012},  // HSPA+ module
    {0x1BC7, 0x1101},  // LTE CAT-M1/NB-IoT module
    {0x1BC7, 0x110A},  // LTE CAT-M1/NB-IoT module
    {0x1BC7, 0x1201},  // LTE module
    {0x12D1, 0x1404},  // WCDMA modem, mini PCI
    {0x12D1, 0x14F1},  // HSPA+ modem
    {0x12D1, 0x1573},  // LTE/GPS card, mini PCIe
    {0x12D1, 0x15BB},  // LTE/HSDPA+ modem
    {0x12D1, 0x15C1},  // LTE module, M.2
    {0x413C, 0x8147},  // mobile broadband module
    {0x413C, 0x8172},  // wireless modem
    {0x413C, 0x8186},  // wireless modem
    {0x413C, 0x818E},  // HSPA+ mobile broadband modem, mini PCIe
    {0x413C, 0x81A0},  // LTE mobile broadband module
    {0x413C, 0x81A8},  // LTE mobile broadband module
    {0x0BDB, 0x1900},  // mobile broadband module
    {0x0BDB, 0x1902},  // mobile broadband module
    {0x0BDB, 0x1904},  // mobile broadband module
    {0x0BDB, 0x1909},  // mobile broadband module
    {0x0BDB, 0x1926},  // mobile broadband module
    {0x19D2, 0xFFF3},  // wireless modem
    {0x1410, 0xA001},  // wireless modem
    {0x03F0, 0x1F1D},  // wireless modem
    {0x03F0, 0x251D},  // wireless modem
    {0x03F0, 0x3A1D},  // HSPA+ mobile broadband
    {0x03F0, 0x581D},  // LTE module
    {0x05C6, 0x9001},  // wireless modem
    {0x05C6, 0x9002},  // wireless modem
    {0x05C6, 0x9202},  // wireless modem
    {0x05C6, 0x9205},  // wireless modem
    {0x05C6, 0x9215},  // LTE modem
};

bool IsModemDevice(uint16_t vendorId, uint16_t productId) {
    if (vendorId == kModemVendorId) return true;
    for (const UsbModemId& row : kModemTable) {
        if (row.vendorId == vendorId && row.productId == productId) return true;
    }
    return false;
}

}  // namespace wexal::usbinspect
