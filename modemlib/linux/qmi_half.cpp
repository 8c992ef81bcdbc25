#include "qmi_half.h"

#include <dlfcn.h>

#include <cstdlib>

#include "library_messages.h"
#include "loaded_object.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {

// This library's own file, as the dynamic loader found it; a relative
// name is made absolute, so the QMI half comes from this library's
// folder and never from a search path or the current folder.
std::string OwnFolder() {
    std::string file = LoadedObjectFile(reinterpret_cast<const void*>(&OwnFolder));
    if (file.empty()) return {};
    if (file[0] != '/') {
        char* resolved = realpath(file.c_str(), nullptr);
        if (resolved == nullptr) return {};
        file = resolved;
        std::free(resolved);
    }
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

QmiHalf::~QmiHalf() {
    if (protocol_ != nullptr) protocol_->stop();
}

bool QmiHalf::Load() {
    if (protocol_ != nullptr) return true;
    if (failed_) return false;
    const std::string folder = OwnFolder();
    const std::string file = folder + WEXAL_QMI_PROTOCOL_FILE;
    std::string why;
    if (folder.empty()) {
        why = "this library's own folder is unknown";
    } else if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        auto entry = reinterpret_cast<WexalQmiProtocolEntry>(dlsym(handle, WEXAL_QMI_PROTOCOL_ENTRY));
        const WexalQmiProtocol* protocol = entry != nullptr ? entry() : nullptr;
        if (protocol != nullptr && protocol->version == WEXAL_QMI_PROTOCOL_VERSION) {
            protocol_ = protocol;
            protocol_->start(host_);
            return true;
        }
        why = "it is not of this library's build";
    } else {
        const char* error = dlerror();
        why = error != nullptr ? error : "it cannot be loaded";
    }
    failed_ = true;
    Say("cannot drive a port over QMI without " + file + ": " + why);
    return false;
}

uint32_t QmiHalf::ConnectPort(const QmiPort& port, const Deadline& deadline) {
    if (!Load()) return kPortOpenFailed;
    const WexalQmiPort described{port.node.c_str(),         port.key.c_str(),   port.deviceId.c_str(),
                                 port.manufacturer.c_str(), port.model.c_str(), static_cast<uint32_t>(port.bus),
                                 static_cast<uint32_t>(port.kind)};
    return protocol_->connectPort(&described, deadline.RemainingMs());
}

void QmiHalf::EndOperation() {
    if (protocol_ != nullptr) protocol_->endOperation();
}

#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) \
    uint32_t QmiHalf::name parameters { return Load() ? protocol_->name arguments : kNotConnected; }
#include "abi/modem_operations.def"

}  // namespace wexal::qmi
