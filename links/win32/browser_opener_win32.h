// Opening an address in the default browser through the shell automation object, which
// runs the system's URL-protocol handler on it without waiting.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string_view>

#include "links/browser_opener.h"

namespace quorvel {

// The COM entry points the opener uses, so that tests can stand in for the system.
struct AutomationApi {
  HRESULT(STDAPICALLTYPE* clsid_from_prog_id)(LPCOLESTR, LPCLSID);
  HRESULT(STDAPICALLTYPE* co_create_instance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
  HRESULT(STDAPICALLTYPE* ole_run)(LPUNKNOWN);
};

extern const AutomationApi kSystemAutomation;

// OpenUrlInBrowser with the system's COM entry points or with a test's.
void OpenUrlInBrowserWith(const AutomationApi& api, std::string_view address);

}  // namespace quorvel
