// The heap of a test build that refuses one request when the environment says so, so that
// a test can see the fatal error of an allocation that fails:
//
//   QUORVEL_TEST_REFUSE=<scope>:<k>  refuse the k-th heap request (1-based) of the scope:
//                                     "any" counts from the process start, "click" and
//                                     "feedback" count inside that handler.
//
// With nothing set it is the program's own heap. It uses no heap itself.
#include <cstdlib>
#include <cstring>

#include "links/link_handlers.h"
#include "shell/heap.h"
#include "skin/skin_application.h"
#include "ui/events.h"

namespace {

enum Scope { kAny, kClick, kFeedback, kNone };

struct Settings {
  bool read = false;
  Scope scope = kNone;
  unsigned long at = 0;
};

Settings g_settings;
Scope g_current = kAny;
unsigned long g_counts[kNone] = {};

void ReadSettings() {
  g_settings.read = true;
  const char* value = std::getenv("QUORVEL_TEST_REFUSE");
  if (value == nullptr) return;
  const char* colon = std::strchr(value, ':');
  if (colon == nullptr) return;
  const std::size_t length = static_cast<std::size_t>(colon - value);
  const char* const names[] = {"any", "click", "feedback"};
  for (int scope = kAny; scope < kNone; ++scope) {
    if (std::strlen(names[scope]) == length && std::strncmp(value, names[scope], length) == 0) {
      g_settings.scope = static_cast<Scope>(scope);
    }
  }
  g_settings.at = std::strtoul(colon + 1, nullptr, 10);
}

// Counts the requests inside one handler, which the real handler then serves.
class InScope {
 public:
  explicit InScope(Scope scope) : saved_(g_current) {
    g_current = scope;
    g_counts[scope] = 0;
  }
  ~InScope() { g_current = saved_; }

 private:
  Scope saved_;
};

void ClickHandler() {
  InScope scope(kClick);
  quorvel::OnAvatarButtonClicked();
}

void FeedbackHandler(std::int32_t first, std::int32_t second) {
  InScope scope(kFeedback);
  quorvel::OnBannerFeedback(first, second);
}

}  // namespace

namespace quorvel {

void* RequestHeapBlock(std::size_t bytes) {
  if (!g_settings.read) ReadSettings();
  ++g_counts[kAny];
  if (g_current != kAny) ++g_counts[g_current];
  if (g_settings.scope != kNone && g_settings.at != 0 &&
      (g_settings.scope == kAny || g_settings.scope == g_current) &&
      g_counts[g_settings.scope] == g_settings.at) {
    g_settings.at = 0;  // one refusal: the fatal box needs memory of its own
    return nullptr;
  }
  return std::malloc(bytes > 0 ? bytes : 1);
}

void ReturnHeapBlock(void* block) { std::free(block); }

MainWindowEvents ProgramMainWindowEvents() {
  return {OnMainWindowCreated, ClickHandler, FeedbackHandler};
}

}  // namespace quorvel
