// The bare automation call the program's click is measured against.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace bench {

// The least code that runs the command through the shell object's Run: window style 1,
// no waiting. False when any step fails.
inline bool BareRun(const std::string& command_line) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"WScript.Shell", &clsid))) return false;
  IDispatch* shell = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch,
                              reinterpret_cast<void**>(&shell)))) {
    return false;
  }
  OLECHAR name[] = L"Run";
  LPOLESTR names[] = {name};
  DISPID id = DISPID_UNKNOWN;
  bool ran = false;
  if (SUCCEEDED(shell->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    const int length = static_cast<int>(command_line.size());
    const int wide = MultiByteToWideChar(CP_ACP, 0, command_line.data(), length, nullptr, 0);
    BSTR command = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    MultiByteToWideChar(CP_ACP, 0, command_line.data(), length, command, wide);
    VARIANT arguments[3];  // in reverse: wait, window style, command
    for (VARIANT& a : arguments) VariantInit(&a);
    arguments[0].vt = VT_BOOL;
    arguments[0].boolVal = VARIANT_FALSE;
    arguments[1].vt = VT_I4;
    arguments[1].lVal = 1;
    arguments[2].vt = VT_BSTR;
    arguments[2].bstrVal = command;
    DISPPARAMS parameters = {arguments, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    ran = SUCCEEDED(shell->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                  &parameters, &result, nullptr, nullptr));
    VariantClear(&result);
    SysFreeString(command);
  }
  shell->Release();
  return ran;
}

}  // namespace bench
