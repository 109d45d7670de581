#include "tests/win32/fake_automation.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

namespace quorvel::fakes {

// The COM objects stay allocated until their FakeAutomation goes, so that a release too
// many or a call after the last one is recorded rather than a crash.
class CountedObject {
 public:
  virtual ~CountedObject() = default;
  LONG references = 1;
  bool misused = false;

 protected:
  ULONG Hold() {
    Touch();
    return static_cast<ULONG>(++references);
  }
  ULONG Drop() {
    Touch();
    if (references <= 0) return 0;
    if (--references == 0) LastReleased();
    return static_cast<ULONG>(references);
  }
  void Touch() {
    if (references <= 0) misused = true;
  }
  virtual void LastReleased() {}
};

struct DescriptionBlock {
  bool is_type_attr = false;
  bool returned = false;
  TYPEATTR attr = {};
  FUNCDESC func = {};
  std::vector<ELEMDESC> params;
  TYPEDESC variant = {};
  TYPEDESC string = {};
};

namespace {

FakeAutomation* current = nullptr;

// A counted object with nothing to it, left by Invoke where the opener has to clear it.
class Token final : public IUnknown, public CountedObject {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    Touch();
    if (iid != IID_IUnknown) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IUnknown*>(this);
    Hold();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Hold(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
};

class FakeTypeInfo final : public ITypeInfo, public CountedObject {
 public:
  explicit FakeTypeInfo(FakeAutomation& owner) : owner_(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    Touch();
    if (iid != IID_IUnknown && iid != IID_ITypeInfo) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<ITypeInfo*>(this);
    Hold();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Hold(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** out) override {
    Touch();
    *out = nullptr;
    if (FAILED(owner_.script.type_attr_result)) return owner_.script.type_attr_result;
    *out = owner_.GiveTypeAttr();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** out) override {
    Touch();
    *out = nullptr;
    if (FAILED(owner_.script.func_desc_result)) return owner_.script.func_desc_result;
    if (index >= owner_.script.functions.size()) return TYPE_E_ELEMENTNOTFOUND;
    *out = owner_.GiveFuncDesc(owner_.script.functions[index]);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    Touch();
    if (count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) {
      owner_.type_name_lookups.emplace_back(names[i]);
      ids[i] = MEMBERID_NIL;
    }
    const auto& functions = owner_.script.functions;
    const auto named = std::find_if(functions.begin(), functions.end(), [&](const auto& f) {
      return _wcsicmp(f.name, names[0]) == 0;
    });
    if (named == functions.end()) return DISP_E_UNKNOWNNAME;
    ids[0] = named->id;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // no parameter names on record
  }
  void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attr) override {
    Touch();
    owner_.TakeBack(attr, true);
  }
  void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* func) override {
    Touch();
    owner_.TakeBack(func, false);
  }
  void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {
    Touch();
    ++owner_.foreign_returns;  // none is ever handed out
  }

  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** out) override { return Refuse(out); }
  HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC** out) override { return Refuse(out); }
  HRESULT STDMETHODCALLTYPE GetNames(MEMBERID, BSTR*, UINT, UINT*) override { return Refuse(); }
  HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT, HREFTYPE*) override { return Refuse(); }
  HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT, INT*) override { return Refuse(); }
  HRESULT STDMETHODCALLTYPE Invoke(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return Refuse();
  }
  HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID, BSTR*, BSTR*, DWORD*, BSTR*) override {
    return Refuse();
  }
  HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override {
    return Refuse();
  }
  HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE, ITypeInfo** out) override {
    return Refuse(out);
  }
  HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* out) override {
    return Refuse(out);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID* out) override {
    return Refuse(out);
  }
  HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* out) override { return Refuse(out); }
  HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** out, UINT*) override {
    return Refuse(out);
  }

 private:
  template <typename T>
  HRESULT Refuse(T** out = static_cast<T**>(nullptr)) {
    Touch();
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT Refuse() { return Refuse<void>(); }

  FakeAutomation& owner_;
};

SeenValue Read(const VARIANT& value) {
  SeenValue seen;
  seen.type = value.vt;
  if (value.vt == VT_BSTR) {
    seen.null_text = value.bstrVal == nullptr;
    if (!seen.null_text) seen.text.assign(value.bstrVal, SysStringLen(value.bstrVal));
  } else if (value.vt == VT_I4) {
    seen.number = value.lVal;
  } else if (value.vt == VT_BOOL) {
    seen.flag = value.boolVal;
  }
  return seen;
}

// The scripted shell object, or with `inner` the real one behind a proxy: its type
// information is the real one, but Invoke is only recorded, so nothing is started.
class FakeShellObject final : public IDispatch, public CountedObject {
 public:
  FakeShellObject(FakeAutomation& owner, IUnknown* inner) : owner_(owner), inner_(inner) {
    if (inner_ != nullptr) {
      inner_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&inner_dispatch_));
    }
  }

  IUnknown* inner() const { return inner_; }
  void DropInner() {
    if (inner_dispatch_ != nullptr) inner_dispatch_->Release();
    if (inner_ != nullptr) inner_->Release();
    inner_dispatch_ = nullptr;
    inner_ = nullptr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    Touch();
    owner_.shell_queries.push_back(iid);
    const bool dispatch = inner_ != nullptr ? inner_dispatch_ != nullptr : owner_.script.dispatch;
    if (iid == IID_IUnknown || (iid == IID_IDispatch && dispatch)) {
      *out = static_cast<IDispatch*>(this);
      Hold();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Hold(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    Touch();
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override {
    Touch();
    owner_.type_info_indexes.push_back(index);
    if (inner_dispatch_ != nullptr) return inner_dispatch_->GetTypeInfo(index, locale, out);
    *out = nullptr;
    if (FAILED(owner_.script.type_info_result)) return owner_.script.type_info_result;
    if (index != 0) return DISP_E_BADINDEX;
    auto type_info = std::make_unique<FakeTypeInfo>(owner_);
    *out = type_info.get();
    owner_.Keep(std::move(type_info));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID,
                                          DISPID* ids) override {
    Touch();
    for (UINT i = 0; i < count; ++i) ids[i] = kDispatchLookupId;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result,
                                   EXCEPINFO* exception, UINT*) override {
    Touch();
    InvokeCall call;
    call.member = member;
    call.interface_id = iid;
    call.flags = flags;
    if (parameters != nullptr) {
      call.named_count = parameters->cNamedArgs;
      call.named_ids_given = parameters->rgdispidNamedArgs != nullptr;
      for (UINT i = 0; i < parameters->cArgs; ++i) {
        const VARIANT& argument = parameters->rgvarg[i];
        SeenArgument seen;
        seen.type = argument.vt;
        if (argument.vt == (VT_BYREF | VT_VARIANT)) {
          seen.target = argument.pvarVal;
          if (seen.target != nullptr) seen.value = Read(*seen.target);
        } else {
          seen.value = Read(argument);
        }
        call.arguments.push_back(std::move(seen));
      }
    }
    owner_.invokes.push_back(std::move(call));

    const Script& script = owner_.script;
    if (script.overwrite_references && parameters != nullptr) {
      // An in/out callee may free what it was given and leave something else there.
      for (UINT i = 0; i < parameters->cArgs; ++i) {
        VARIANT& argument = parameters->rgvarg[i];
        if (argument.vt != (VT_BYREF | VT_VARIANT) || argument.pvarVal == nullptr) continue;
        VariantClear(argument.pvarVal);
        argument.pvarVal->vt = VT_UNKNOWN;
        argument.pvarVal->punkVal = owner_.MakeToken();
      }
    }
    if (result != nullptr) {
      if (script.object_result) {
        result->vt = VT_UNKNOWN;
        result->punkVal = owner_.MakeToken();
      } else if (SUCCEEDED(script.invoke_result)) {
        result->vt = VT_I4;
        result->lVal = 0;
      }
    }
    if (script.exception_text && exception != nullptr) {
      exception->scode = E_FAIL;
      exception->bstrSource = SysAllocString(L"WshShell.Run");
      exception->bstrDescription = SysAllocString(L"The system cannot find the file.");
      exception->bstrHelpFile = SysAllocString(L"shell.chm");
    }
    return script.invoke_result;
  }

 private:
  void LastReleased() override { DropInner(); }

  FakeAutomation& owner_;
  IUnknown* inner_;
  IDispatch* inner_dispatch_ = nullptr;
};

HRESULT STDAPICALLTYPE FakeClsidFromProgId(LPCOLESTR prog_id, LPCLSID clsid) {
  current->prog_ids.emplace_back(prog_id);
  if (current->script.system_object) return kSystemAutomation.clsid_from_prog_id(prog_id, clsid);
  if (FAILED(current->script.prog_id_result)) {
    *clsid = CLSID_NULL;
    return current->script.prog_id_result;
  }
  *clsid = FakeAutomation::kShellClass;
  return S_OK;
}

HRESULT STDAPICALLTYPE FakeCoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context,
                                            REFIID iid, LPVOID* out) {
  FakeAutomation& fake = *current;
  fake.creates.push_back({clsid, outer != nullptr, context, iid});
  *out = nullptr;
  IUnknown* inner = nullptr;
  HRESULT created;
  if (fake.script.system_object) {
    created = kSystemAutomation.co_create_instance(clsid, outer, context, IID_IUnknown,
                                                   reinterpret_cast<void**>(&inner));
  } else {
    const std::size_t call = fake.creates.size() - 1;
    created = call < fake.script.create_results.size() ? fake.script.create_results[call]
                                                       : E_UNEXPECTED;
  }
  if (FAILED(created)) return created;
  if (iid != IID_IUnknown && iid != IID_IDispatch) {
    if (inner != nullptr) inner->Release();
    return E_NOINTERFACE;
  }
  auto object = std::make_unique<FakeShellObject>(fake, inner);
  *out = static_cast<IDispatch*>(object.get());
  fake.KeepShellObject(static_cast<IDispatch*>(object.get()));
  fake.Keep(std::move(object));
  return created;
}

HRESULT STDAPICALLTYPE FakeOleRun(LPUNKNOWN object) {
  FakeAutomation& fake = *current;
  fake.runs.push_back(object);
  if (!fake.script.system_object) return fake.script.run_result;
  auto* shell = static_cast<FakeShellObject*>(static_cast<IDispatch*>(object));
  return kSystemAutomation.ole_run(shell->inner());
}

const AutomationApi kFakeApi = {FakeClsidFromProgId, FakeCoCreateInstance, FakeOleRun};

TYPEDESC ParamType(Param param, DescriptionBlock& block) {
  TYPEDESC type = {};
  switch (param) {
    case Param::kVariant:
      type.vt = VT_VARIANT;
      break;
    case Param::kVariantPointer:
      type.vt = VT_PTR;
      type.lptdesc = &block.variant;
      break;
    case Param::kString:
      type.vt = VT_BSTR;
      break;
    case Param::kStringPointer:
      type.vt = VT_PTR;
      type.lptdesc = &block.string;
      break;
    case Param::kVarargsArray:
      type.vt = VT_SAFEARRAY;  // of VARIANT: a pointer to VARIANT in shape, not in kind
      type.lptdesc = &block.variant;
      break;
  }
  return type;
}

}  // namespace

FakeFunction RunFunction(std::vector<Param> params, SHORT optional_count) {
  return {L"Run", kRunId, std::move(params), optional_count, INVOKE_FUNC};
}

const CLSID FakeAutomation::kShellClass = {
    0x5ca1ab1e, 0x0b1e, 0x4c7a, {0x9e, 0x01, 0x57, 0x31, 0x9a, 0x7e, 0x11, 0x02}};

FakeAutomation::FakeAutomation(Script initial) : script(std::move(initial)) {
  current = this;
}

FakeAutomation::~FakeAutomation() {
  // A proxy the opener failed to release must not keep the real object across tests.
  for (IUnknown* object : shell_objects_) {
    static_cast<FakeShellObject*>(static_cast<IDispatch*>(object))->DropInner();
  }
  current = nullptr;
}

const AutomationApi& FakeAutomation::api() const { return kFakeApi; }

LONG FakeAutomation::OutstandingReferences() const {
  LONG total = 0;
  for (const auto& object : objects_) total += object->references;
  return total;
}

bool FakeAutomation::Misused() const {
  return std::any_of(objects_.begin(), objects_.end(),
                     [](const auto& object) { return object->misused; });
}

IUnknown* FakeAutomation::ShellObject(std::size_t index) const {
  return index < shell_objects_.size() ? shell_objects_[index] : nullptr;
}

void FakeAutomation::Keep(std::unique_ptr<CountedObject> object) {
  objects_.push_back(std::move(object));
}

void FakeAutomation::KeepShellObject(IUnknown* object) { shell_objects_.push_back(object); }

IUnknown* FakeAutomation::MakeToken() {
  auto token = std::make_unique<Token>();
  IUnknown* given = token.get();
  Keep(std::move(token));
  ++tokens_made;
  return given;
}

TYPEATTR* FakeAutomation::GiveTypeAttr() {
  auto block = std::make_unique<DescriptionBlock>();
  block->is_type_attr = true;
  TYPEATTR& attr = block->attr;
  attr.guid = kShellClass;
  attr.memidConstructor = MEMBERID_NIL;
  attr.memidDestructor = MEMBERID_NIL;
  attr.cbSizeInstance = sizeof(void*);
  attr.typekind = TKIND_DISPATCH;
  attr.cFuncs = static_cast<WORD>(script.functions.size());
  attr.cbSizeVft = 7 * sizeof(void*);
  attr.cbAlignment = sizeof(void*);
  attr.wTypeFlags = TYPEFLAG_FDISPATCHABLE;
  attr.wMajorVerNum = 1;
  TYPEATTR* given = &block->attr;
  descriptions_.push_back(std::move(block));
  ++type_attrs_given;
  return given;
}

FUNCDESC* FakeAutomation::GiveFuncDesc(const FakeFunction& function) {
  auto block = std::make_unique<DescriptionBlock>();
  block->variant.vt = VT_VARIANT;
  block->string.vt = VT_BSTR;
  block->params.resize(function.params.size());
  for (std::size_t p = 0; p < function.params.size(); ++p) {
    block->params[p].tdesc = ParamType(function.params[p], *block);
    block->params[p].paramdesc.wParamFlags = PARAMFLAG_FIN;
  }
  FUNCDESC& func = block->func;
  func.memid = function.id;
  func.lprgelemdescParam = block->params.empty() ? nullptr : block->params.data();
  func.funckind = FUNC_DISPATCH;
  func.invkind = function.kind;
  func.callconv = CC_STDCALL;
  func.cParams = static_cast<SHORT>(function.params.size());
  func.cParamsOpt = function.optional_count;
  func.elemdescFunc.tdesc.vt = VT_I4;
  FUNCDESC* given = &block->func;
  descriptions_.push_back(std::move(block));
  ++func_descs_given;
  return given;
}

void FakeAutomation::TakeBack(const void* description, bool is_type_attr) {
  for (const auto& block : descriptions_) {
    const void* given = is_type_attr ? static_cast<const void*>(&block->attr)
                                     : static_cast<const void*>(&block->func);
    if (block->is_type_attr != is_type_attr || given != description) continue;
    if (block->returned) break;
    block->returned = true;
    ++(is_type_attr ? type_attrs_returned : func_descs_returned);
    return;
  }
  ++foreign_returns;
}

// The task allocator's spy: passes every request through unchanged, noting the blocks.
namespace {

class Spy final : public IMallocSpy {
 public:
  bool installed = false;
  bool watching = false;

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.clear();
    watching = true;
  }
  std::size_t Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    watching = false;
    const std::size_t live = live_.size();
    live_.clear();
    return live;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMallocSpy) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IMallocSpy*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives as long as the process
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (watching && block != nullptr) live_.insert(block);
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(block);
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** request, BOOL) override {
    std::lock_guard<std::mutex> lock(mutex_);
    *request = block;
    moving.block = block;
    moving.watched = live_.erase(block) > 0;
    moving.size = size;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (block != nullptr) {
      if (watching || moving.watched) live_.insert(block);
    } else if (moving.watched && moving.size != 0) {
      live_.insert(moving.block);  // a failed reallocation leaves the old block in place
    }
    return block;
  }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int answer) override { return answer; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  // A reallocation in progress, between its two calls on the same thread.
  struct Moving {
    void* block = nullptr;
    bool watched = false;
    SIZE_T size = 0;
  };
  static thread_local Moving moving;

  std::mutex mutex_;
  std::set<void*> live_;
};

thread_local Spy::Moving Spy::moving;

Spy spy;

}  // namespace

void TaskMemoryWatch::Install() {
  // Freed strings would otherwise stay with the string cache, out of the allocator's sight.
  using SetNoCache = void(WINAPI*)();
  if (HMODULE automation = GetModuleHandleW(L"oleaut32.dll")) {
    if (auto set_no_cache = reinterpret_cast<SetNoCache>(
            reinterpret_cast<void*>(GetProcAddress(automation, "SetOaNoCache")))) {
      set_no_cache();
    }
  }
  spy.installed = SUCCEEDED(CoRegisterMallocSpy(&spy));
}

void TaskMemoryWatch::Uninstall() {
  if (spy.installed) CoRevokeMallocSpy();
  spy.installed = false;
}

void TaskMemoryWatch::Start() { spy.Start(); }

std::size_t TaskMemoryWatch::Stop() { return spy.Stop(); }

bool TaskMemoryWatch::Installed() { return spy.installed; }

}  // namespace quorvel::fakes
