#include "runtime/windows/accessible_toggle.h"

// The annotation interface comes through COM, which loads oleacc.dll from
// the system folder by its registered path; the runtime does not import it
// (it is not one of the libraries Windows always takes from there). Its
// identifiers are defined here.
#include <initguid.h>
#include <oleacc.h>

#include "runtime/windows/windows_state.h"
#include "win32/com.h"

namespace velmora::runtime::win {
namespace {

// The user-interface thread joins the multithreaded apartment the automation
// object lives in (runtime/automation), once: a single-threaded apartment
// here would make that object's calls from the workers cross apartments.
win32::OwnedCom<IAccPropServices> Services() {
  WindowsState& state = Windows();
  if (!state.comJoined) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // S_FALSE and RPC_E_CHANGED_MODE are fine
    state.comJoined = true;
  }
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(&services)))) {
    return {};
  }
  return win32::OwnedCom<IAccPropServices>(services);
}

VARIANT Long(LONG value) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = value;
  return variant;
}

}  // namespace

void AnnotateToggle(HWND button, bool on) {
  const win32::OwnedCom<IAccPropServices> services = Services();
  if (!services) return;
  const LONG state = STATE_SYSTEM_FOCUSABLE | (on ? STATE_SYSTEM_CHECKED : 0);
  services.get()->SetHwndProp(button, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE,
                              Long(ROLE_SYSTEM_CHECKBUTTON));
  services.get()->SetHwndProp(button, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_STATE, Long(state));
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, button, OBJID_CLIENT, CHILDID_SELF);
}

void ClearToggleAnnotation(HWND button) {
  const win32::OwnedCom<IAccPropServices> services = Services();
  if (!services) return;
  MSAAPROPID props[] = {PROPID_ACC_ROLE, PROPID_ACC_STATE};
  services.get()->ClearHwndProps(button, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, props, 2);
}

}  // namespace velmora::runtime::win
