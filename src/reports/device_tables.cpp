#include "reports/device_tables.h"

namespace wexal::reports {

// Several IDs share a name. The spellings are the ones the test stations
// have always parsed.
const CarrierNameRow CarrierNames[kCarrierNameRows] = {
    {0, L"Unkown"},
    {1, L"Generic"},
    {2, L"Telstra"},
    {4, L"AT&T"},
    {5, L"Verizon"},
    {11, L"Sprint"},
    {12, L"Telefonica"},
    {101, L"Verizon"},
    {102, L"Sprint"},
    {103, L"AllTel"},
    {104, L"Bell Mobility"},
    {105, L"Telus"},
    {106, L"US Cellular"},
    {107, L"Telstra"},
    {108, L"China Unicom"},
    {109, L"Telecom New Zealand"},
    {110, L"SK Telecom"},
    {111, L"Reliance Communications"},
    {112, L"Tata Communications"},
    {113, L"Metro PCS"},
    {114, L"Leap Wireless"},
    {115, L"KDDI"},
    {116, L"GRUPO Iusacell"},
    {117, L"China Mobile"},
    {118, L"Open Mobile Handset"},
    {176, L"Rogers"},
    {177, L"NetIndex"},
    {178, L"DNA"},
    {201, L"AT&T"},
    {202, L"Vodafone"},
    {203, L"T-Mobile"},
    {204, L"Orange"},
    {205, L"Telefonica"},
    {206, L"Telecom Itialia"},
    {207, L"3"},
    {208, L"O2"},
    {209, L"SFR"},
    {210, L"Swisscom"},
    {211, L"China Mobile"},
    {212, L"Telstra"},
    {213, L"Signapore Telecom"},
    {214, L"Reliance Telecom"},
    {215, L"Bharti Airtel"},
    {216, L"NTT_Docomo"},
    {217, L"EMobile"},
    {218, L"Softbank"},
    {219, L"Korea Telecom"},
    {220, L"SK Telecom"},
    {221, L"Telnor"},
    {222, L"Netcom Norway"},
    {223, L"Telia Sonera"},
    {224, L"AMX Telcel"},
    {225, L"Brasil VIVO"},
    {254, L"Any Carrier"},
};

const wchar_t* CarrierName(uint32_t carrierId) {
    for (const CarrierNameRow& row : CarrierNames) {
        if (row.id == carrierId) return row.name;
    }
    return CarrierNames[0].name;
}

const wchar_t* const TechnologyNames[kTechnologyNameCount] = {L"", L"CDMA", L"UMTS", L"LTE", L"Unknown"};

const wchar_t* TechnologyName(uint32_t technology) {
    return technology < kTechnologyNameCount ? TechnologyNames[technology] : kTechnologyBeyondTable;
}

}  // namespace wexal::reports
