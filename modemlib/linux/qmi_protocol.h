// The boundary between libwexal-qmi.so and the object that drives ports
// over QMI (libwexal-qmi-protocol.so, beside it). The QMI half and libqmi
// are loaded only when a port is driven over QMI: a native MBIM run maps
// neither. Only C crosses it: each object carries its own static C++ run
// time, so no C++ type, allocation or exception may pass.
//
// One QMI modem serves the process; the library's exported operations
// serialise every call into it (exports.cpp).
#pragma once

#include <glib.h>
#include <stdint.h>

extern "C" {

// Raised whenever the table or a record below changes: a QMI object of
// another build is refused, not called.
#define WEXAL_QMI_PROTOCOL_VERSION 1u

// What libwexal-qmi.so gives the QMI half.
struct WexalQmiHost {
    GMainContext* context;  // the library's one main context
    // The tool's log, for the lines the QMI half says (library_messages.h).
    void (*log)(const char* line);
    // Why a port failed (a PortProblem), said once per port and reason for
    // both protocols.
    void (*reportProblem)(const char* node, uint32_t problem);
    // Releases the port and the modem's clients under the library's lock.
    // The QMI half calls it when it is finalised at the process's exit
    // while the port may still be open: that runs before the first
    // object's own finaliser, and the QMI half cannot work after it.
    void (*release)(void);
};

// A port already described (port_discovery.h), as C text.
struct WexalQmiPort {
    const char* node;
    const char* key;
    const char* deviceId;
    const char* manufacturer;
    const char* model;
    uint32_t bus;   // PortBus
    uint32_t kind;  // PortKind: kMbim means QMI carried in MBIM
};

struct WexalQmiProtocol {
    uint32_t version;  // WEXAL_QMI_PROTOCOL_VERSION of the QMI half's build
    // Makes the QMI modem on the host's context (again after Stop).
    void (*start)(const struct WexalQmiHost* host);
    // Closes the port and drops the modem.
    void (*stop)(void);
    // Opens a described port within `remainingMs` of the operation's deadline.
    uint32_t (*connectPort)(const struct WexalQmiPort* port, uint32_t remainingMs);
    // The end of one exported operation.
    void (*endOperation)(void);
    // Every operation of the modem ABI, with its own arguments.
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) uint32_t(*name) parameters;
#include "abi/modem_operations.def"
};

// The one export of the QMI half.
typedef const struct WexalQmiProtocol* (*WexalQmiProtocolEntry)(void);
#define WEXAL_QMI_PROTOCOL_ENTRY "WEXALQmiProtocol"
#define WEXAL_QMI_PROTOCOL_FILE "libwexal-qmi-protocol.so"

}  // extern "C"
