// The bare automation call the program's click is measured against: the steps the click
// has to take, each made once with the system's calls and nothing around them.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace bench {

// Runs the command through the shell object's Run, window style 1, no waiting: the class
// resolved, the object created and put into its running state, "Run" found through the
// type information (its number and its description), invoked, everything released. False
// when any step fails.
inline bool BareRun(const std::string& command_line) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"WScript.Shell", &clsid))) return false;
  IUnknown* object = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                              reinterpret_cast<void**>(&object)))) {
    return false;
  }
  IDispatch* shell = nullptr;
  if (FAILED(OleRun(object)) ||
      FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&shell)))) {
    object->Release();
    return false;
  }
  ITypeInfo* type_info = nullptr;
  OLECHAR name[] = L"Run";
  LPOLESTR names[] = {name};
  MEMBERID id = MEMBERID_NIL;
  TYPEATTR* attributes = nullptr;
  bool found = false;
  if (SUCCEEDED(shell->GetTypeInfo(0, LOCALE_USER_DEFAULT, &type_info)) &&
      SUCCEEDED(type_info->GetIDsOfNames(names, 1, &id)) &&
      SUCCEEDED(type_info->GetTypeAttr(&attributes))) {
    for (UINT i = 0; i < attributes->cFuncs && !found; ++i) {
      FUNCDESC* function = nullptr;
      if (FAILED(type_info->GetFuncDesc(i, &function))) continue;
      found = function->memid == id && function->invkind == INVOKE_FUNC;
      type_info->ReleaseFuncDesc(function);
    }
    type_info->ReleaseTypeAttr(attributes);
  }
  bool ran = false;
  if (found) {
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
  if (type_info != nullptr) type_info->Release();
  shell->Release();
  object->Release();
  return ran;
}

}  // namespace bench
