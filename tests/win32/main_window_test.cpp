// The main window built in this process: what another process cannot read of it (fonts,
// icons, class data) and the delivery of its events.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "ui/win32/main_window_win32.h"

namespace quorvel {
namespace {

struct Recorded {
  int created = 0;
  int clicked = 0;
  int feedback = 0;
  std::int32_t first = 0, second = 0;
};
Recorded g_recorded;

MainWindowEvents RecordingEvents() {
  return {[] { ++g_recorded.created; }, [] { ++g_recorded.clicked; },
          [](std::int32_t a, std::int32_t b) {
            ++g_recorded.feedback;
            g_recorded.first = a;
            g_recorded.second = b;
          }};
}

class MainWindowInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorded = {};
    ASSERT_TRUE(CreateMainWindow(kMainWindowDescription, RecordingEvents()));
    window_ = MainWindowHandle();
    banner_ = GetDlgItem(window_, static_cast<int>(kBannerNumber));
    button_ = GetDlgItem(window_, static_cast<int>(kButtonNumber));
    box_ = GetDlgItem(window_, static_cast<int>(kNumberBoxNumber));
    ASSERT_TRUE(banner_ && button_ && box_);
  }
  void TearDown() override {
    if (MainWindowExists()) DestroyWindow(window_);
    EXPECT_FALSE(MainWindowExists());
  }
  static int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
  }
  HWND window_ = nullptr, banner_ = nullptr, button_ = nullptr, box_ = nullptr;
};

TEST_F(MainWindowInProcess, BuiltHiddenWithElementsShownInside) {
  EXPECT_FALSE(IsWindowVisible(window_));
  for (HWND element : {banner_, button_, box_}) {
    EXPECT_NE(GetWindowLongA(element, GWL_STYLE) & WS_VISIBLE, 0);
  }
  EXPECT_EQ(g_recorded.created, 0);  // raised by the start-up, not by the build
  ShowMainWindow();
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(GetFocus(), box_);
}

TEST_F(MainWindowInProcess, SystemMenuKeepsItsMoveEntry) {
  const HMENU menu = GetSystemMenu(window_, FALSE);
  ASSERT_NE(menu, nullptr);
  const UINT state = GetMenuState(menu, SC_MOVE, MF_BYCOMMAND);
  ASSERT_NE(state, static_cast<UINT>(-1)) << "no Move entry";
  EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0u);
}

TEST_F(MainWindowInProcess, DefaultGuiFontEverywhere) {
  const LRESULT font = reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
  for (HWND w : {window_, button_, box_}) EXPECT_EQ(SendMessageA(w, WM_GETFONT, 0, 0), font);
}

TEST_F(MainWindowInProcess, BigAndSmallIconsFromTheProgramIcon) {
  EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageA(window_, WM_GETICON, ICON_BIG, 0))),
            32);
  EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageA(window_, WM_GETICON, ICON_SMALL, 0))),
            16);
}

TEST_F(MainWindowInProcess, ClassesAsDesigned) {
  EXPECT_EQ(GetClassLongPtrA(window_, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_EQ(GetClassLongA(banner_, GCL_STYLE) & (CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW),
            static_cast<DWORD>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(GetClassLongPtrA(banner_, GCLP_HBRBACKGROUND), 0);
  EXPECT_EQ(GetClassLongPtrA(banner_, GCLP_HCURSOR),
            reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
}

TEST_F(MainWindowInProcess, NumberBoxTextIsReadAnewEachCall) {
  EXPECT_EQ(GetNumberBoxText(), "57319");
  SetWindowTextA(box_, "12 ab\xBB\xF1");
  EXPECT_EQ(GetNumberBoxText(), "12 ab\xBB\xF1");
  SetWindowTextA(box_, "");
  EXPECT_EQ(GetNumberBoxText(), "");
}

TEST_F(MainWindowInProcess, FeedbackRequestRaisesTheEventOnceWithItsArguments) {
  EXPECT_EQ(SendMessageA(banner_, kBannerFeedbackMessage, 7, 9), 0);
  EXPECT_EQ(g_recorded.feedback, 1);
  EXPECT_EQ(g_recorded.first, 7);
  EXPECT_EQ(g_recorded.second, 9);
  EXPECT_EQ(SendMessageA(banner_, kBannerFeedbackMessage, static_cast<WPARAM>(-1), 0x7FFFFFFF), 0);
  EXPECT_EQ(g_recorded.feedback, 2);
  EXPECT_EQ(g_recorded.first, -1);
  EXPECT_EQ(g_recorded.second, 0x7FFFFFFF);
}

TEST_F(MainWindowInProcess, ClicksOnlyFromTheButton) {
  SendMessageA(button_, BM_CLICK, 0, 0);
  EXPECT_EQ(g_recorded.clicked, 1);
  // Mouse clicks on the banner raise nothing.
  SendMessageA(banner_, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  SendMessageA(banner_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(banner_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(g_recorded.clicked, 1);
  EXPECT_EQ(g_recorded.feedback, 0);
}

TEST_F(MainWindowInProcess, NumberBoxFilterDropsRefusedCharacters) {
  SetWindowTextA(box_, "");
  for (char c : std::string("1a2 3-.\x01")) SendMessageA(box_, WM_CHAR, static_cast<BYTE>(c), 1);
  EXPECT_EQ(GetNumberBoxText(), "123-");
  SendMessageA(box_, WM_CHAR, VK_BACK, 1);
  EXPECT_EQ(GetNumberBoxText(), "123");
}

// The annotation service as documented, recording what the window asks of it: the
// system's under Wine answers E_NOTIMPL to every annotation.
struct AnnotationCall {
  bool clear;
  HWND window;
  DWORD object, child;
  GUID property;
  int count;
  std::wstring text;
};
struct AnnotationRecord {
  HRESULT create_result = S_OK;
  int made = 0, alive = 0;
  std::vector<AnnotationCall> calls;
};
AnnotationRecord g_annotations;

class RecordingAnnotations final : public IAccPropServices {
 public:
  HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IAccPropServices) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG WINAPI AddRef() override { return ++references_; }
  ULONG WINAPI Release() override {
    if (--references_ > 0) return references_;
    --g_annotations.alive;
    delete this;
    return 0;
  }
  HRESULT WINAPI SetHwndPropStr(HWND window, DWORD object, DWORD child, MSAAPROPID property,
                                LPCWSTR text) override {
    g_annotations.calls.push_back({false, window, object, child, property, 1, text});
    return S_OK;
  }
  HRESULT WINAPI ClearHwndProps(HWND window, DWORD object, DWORD child,
                                const MSAAPROPID* properties, int count) override {
    g_annotations.calls.push_back({true, window, object, child, properties[0], count, L""});
    return S_OK;
  }
  HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                               AnnoScope) override { return E_NOTIMPL; }
  HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                   AnnoScope) override { return E_NOTIMPL; }
  HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                    AnnoScope) override { return E_NOTIMPL; }
  HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
    return E_NOTIMPL;
  }

 private:
  ULONG references_ = 1;
};

HRESULT STDAPICALLTYPE MakeRecordingAnnotations(REFCLSID clsid, LPUNKNOWN outer, DWORD,
                                                REFIID iid, LPVOID* out) {
  *out = nullptr;
  if (clsid != CLSID_AccPropServices || outer != nullptr) return REGDB_E_CLASSNOTREG;
  if (FAILED(g_annotations.create_result)) return g_annotations.create_result;
  ++g_annotations.made;
  ++g_annotations.alive;
  auto* services = new RecordingAnnotations;
  const HRESULT result = services->QueryInterface(iid, out);
  services->Release();
  return result;
}

class MainWindowAccessibility : public ::testing::TestWithParam<HRESULT> {
 protected:
  void SetUp() override {
    g_annotations = {};
    g_annotations.create_result = GetParam();
    SetAnnotationServicesSource(MakeRecordingAnnotations);
  }
  void TearDown() override { SetAnnotationServicesSource(nullptr); }
};

// A call about the name of the box itself, the whole client object.
void ExpectNameCall(const AnnotationCall& call, bool clear, HWND box) {
  EXPECT_EQ(call.clear, clear);
  EXPECT_EQ(call.window, box);
  EXPECT_EQ(call.object, static_cast<DWORD>(OBJID_CLIENT));
  EXPECT_EQ(call.child, static_cast<DWORD>(CHILDID_SELF));
  EXPECT_EQ(call.property, PROPID_ACC_NAME);
  EXPECT_EQ(call.count, 1);
}

TEST_P(MainWindowAccessibility, NumberBoxNamedWhileItLivesAndEveryServiceReleased) {
  ASSERT_TRUE(CreateMainWindow(kMainWindowDescription, {}));
  const HWND box = GetDlgItem(MainWindowHandle(), static_cast<int>(kNumberBoxNumber));
  ASSERT_NE(box, nullptr);
  const bool service = SUCCEEDED(GetParam());
  ASSERT_EQ(g_annotations.calls.size(), service ? 1u : 0u);
  if (service) {
    ExpectNameCall(g_annotations.calls[0], false, box);
    EXPECT_EQ(g_annotations.calls[0].text, L"QQ\u53F7\u7801");
  }
  EXPECT_EQ(g_annotations.alive, 0);
  DestroyWindow(MainWindowHandle());
  ASSERT_EQ(g_annotations.calls.size(), service ? 2u : 0u);
  if (service) ExpectNameCall(g_annotations.calls[1], true, box);
  EXPECT_EQ(g_annotations.alive, 0);
}

// Without the service (no COM, or none registered) the window is built all the same.
INSTANTIATE_TEST_SUITE_P(Service, MainWindowAccessibility,
                         ::testing::Values(S_OK, CO_E_NOTINITIALIZED, REGDB_E_CLASSNOTREG));

// The system's own service, end to end, where it keeps annotations (Wine 8 does not).
TEST(MainWindowSystemAccessibility, NumberBoxNameReadBackWhereTheSystemAnnotates) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  ASSERT_TRUE(CreateMainWindow(kMainWindowDescription, {}));
  const HWND box = GetDlgItem(MainWindowHandle(), static_cast<int>(kNumberBoxNumber));
  IAccPropServices* services = nullptr;
  const bool annotates =
      SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IAccPropServices, reinterpret_cast<void**>(&services))) &&
      services->ClearHwndProps(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, nullptr, 0) !=
          E_NOTIMPL;
  if (services != nullptr) services->Release();
  std::wstring name = L"(none)";
  IAccessible* accessible = nullptr;
  if (annotates &&
      SUCCEEDED(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                           reinterpret_cast<void**>(&accessible)))) {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (accessible->get_accName(self, &text) == S_OK && text != nullptr) name = text;
    SysFreeString(text);
    accessible->Release();
  }
  DestroyWindow(MainWindowHandle());
  OleUninitialize();
  if (!annotates) GTEST_SKIP() << "this system keeps no annotations";
  EXPECT_EQ(name, L"QQ\u53F7\u7801");
}

// The window's number property, as the window's own procedure leaves it at its very end.
WNDPROC g_window_procedure = nullptr;
HANDLE g_number_after_destruction = nullptr;
LRESULT CALLBACK WatchDestruction(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = CallWindowProcA(g_window_procedure, window, message, wparam, lparam);
  if (message == WM_NCDESTROY) g_number_after_destruction = GetPropA(window, "QuorvelWindowNumber");
  return result;
}

TEST(MainWindowCreation, NumberPropertyRemovedBeforeTheWindowGoes) {
  ASSERT_TRUE(CreateMainWindow(kMainWindowDescription, {}));
  const HWND window = MainWindowHandle();
  EXPECT_EQ(GetPropA(window, "QuorvelWindowNumber"),
            reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(kMainWindowNumber)));
  g_window_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchDestruction)));
  g_number_after_destruction = INVALID_HANDLE_VALUE;
  DestroyWindow(window);
  EXPECT_EQ(g_number_after_destruction, nullptr);
}

TEST(MainWindowCreation, OnlyOneWindowAtATime) {
  ASSERT_TRUE(CreateMainWindow(kMainWindowDescription, {}));
  EXPECT_FALSE(CreateMainWindow(kMainWindowDescription, {}));
  DestroyWindow(MainWindowHandle());
  EXPECT_FALSE(MainWindowExists());
  EXPECT_FALSE(CreateMainWindow({}, {}));
}

}  // namespace
}  // namespace quorvel
