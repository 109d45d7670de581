#include "links/win32/browser_opener_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "links/addresses.h"
#include "tests/win32/fake_automation.h"
#include "tests/win32/trace_label.h"

namespace quorvel {
namespace {

using fakes::FakeAutomation;
using fakes::FakeFunction;
using fakes::InvokeCall;
using fakes::Param;
using fakes::RunFunction;
using fakes::Script;
using fakes::SeenArgument;
using fakes::SeenValue;
using fakes::TaskMemoryWatch;

class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr));
    TaskMemoryWatch::Install();
  }
  void TearDown() override {
    TaskMemoryWatch::Uninstall();
    OleUninitialize();
  }
};

[[maybe_unused]] ::testing::Environment* const kComEnvironment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

const std::string kAvatar = ComposeAvatarAddress(kAvatarHost, "57319");

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string text(WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr,
                                       nullptr),
                   '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
}

std::string CommandLine(std::string_view address) {
  return std::string(kOpenerCommandPrefix) + std::string(address);
}

// Runs the opener on the fake and checks that everything it was handed went back: every
// reference, every description, and every task-memory block (its strings among them).
void Open(FakeAutomation& fake, std::string_view address) {
  TaskMemoryWatch::Start();
  OpenUrlInBrowserWith(fake.api(), address);
  const std::size_t live_blocks = TaskMemoryWatch::Stop();
  EXPECT_EQ(fake.OutstandingReferences(), 0);
  EXPECT_FALSE(fake.Misused()) << "released too often, or called after its last release";
  EXPECT_EQ(fake.type_attrs_returned, fake.type_attrs_given);
  EXPECT_EQ(fake.func_descs_returned, fake.func_descs_given);
  EXPECT_EQ(fake.foreign_returns, 0);
  EXPECT_EQ(live_blocks, 0u) << "task memory left allocated, such as a string";
}

bool Asked(const FakeAutomation& fake, REFIID iid) {
  return std::find(fake.shell_queries.begin(), fake.shell_queries.end(), iid) !=
         fake.shell_queries.end();
}

// Run's parameters in declaration order: the command line, the window style (shown
// normally) and the wait flag (no waiting).
void ExpectRunValue(const SeenValue& value, int parameter, std::string_view address) {
  QUORVEL_TRACE(::testing::Message() << "parameter " << parameter);
  switch (parameter) {
    case 0:
      ASSERT_EQ(value.type, VT_BSTR);
      ASSERT_FALSE(value.null_text);
      EXPECT_EQ(Narrow(value.text), CommandLine(address));
      break;
    case 1:
      ASSERT_EQ(value.type, VT_I4);
      EXPECT_EQ(value.number, 1);
      break;
    default:
      ASSERT_EQ(value.type, VT_BOOL);
      EXPECT_EQ(value.flag, VARIANT_FALSE);
      break;
  }
}

TEST(BrowserOpenerTaskMemoryWatch, SeesAStringStillAllocated) {
  ASSERT_TRUE(TaskMemoryWatch::Installed());
  TaskMemoryWatch::Start();
  BSTR kept = SysAllocString(L"kept");
  const std::size_t live_while_kept = TaskMemoryWatch::Stop();
  SysFreeString(kept);
  EXPECT_EQ(live_while_kept, 1u);

  TaskMemoryWatch::Start();
  SysFreeString(SysAllocString(L"freed"));
  EXPECT_EQ(TaskMemoryWatch::Stop(), 0u);
}

TEST(BrowserOpener, StopsWhenTheShellClassIsUnknown) {
  struct Case {
    const char* label;
    HRESULT failure;
  } cases[] = {
      {"malformed class string", CO_E_CLASSSTRING},
      {"class not registered", REGDB_E_CLASSNOTREG},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    FakeAutomation fake(Script{.prog_id_result = c.failure});
    Open(fake, kAvatar);
    ASSERT_EQ(fake.prog_ids.size(), 1u);
    EXPECT_EQ(fake.prog_ids[0], L"WScript.Shell");
    EXPECT_TRUE(fake.creates.empty());
    EXPECT_TRUE(fake.runs.empty());
  }
}

TEST(BrowserOpener, RetriesCreationWithoutTheRemoteServerOnlyAfterAnInvalidArgument) {
  struct Case {
    const char* label;
    std::vector<HRESULT> results;
    std::size_t calls;
    bool made;
  } cases[] = {
      {"made at once", {S_OK, S_OK}, 1, true},
      {"remote server refused, then made", {E_INVALIDARG, S_OK, S_OK}, 2, true},
      {"refused twice", {E_INVALIDARG, E_INVALIDARG, S_OK}, 2, false},
      {"refused, then another failure", {E_INVALIDARG, REGDB_E_CLASSNOTREG, S_OK}, 2, false},
      {"class not registered", {REGDB_E_CLASSNOTREG, S_OK}, 1, false},
      {"no such interface", {E_NOINTERFACE, S_OK}, 1, false},
      {"server failed to start", {CO_E_SERVER_EXEC_FAILURE, S_OK}, 1, false},
      {"out of memory", {E_OUTOFMEMORY, S_OK}, 1, false},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    FakeAutomation fake(Script{.create_results = c.results});
    Open(fake, kAvatar);
    ASSERT_EQ(fake.creates.size(), c.calls);
    for (const auto& call : fake.creates) {
      EXPECT_EQ(call.clsid, FakeAutomation::kShellClass);
      EXPECT_FALSE(call.with_outer);
      EXPECT_EQ(call.interface_id, IID_IUnknown);
    }
    EXPECT_EQ(fake.creates[0].context, static_cast<DWORD>(CLSCTX_ALL));
    if (c.calls > 1) {
      EXPECT_EQ(fake.creates[1].context, static_cast<DWORD>(CLSCTX_ALL & ~CLSCTX_REMOTE_SERVER));
    }
    if (c.made) {
      ASSERT_EQ(fake.runs.size(), 1u);
      EXPECT_EQ(fake.runs[0], fake.ShellObject(0));
      EXPECT_EQ(fake.invokes.size(), 1u);
    } else {
      EXPECT_TRUE(fake.runs.empty());
      EXPECT_TRUE(fake.invokes.empty());
    }
  }
}

TEST(BrowserOpener, ReleasesTheObjectWhenItCannotBeRun) {
  FakeAutomation fake(Script{.run_result = E_FAIL});
  Open(fake, kAvatar);
  ASSERT_EQ(fake.runs.size(), 1u);
  EXPECT_EQ(fake.runs[0], fake.ShellObject(0));
  EXPECT_FALSE(Asked(fake, IID_IDispatch));
  EXPECT_TRUE(fake.invokes.empty());
}

TEST(BrowserOpener, CallsNothingWithoutAMethodRunOfThreeArguments) {
  const FakeFunction exec = {L"Exec", fakes::kExecId, {Param::kVariant, Param::kVariant,
                                                        Param::kVariant}};
  FakeFunction run_property = RunFunction();
  run_property.kind = INVOKE_PROPERTYGET;
  struct Case {
    const char* label;
    Script script;
  } cases[] = {
      {"no IDispatch", {.dispatch = false}},
      {"no type information", {.type_info_result = E_NOTIMPL}},
      {"type library missing", {.type_info_result = TYPE_E_CANTLOADLIBRARY}},
      {"no type attributes", {.type_attr_result = E_OUTOFMEMORY}},
      {"no function descriptions", {.func_desc_result = E_OUTOFMEMORY}},
      {"no member named Run", {.functions = {exec}}},
      {"Run only a property", {.functions = {run_property}}},
      {"Run with two parameters", {.functions = {RunFunction({Param::kVariant, Param::kVariant})}}},
      {"Run with two parameters, one optional",
       {.functions = {RunFunction({Param::kVariant, Param::kVariant}, 1)}}},
      {"Run with four parameters",
       {.functions = {RunFunction(
            {Param::kVariant, Param::kVariant, Param::kVariant, Param::kVariant})}}},
      {"Run with five parameters, one optional",
       {.functions = {RunFunction(
            {Param::kVariant, Param::kVariant, Param::kVariant, Param::kVariant, Param::kVariant},
            1)}}},
      {"Run with two parameters after another method with three",
       {.functions = {exec, RunFunction({Param::kVariant, Param::kVariant})}}},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    FakeAutomation fake(c.script);
    Open(fake, kAvatar);
    EXPECT_EQ(fake.runs.size(), 1u);
    EXPECT_TRUE(Asked(fake, IID_IDispatch));
    EXPECT_TRUE(fake.invokes.empty());
  }
}

TEST(BrowserOpener, CallsRunWhenItTakesThreeArguments) {
  const FakeFunction exec = {L"Exec", fakes::kExecId, {Param::kVariant, Param::kVariant,
                                                        Param::kVariant}};
  FakeFunction run_property = RunFunction();
  run_property.kind = INVOKE_PROPERTYGET;
  struct Case {
    const char* label;
    std::vector<FakeFunction> functions;
  } cases[] = {
      {"three parameters", {RunFunction()}},
      {"three parameters, two optional",
       {RunFunction({Param::kString, Param::kVariantPointer, Param::kVariantPointer}, 2)}},
      {"four parameters, one optional",
       {RunFunction({Param::kVariant, Param::kVariant, Param::kVariant, Param::kVariant}, 1)}},
      {"two parameters and varargs", {RunFunction({Param::kVariant, Param::kVarargsArray}, -1)}},
      {"only varargs", {RunFunction({Param::kVarargsArray}, -1)}},
      {"after another method", {exec, RunFunction()}},
      {"after a property of the same id", {run_property, RunFunction()}},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    FakeAutomation fake(Script{.functions = c.functions});
    Open(fake, kAvatar);
    EXPECT_EQ(fake.type_info_indexes, std::vector<UINT>{0});
    EXPECT_EQ(fake.type_name_lookups, std::vector<std::wstring>{L"Run"});
    ASSERT_EQ(fake.invokes.size(), 1u);
    EXPECT_EQ(fake.invokes[0].member, fakes::kRunId);
    ASSERT_EQ(fake.invokes[0].arguments.size(), 3u);
  }
}

TEST(BrowserOpener, InvokesRunAsAMethodWithThreePositionalArguments) {
  FakeAutomation fake(Script{});
  Open(fake, kAvatar);
  ASSERT_EQ(fake.invokes.size(), 1u);
  const InvokeCall& call = fake.invokes[0];
  EXPECT_EQ(call.member, fakes::kRunId);
  EXPECT_EQ(call.interface_id, IID_NULL);
  EXPECT_EQ(call.flags, DISPATCH_METHOD);
  EXPECT_EQ(call.named_count, 0u);
  EXPECT_FALSE(call.named_ids_given);
  ASSERT_EQ(call.arguments.size(), 3u);
  // Reverse order: the wait flag comes first and the command line last.
  for (int parameter = 0; parameter < 3; ++parameter) {
    const SeenArgument& argument = call.arguments[2 - parameter];
    EXPECT_EQ(argument.type, argument.value.type);
    ExpectRunValue(argument.value, parameter, kAvatar);
  }
}

TEST(BrowserOpener, PassesAReferenceWhereAParameterIsAVariantPointer) {
  struct Case {
    const char* label;
    FakeFunction run;
    bool by_reference[3];
  } cases[] = {
      {"plain VARIANTs", RunFunction(), {false, false, false}},
      {"VARIANT pointers",
       RunFunction({Param::kVariantPointer, Param::kVariantPointer, Param::kVariantPointer}),
       {true, true, true}},
      {"a string, then VARIANT pointers",
       RunFunction({Param::kString, Param::kVariantPointer, Param::kVariantPointer}, 2),
       {false, true, true}},
      {"a VARIANT pointer first only",
       RunFunction({Param::kVariantPointer, Param::kVariant, Param::kVariant}),
       {true, false, false}},
      {"a string pointer is not a VARIANT pointer",
       RunFunction({Param::kStringPointer, Param::kVariant, Param::kVariantPointer}),
       {false, false, true}},
      {"a varargs array is not a VARIANT pointer",
       RunFunction({Param::kVariantPointer, Param::kVarargsArray}, -1), {true, false, false}},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    // Swapping each referenced value for a counted object shows that they are cleared.
    FakeAutomation fake(Script{.functions = {c.run}, .overwrite_references = true});
    Open(fake, kAvatar);
    ASSERT_EQ(fake.invokes.size(), 1u);
    const auto& arguments = fake.invokes[0].arguments;
    ASSERT_EQ(arguments.size(), 3u);
    std::vector<const VARIANT*> targets;
    for (int parameter = 0; parameter < 3; ++parameter) {
      const SeenArgument& argument = arguments[2 - parameter];
      if (c.by_reference[parameter]) {
        EXPECT_EQ(argument.type, VT_BYREF | VT_VARIANT) << "parameter " << parameter;
        EXPECT_NE(argument.target, nullptr);
        targets.push_back(argument.target);
      } else {
        EXPECT_EQ(argument.type, argument.value.type) << "parameter " << parameter;
      }
      ExpectRunValue(argument.value, parameter, kAvatar);
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(std::adjacent_find(targets.begin(), targets.end()), targets.end());
    EXPECT_EQ(fake.tokens_made, static_cast<int>(targets.size()));
  }
}

TEST(BrowserOpener, CommandLineIsThePrefixFollowedByTheAddressUnchanged) {
  ASSERT_EQ(GetACP(), 936u);
  struct Case {
    const char* label;
    std::string address;
  } cases[] = {
      {"avatar address", kAvatar},
      {"blanks, quotes, ampersands and percent signs", "http://a b/\"c\"&d=%20%zz"},
      {"GBK bytes", "http://x/\xBB\xF1\xC8\xA1?q=\xD6\xD0\xCE\xC4"},
      {"control bytes", "\t\r\n\x01"},
      {"a long address", "http://x/" + std::string(100000, '7')},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    FakeAutomation fake(Script{});
    Open(fake, c.address);
    ASSERT_EQ(fake.invokes.size(), 1u);
    ASSERT_EQ(fake.invokes[0].arguments.size(), 3u);
    const SeenValue& command = fake.invokes[0].arguments[2].value;
    ASSERT_EQ(command.type, VT_BSTR);
    EXPECT_EQ(command.text, Wide(CommandLine(c.address)));  // no terminator within the length
    EXPECT_EQ(Narrow(command.text), CommandLine(c.address));
  }
}

TEST(BrowserOpener, CommandLineForAnEmptyAddressIsThePrefixAlone) {
  FakeAutomation fake(Script{});
  Open(fake, "");
  ASSERT_EQ(fake.invokes.size(), 1u);
  const std::string command = Narrow(fake.invokes[0].arguments.at(2).value.text);
  EXPECT_EQ(command.size(), 41u);
  EXPECT_EQ(command, "rundll32.exe url.dll,FileProtocolHandler ");
}

TEST(BrowserOpener, ConvertsTheCommandLineFromTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), 936u) << "the tests run with the Chinese ANSI code page";
  FakeAutomation fake(Script{});
  Open(fake, "\xBB\xF1\xC8\xA1");
  ASSERT_EQ(fake.invokes.size(), 1u);
  EXPECT_EQ(fake.invokes[0].arguments.at(2).value.text,
            L"rundll32.exe url.dll,FileProtocolHandler \u83B7\u53D6");
}

TEST(BrowserOpener, GivesEverythingBackWhateverRunDoes) {
  const FakeFunction by_reference =
      RunFunction({Param::kString, Param::kVariantPointer, Param::kVariantPointer}, 2);
  struct Case {
    const char* label;
    Script script;
    int tokens;
  } cases[] = {
      {"fails", {.invoke_result = E_FAIL}, 0},
      {"type mismatch", {.invoke_result = DISP_E_TYPEMISMATCH}, 0},
      {"exception with its text", {.invoke_result = DISP_E_EXCEPTION, .exception_text = true}, 0},
      {"exception, references written over",
       {.functions = {by_reference},
        .invoke_result = DISP_E_EXCEPTION,
        .exception_text = true,
        .overwrite_references = true},
       2},
      {"an object as the result", {.object_result = true}, 1},
      {"fails leaving an object as the result",
       {.invoke_result = E_FAIL, .object_result = true},
       1},
      {"references written over",
       {.functions = {RunFunction(
            {Param::kVariantPointer, Param::kVariantPointer, Param::kVariantPointer})},
        .overwrite_references = true},
       3},
  };
  for (const Case& c : cases) {
    QUORVEL_TRACE(c.label);
    FakeAutomation fake(c.script);
    Open(fake, kAvatar);
    EXPECT_EQ(fake.invokes.size(), 1u);
    EXPECT_EQ(fake.tokens_made, c.tokens);
  }
}

// The real shell object, whose type information declares the command line as a BSTR and
// the other two parameters as VARIANT pointers; its Run is recorded, never called.
TEST(BrowserOpener, FindsRunInTheSystemShellObjectsTypeInformation) {
  CLSID shell_class;
  ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"WScript.Shell", &shell_class));
  IDispatch* shell = nullptr;
  ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(shell_class, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IDispatch, reinterpret_cast<void**>(&shell)));
  OLECHAR name[] = L"Run";
  LPOLESTR names[] = {name};
  DISPID run_id = DISPID_UNKNOWN;
  const HRESULT named = shell->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &run_id);
  shell->Release();
  ASSERT_HRESULT_SUCCEEDED(named);

  FakeAutomation fake(Script{.system_object = true});
  OpenUrlInBrowserWith(fake.api(), kAvatar);
  EXPECT_EQ(fake.OutstandingReferences(), 0);
  EXPECT_FALSE(fake.Misused());
  ASSERT_FALSE(fake.creates.empty());
  EXPECT_EQ(fake.creates[0].clsid, shell_class);
  ASSERT_EQ(fake.invokes.size(), 1u);
  const InvokeCall& call = fake.invokes[0];
  EXPECT_EQ(call.member, run_id);
  EXPECT_EQ(call.flags, DISPATCH_METHOD);
  ASSERT_EQ(call.arguments.size(), 3u);
  EXPECT_EQ(call.arguments[2].type, VT_BSTR);
  EXPECT_EQ(call.arguments[1].type, VT_BYREF | VT_VARIANT);
  EXPECT_EQ(call.arguments[0].type, VT_BYREF | VT_VARIANT);
  for (int parameter = 0; parameter < 3; ++parameter) {
    ExpectRunValue(call.arguments[2 - parameter].value, parameter, kAvatar);
  }
}

}  // namespace
}  // namespace quorvel
