/*
 * Opens an address by late-bound automation: it creates the WScript.Shell object, finds a fitting
 * Run method in its type information and invokes that with a command line built around the
 * address. OpenUrlInBrowserWith drives the sequence, and CallRun reaches InvokeRun only once
 * FindRunMember has succeeded. A COM failure on the way ends the attempt quietly, with the
 * interface references taken so far released. With the system's entry points, COM has to be
 * initialized on the calling thread beforehand.
 */
#include "links/win32/browser_opener_win32.h"

#include <oleauto.h>

#include <memory>
#include <string>

#include "links/addresses.h"
#include "shell/fatal_error_text.h"
#include "shell/win32/program_win32.h"

namespace quorvel {

const AutomationApi kSystemAutomation = {CLSIDFromProgID, CoCreateInstance, OleRun};

namespace {

constexpr int kRunArgumentCount = 3;

// Holds at most one reference to the shell object and releases it when emptied.
struct ShellObjectReference {
  IUnknown* object = nullptr;
  // There is no destructor to do this, so the holder has to call it; a second call does nothing,
  // because the pointer is null by then.
  void Empty() {
    if (object != nullptr) object->Release();
    object = nullptr;
  }
};

// Returns a reference the caller must release, or null if the class is not registered, cannot be
// created or does not start running.
IUnknown* CreateShellObject(const AutomationApi& api) {
  CLSID clsid;
  if (FAILED(api.clsid_from_prog_id(L"WScript.Shell", &clsid))) return nullptr;
  IUnknown* object = nullptr;
  HRESULT created = api.co_create_instance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                           reinterpret_cast<void**>(&object));
  if (created == E_INVALIDARG) {
    // Systems without DCOM refuse the remote-server bit; ask once more without it.
    object = nullptr;
    created = api.co_create_instance(clsid, nullptr, CLSCTX_ALL & ~CLSCTX_REMOTE_SERVER,
                                     IID_IUnknown, reinterpret_cast<void**>(&object));
  }
  if (FAILED(created) || object == nullptr) return nullptr;
  if (FAILED(api.ole_run(object))) {
    // The caller sees only null on this path, so the reference has to be given up here.
    object->Release();
    return nullptr;
  }
  return object;
}

// The ANSI text as an automation string, converted with the system's code page.
BSTR MakeAutomationString(std::string_view text) {
  const int length = static_cast<int>(text.size());
  // The first call measures and the second fills. Empty text skips both, since MultiByteToWideChar
  // treats a zero length as an error.
  const int wide_length =
      length == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  if (wide_length > 0) {
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), wide_length);
  }
  BSTR string = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (string == nullptr) {
    // The size counts the terminator that SysAllocStringLen adds: 10 characters report (10 + 1) *
    // 2 = 22 bytes.
    ReportFatalError(AllocationFailedMessage((wide.size() + 1) * sizeof(wchar_t)).view(), 0);
  }
  return string;
}

// What the type information says about the member "Run".
struct RunMember {
  MEMBERID id = MEMBERID_NIL;
  bool by_reference[kRunArgumentCount] = {};
};

// Accepts a signature that three positional arguments can satisfy: 5 parameters with 2 optional
// leave 3 required and pass, 5 with 1 optional leave 4 and do not.
bool TakesThreeArguments(const FUNCDESC& function) {
  if (function.cParams == kRunArgumentCount) return true;
  if (function.cParams < kRunArgumentCount) return function.cParamsOpt == -1;  // varargs
  return function.cParamsOpt >= 0 && function.cParams - function.cParamsOpt <= kRunArgumentCount;
}

bool IsVariantReference(const TYPEDESC& type) {
  return type.vt == VT_PTR && type.lptdesc != nullptr && type.lptdesc->vt == VT_VARIANT;
}

// The name gives only the member id, so the function descriptions are searched for that id to
// learn how each parameter is passed. On false, the id may already be set, so the member must not
// be used.
bool FindRunMember(ITypeInfo* type_info, RunMember& member) {
  OLECHAR name[] = L"Run";
  LPOLESTR names[] = {name};
  if (FAILED(type_info->GetIDsOfNames(names, 1, &member.id))) return false;
  TYPEATTR* attributes = nullptr;
  if (FAILED(type_info->GetTypeAttr(&attributes)) || attributes == nullptr) return false;
  bool found = false;
  for (UINT i = 0; i < attributes->cFuncs && !found; ++i) {
    FUNCDESC* function = nullptr;
    if (FAILED(type_info->GetFuncDesc(i, &function)) || function == nullptr) continue;
    if (function->memid == member.id && function->invkind == INVOKE_FUNC &&
        TakesThreeArguments(*function)) {
      found = true;
      // A varargs function can declare fewer than three parameters; the flags beyond its count
      // stay false, and those arguments go by value.
      for (int p = 0; p < kRunArgumentCount && p < function->cParams; ++p) {
        member.by_reference[p] = IsVariantReference(function->lprgelemdescParam[p].tdesc);
      }
    }
    // Runs for a match too, because the loop ends through its condition and not by a break.
    type_info->ReleaseFuncDesc(function);
  }
  type_info->ReleaseTypeAttr(attributes);
  return found;
}

// SysFreeString ignores null, so a zeroed structure that Invoke never filled can be passed as
// well.
void ClearExceptionInfo(EXCEPINFO& exception) {
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
}

void InvokeRun(IDispatch* dispatch, const RunMember& member, std::string_view command_line) {
  // Positional values, first to third: command line, window style, wait flag.
  VARIANT values[kRunArgumentCount];
  for (VARIANT& value : values) VariantInit(&value);
  values[0].vt = VT_BSTR;
  values[0].bstrVal = MakeAutomationString(command_line);
  values[1].vt = VT_I4;
  values[1].lVal = 1;  // the started program's window shown normally
  values[2].vt = VT_BOOL;
  values[2].boolVal = VARIANT_FALSE;  // do not wait for it

  // Automation takes the arguments in reverse order.
  VARIANT arguments[kRunArgumentCount];
  for (int p = 0; p < kRunArgumentCount; ++p) {
    // Position 0, the command line, lands in arguments[2], and position 2, the wait flag, in
    // arguments[0].
    VARIANT& argument = arguments[kRunArgumentCount - 1 - p];
    VariantInit(&argument);
    if (member.by_reference[p]) {
      argument.vt = VT_VARIANT | VT_BYREF;
      // Points into `values`, which therefore has to stay alive and uncleared until Invoke
      // returns.
      argument.pvarVal = &values[p];
    } else {
      argument = values[p];  // shares the string; only `values` is cleared below
    }
  }
  DISPPARAMS parameters = {arguments, nullptr, kRunArgumentCount, 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception = {};
  UINT argument_error = 0;
  // The outcome is not examined; the cleanup below is the same for success and failure.
  dispatch->Invoke(member.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                   &result, &exception, &argument_error);
  ClearExceptionInfo(exception);
  VariantClear(&result);
  for (VARIANT& value : values) VariantClear(&value);
}

// Borrows `object` and releases only the interfaces it obtains itself. Without type information
// describing a usable Run, nothing is invoked.
void CallRun(IUnknown* object, std::string_view command_line) {
  IDispatch* dispatch = nullptr;
  if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
      dispatch == nullptr) {
    return;
  }
  ITypeInfo* type_info = nullptr;
  RunMember member;
  if (SUCCEEDED(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &type_info)) &&
      type_info != nullptr && FindRunMember(type_info, member)) {
    InvokeRun(dispatch, member, command_line);
  }
  if (type_info != nullptr) type_info->Release();
  dispatch->Release();
}

}  // namespace

void OpenUrlInBrowserWith(const AutomationApi& api, std::string_view address) {
  auto reference = std::make_unique<ShellObjectReference>();
  reference->object = CreateShellObject(api);
  const Text command_line = ComposeOpenerCommandLine(address);
  if (reference->object != nullptr) CallRun(reference->object, command_line);
  // Needed because the unique_ptr frees only the holder, not the COM reference inside it.
  reference->Empty();
}

void OpenUrlInBrowser(std::string_view address) {
  OpenUrlInBrowserWith(kSystemAutomation, address);
}

}  // namespace quorvel
