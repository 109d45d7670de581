// Stand-ins for the COM entry points the browser opener goes through: a scripted shell
// object with its type information, or the real shell object behind a proxy that shows
// the opener its real type information but runs nothing. Every reference and description
// handed out is counted, so a test can tell that the opener gave all of it back.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "links/win32/browser_opener_win32.h"

namespace quorvel::fakes {

// How the type information declares one parameter.
enum class Param { kVariant, kVariantPointer, kString, kStringPointer, kVarargsArray };

// One function of the type information. Ids are far from the indexes on purpose.
struct FakeFunction {
  const wchar_t* name;
  MEMBERID id;
  std::vector<Param> params;
  SHORT optional_count = 0;  // -1: the last parameter gathers any further arguments
  INVOKEKIND kind = INVOKE_FUNC;
};

inline constexpr MEMBERID kRunId = 1001;
inline constexpr MEMBERID kExecId = 1002;
// What the shell object's own IDispatch::GetIDsOfNames answers: never the right id.
inline constexpr MEMBERID kDispatchLookupId = 666;

// "Run" with the parameter list given, by default three plain VARIANTs.
FakeFunction RunFunction(std::vector<Param> params = {Param::kVariant, Param::kVariant,
                                                      Param::kVariant},
                         SHORT optional_count = 0);

struct Script {
  // Through the real CLSIDFromProgID, CoCreateInstance and OleRun, and the real object's
  // type information; the fields up to `functions` are then ignored.
  bool system_object = false;
  HRESULT prog_id_result = S_OK;
  std::vector<HRESULT> create_results = {S_OK};  // one per call; calls past the end fail
  HRESULT run_result = S_OK;
  bool dispatch = true;  // whether the object answers for IDispatch
  HRESULT type_info_result = S_OK;
  HRESULT type_attr_result = S_OK;
  HRESULT func_desc_result = S_OK;
  std::vector<FakeFunction> functions = {RunFunction()};
  HRESULT invoke_result = S_OK;
  bool exception_text = false;        // Invoke fills the three strings of EXCEPINFO
  bool object_result = false;         // Invoke leaves a counted object as the result
  bool overwrite_references = false;  // Invoke swaps each referenced value for a counted object
};

// A value as Invoke found it.
struct SeenValue {
  VARTYPE type = VT_EMPTY;
  bool null_text = false;
  std::wstring text;     // VT_BSTR, all SysStringLen characters of it
  LONG number = 0;       // VT_I4
  VARIANT_BOOL flag = 0;  // VT_BOOL
};

struct SeenArgument {
  VARTYPE type = VT_EMPTY;          // as passed
  SeenValue value;                  // the argument or, for a reference, what it points at
  const VARIANT* target = nullptr;  // where a VT_BYREF|VT_VARIANT points
};

struct InvokeCall {
  DISPID member = DISPID_UNKNOWN;
  IID interface_id = {};
  WORD flags = 0;
  UINT named_count = 0;
  bool named_ids_given = false;
  std::vector<SeenArgument> arguments;  // rgvarg order, so the last parameter comes first
};

struct CreateCall {
  CLSID clsid;
  bool with_outer;
  DWORD context;
  IID interface_id;
};

class CountedObject;
struct DescriptionBlock;

class FakeAutomation {
 public:
  // Only one at a time: the entry points carry no context, so they answer for this one.
  explicit FakeAutomation(Script script);
  ~FakeAutomation();
  FakeAutomation(const FakeAutomation&) = delete;
  FakeAutomation& operator=(const FakeAutomation&) = delete;

  const AutomationApi& api() const;

  // What "WScript.Shell" resolves to when the script resolves it.
  static const CLSID kShellClass;

  // References still held on the objects made: zero once the opener is done.
  LONG OutstandingReferences() const;
  // Any object released once too often, or called after its last release.
  bool Misused() const;
  IUnknown* ShellObject(std::size_t index) const;  // in the order CoCreateInstance made them

  Script script;
  std::vector<std::wstring> prog_ids;
  std::vector<CreateCall> creates;
  std::vector<IUnknown*> runs;
  std::vector<IID> shell_queries;  // IIDs asked of the shell object
  std::vector<UINT> type_info_indexes;
  std::vector<std::wstring> type_name_lookups;
  std::vector<InvokeCall> invokes;
  int tokens_made = 0;  // counted objects Invoke left behind

  int type_attrs_given = 0;
  int type_attrs_returned = 0;
  int func_descs_given = 0;
  int func_descs_returned = 0;
  int foreign_returns = 0;  // descriptions given back that were never handed out, or twice

  // For the objects themselves.
  void Keep(std::unique_ptr<CountedObject> object);
  void KeepShellObject(IUnknown* object);
  IUnknown* MakeToken();
  TYPEATTR* GiveTypeAttr();
  FUNCDESC* GiveFuncDesc(const FakeFunction& function);
  void TakeBack(const void* description, bool is_type_attr);

 private:
  std::vector<std::unique_ptr<CountedObject>> objects_;
  std::vector<IUnknown*> shell_objects_;
  std::vector<std::unique_ptr<DescriptionBlock>> descriptions_;
};

class TaskMemoryWatch {
 public:
  static void Install();    // after OleInitialize
  static void Uninstall();  // before OleUninitialize
  static void Start();
  static std::size_t Stop();  // the blocks still live
  static bool Installed();
};

}  // namespace quorvel::fakes
