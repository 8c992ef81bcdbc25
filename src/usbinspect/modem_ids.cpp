#include "usbinspect/modem_ids.h"

namespace wexal::usbinspect {

// WWAN modules from the public USB ID list (usb.ids), searched first row to
// last. Rebadged Sierra and Qualcomm Gobi designs appear under the brand
// that sold them.
const UsbModemId kModemTable[kModemTableRows] = {
    {0x2C7C, 0x0121},  // Quectel EC21 LTE modem
    {0x2C7C, 0x0125},  // Quectel EC25 LTE modem
    {0x2C7C, 0x0191},  // Quectel EG91 LTE modem
    {0x2C7C, 0x0195},  // Quectel EG95 LTE modem
    {0x2C7C, 0x0296},  // Quectel BG96 CAT-M1/NB-IoT modem
    {0x2C7C, 0x0306},  // Quectel EG06/EP06/EM06 LTE-A modem
    {0x2C7C, 0x0435},  // Quectel AG35 LTE modem
    {0x2CB7, 0x0210},  // Fibocom L830-EB-00 LTE WWAN modem
    {0x1BC7, 0x0021},  // Telit HE910
    {0x1BC7, 0x0032},  // Telit LE910-EU V2
    {0x1BC7, 0x1012},  // Telit UE910 V2
    {0x1BC7, 0x1101},  // Telit ME910C1
    {0x1BC7, 0x110A},  // Telit ME310
    {0x1BC7, 0x1201},  // Telit LE910 / LE920
    {0x12D1, 0x1404},  // Huawei EM770W miniPCI WCDMA modem
    {0x12D1, 0x14F1},  // Huawei Gobi 3000 HSPA+ modem
    {0x12D1, 0x1573},  // Huawei ME909u-521 mPCIe LTE/GPS card
    {0x12D1, 0x15BB},  // Huawei ME936 LTE/HSDPA+ 4G modem
    {0x12D1, 0x15C1},  // Huawei ME906s LTE M.2 module
    {0x413C, 0x8147},  // Dell F3507g mobile broadband module
    {0x413C, 0x8172},  // Dell Gobi wireless modem
    {0x413C, 0x8186},  // Dell Gobi 2000 wireless modem
    {0x413C, 0x818E},  // Dell DW5560 miniPCIe HSPA+ mobile broadband modem
    {0x413C, 0x81A0},  // Dell Wireless 5808 (Sierra MC7355)
    {0x413C, 0x81A8},  // Dell Wireless 5808 mobile broadband
    {0x0BDB, 0x1900},  // Ericsson F3507g mobile broadband module
    {0x0BDB, 0x1902},  // Ericsson F3507g v2 mobile broadband module
    {0x0BDB, 0x1904},  // Ericsson F3607gw mobile broadband module
    {0x0BDB, 0x1909},  // Ericsson F3307 v2 mobile broadband module
    {0x0BDB, 0x1926},  // Ericsson H5321 gw mobile broadband module
    {0x19D2, 0xFFF3},  // ZTE Gobi wireless modem
    {0x1410, 0xA001},  // Novatel Gobi wireless modem
    {0x03F0, 0x1F1D},  // HP un2400 Gobi wireless modem
    {0x03F0, 0x251D},  // HP Gobi 2000 wireless modem
    {0x03F0, 0x3A1D},  // HP hs2340 HSPA+ mobile broadband
    {0x03F0, 0x581D},  // HP lt4112 Gobi 4G module
    {0x05C6, 0x9001},  // Qualcomm Gobi wireless modem
    {0x05C6, 0x9002},  // Qualcomm Gobi wireless modem
    {0x05C6, 0x9202},  // Qualcomm Gobi wireless modem
    {0x05C6, 0x9205},  // Qualcomm Gobi 2000
    {0x05C6, 0x9215},  // Quectel EC20 LTE modem (Qualcomm ID)
};

bool IsModemDevice(uint16_t vendorId, uint16_t productId) {
    if (vendorId == kModemVendorId) return true;
    for (const UsbModemId& row : kModemTable) {
        if (row.vendorId == vendorId && row.productId == productId) return true;
    }
    return false;
}

}  // namespace wexal::usbinspect
