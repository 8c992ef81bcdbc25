// Known folders port: where the diagnostic log may live.
#pragma once

#include <string>

namespace wexal::platform {

class KnownFolders {
public:
    virtual ~KnownFolders() = default;
    // False on systems too old to have the known folders; the log path is
    // then relative.
    virtual bool HasKnownFolders() = 0;
    // The folder shared by every user of the machine; false when unavailable.
    virtual bool CommonAppData(std::wstring* folder) = 0;
    // The calling user's own application data folder; false when unavailable.
    virtual bool UserAppData(std::wstring* folder) = 0;
};

}  // namespace wexal::platform
