/*
 * Looks up the computer system object through WMI and lends it to a caller's callback as a
 * HostObject. The public method brackets the query with COM start and stop; the query connects,
 * sets the call security, takes one object and runs the callback while that object is still held.
 * A step that fails ends the lookup quietly, so the callback runs once or not at all.
 */
#include "platform/win32/wmi_host_identity.h"

#include <windows.h>
#include <oleauto.h>
#include <memory>
#include <wbemidl.h>

namespace wexal::platform {
namespace {

class WmiObject : public HostObject {
public:
    // Borrows the pointer without AddRef, so the wrapper must not be used after the Release that
    // follows the callback.
    explicit WmiObject(IWbemClassObject* object) : object_(object) {}

    HostProperty Get(const wchar_t* propertyName) override {
        HostProperty property;
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(object_->Get(propertyName, 0, &value, nullptr, nullptr))) {
            // A failed Get skips all of this and leaves the property in its default state.
            // VT_ARRAY is a flag joined to the element type, so the next test looks at the bit and
            // not for one value.
            if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
                property.kind = HostProperty::Kind::Empty;
            } else if ((value.vt & VT_ARRAY) != 0) {
                property.kind = HostProperty::Kind::Array;
            } else if (value.vt == VT_BSTR) {
                property.kind = HostProperty::Kind::Text;
                // SysStringLen reads the stored length, so text with embedded nulls is kept whole;
                // a null BSTR stands for an empty string and leaves the text untouched.
                if (value.bstrVal != nullptr) property.text.assign(value.bstrVal, SysStringLen(value.bstrVal));
            } else if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)) && value.bstrVal != nullptr) {
                // Converted in place: a VT_I4 of 2 becomes the BSTR "2", which the VariantClear
                // below frees.
                property.kind = HostProperty::Kind::Text;
                property.text.assign(value.bstrVal, SysStringLen(value.bstrVal));
            }
        }
        VariantClear(&value);
        return property;
    }

private:
    IWbemClassObject* object_;
};

// BSTR arguments the WMI calls take, released with the query.
class Bstr {
public:
    explicit Bstr(const wchar_t* text) : value_(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return value_; }

private:
    BSTR value_;
};

void QueryFirstComputerSystem(const std::function<void(HostObject&)>& visit) {
    IWbemLocator* locator = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&locator)))) {
        return;
    }
    IWbemServices* services = nullptr;
    const Bstr space(L"ROOT\\CIMV2");
    if (SUCCEEDED(locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services))) {
        if (SUCCEEDED(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
            const Bstr language(L"WQL");
            const Bstr query(L"SELECT * FROM Win32_ComputerSystem");
            IEnumWbemClassObject* enumerator = nullptr;
            if (SUCCEEDED(services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                              nullptr, &enumerator))) {
                IWbemClassObject* object = nullptr;
                ULONG returned = 0;
                // Next also reports success when it has no object, so the count is checked too.
                // The query returns at once, so its errors may surface only here.
                if (SUCCEEDED(enumerator->Next(WBEM_INFINITE, 1, &object, &returned)) && returned == 1 &&
                    object != nullptr) {
                    WmiObject wrapper(object);
                    visit(wrapper);
                    object->Release();
                }
                enumerator->Release();
            }
        }
        services->Release();
    }
    locator->Release();
}

}  // namespace

void WmiHostIdentity::VisitComputerSystem(const std::function<void(HostObject&)>& visit) {
    // S_OK and S_FALSE each need their CoUninitialize; RPC_E_CHANGED_MODE
    // means the thread's COM belongs to someone else and stays as it is.
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The interface pointers taken in this call are released before it returns, as they must be
    // before CoUninitialize.
    QueryFirstComputerSystem(visit);
    if (SUCCEEDED(initialised)) CoUninitialize();
}

}  // namespace wexal::platform

namespace wexal::platform {

std::unique_ptr<HostIdentity> CreateHostIdentity() { return std::make_unique<WmiHostIdentity>(); }

}  // namespace wexal::platform
