#include "frontend/log_settings.h"

#include <cwchar>

namespace wexal::frontend {

TbdSettings WexalLogSettings() {
    TbdSettings settings{};
    settings.iDefaultLevel = TBDOL_INFORMATION;
    settings.bTbdctAllFunctions = true;
    settings.bTbdctAllMemory = true;
    settings.bTbctInfo = true;
    settings.bTbctRead = false;
    settings.iMaxLogSize = 0x500000;
    settings.dwRootKey = 0x80000001u;  // HKEY_CURRENT_USER
    settings.bMainModuleOnly = true;
    std::wcsncpy(settings.szModuleName, L"WEXAL", sizeof settings.szModuleName / sizeof(wchar_t) - 1);
    return settings;
}

}  // namespace wexal::frontend
