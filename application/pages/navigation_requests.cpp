// Moving from page to page: the page lookup, the history and the requests
// that take one page out and put the next in.
#include <stdexcept>

#include "application/app/application.h"
#include "application/pages/navigation.h"
#include "application/pages/request.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "foundation/log/log_stream.h"
#include "foundation/url/url_log.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"

namespace Velora {
namespace {

using Log::Level::kError;
using Log::Level::kTrace;
using Log::Level::kWarning;

// Takes the URL by value, so parsing here leaves the caller's copy untouched. An empty location is
// what picks a group's default page in Lookup and what keeps the current location out of the
// history.
bool IsEmpty(zentrix::URL url) {
  url.EnsureParsed();
  return url.GetKind() == zentrix::URL::kEmpty;
}

// Walks the pages in ascending order and returns the first one marked default, so with several
// defaults the lowest order wins; null when there is none.
Page* DefaultPage(const PageGroup& group) {
  for (const auto& [order, page] : group.GetOrderedPages()) {
    if (page->IsDefault()) return page;
  }
  return nullptr;
}

// The group and page a location names below `group`, or nulls.
std::pair<PageGroup*, Page*> Lookup(zentrix::URL url, PageGroup& group) {
  // Each call peels one directory off the front of its own copy and passes the rest down, so a/b/p
  // descends into group a, then b, then looks up page p there.
  const Velora::string directory = url.PopFrontDirectory();
  if (directory.length() == 0) {
    if (IsEmpty(url)) return {&group, DefaultPage(group)};
    // With no directory left, the rest of the location, without scheme and query, is the page's
    // name within this group.
    const Velora::string name = url.ToString(zentrix::URL::kNoScheme | zentrix::URL::kNoQuery);
    const auto page = group.GetPages().find(name);
    return {&group, page != group.GetPages().end() ? page->second.get() : nullptr};
  }
  const auto subGroup = group.GetGroups().find(directory);
  // An unknown directory yields neither group nor page, which Navigate reports as a page it cannot
  // find.
  if (subGroup == group.GetGroups().end()) return {nullptr, nullptr};
  return Lookup(url, *subGroup->second);
}

// A shell-out location starts a program instead of showing a page.
bool ShellOut(zentrix::URL url) {
  // The query values are there only once the text is parsed.
  url.EnsureParsed();
  Velora::string file;
  // Only a file named shell.page, in any case, with a non-empty command query value counts as a
  // shell-out; parameters are passed only when present.
  if (!url.GetFileName(file) || !file.caselessEqual(Velora::string(u"shell.page"))) return false;
  const Velora::string command = url.GetQueryValue(u"command");
  if (command.length() == 0) return false;
  Velora::string parameters = url.GetQueryValue(u"parameters");
  CreateProcessW(command.c_str(), parameters.length() != 0 ? parameters.c_str() : nullptr, 0);
  return true;
}

}  // namespace

bool Navigation::Navigate(const zentrix::URL& target, bool addToHistory, bool immediate) {
  zentrix::URL url = target;
  if (m_log && m_log->IsEnabled(kTrace)) {
    *m_log->CreateStream(kTrace) << u"[Velora][Navigation][" << GetTickCount() << u"] Navigating to " << url;
  }
  // Navigating to the current location returns false before anything changes: no request, no
  // history entry.
  if (url.Equals(m_currentURL)) {
    Write(kWarning, u"last page is equal to current page");
    return false;
  }
  // A shell-out returns true before the lookup, so it changes neither the history nor the current
  // location and makes no request.
  if (ShellOut(url)) {
    Write(kWarning,
          u"shouldn't add a shell-out to history since by the time you back to Velora, it's as if you went \"back\"");
    return true;
  }
  // Without a page tree every location fails as not found.
  const auto [group, page] = m_pageGroup ? Lookup(url, *m_pageGroup) : std::pair<PageGroup*, Page*>{nullptr, nullptr};
  if (page == nullptr) {
    if (m_log && m_log->IsEnabled(kError)) {
      *m_log->CreateStream(kError) << u"Unable to find page to navigate to: " << url;
    }
    return false;
  }
  // A hidden page is refused without logging, before the history or the current location change.
  if (!page->GetVisibility()) return false;
  if (m_log && m_log->IsEnabled(kTrace)) *m_log->CreateStream(kTrace) << u"navigate direction: " << 0;
  // The location being left is pushed only with addToHistory and only when there was one;
  // NavigateBack passes false, so going back does not push the page it leaves.
  if (addToHistory && !IsEmpty(m_currentURL)) m_history.push_back(m_currentURL);
  m_currentURL = url;
  PostMessageW(GetShellState().m_mainWindow, WindowMessages::kRenderRequest, WindowMessages::kRenderForceBurst, 0);
  nuvex::Asset* dock = m_movie ? m_movie->GetRoot().FindFirst(u"GizmoDock") : nullptr;
  // This throw comes after the history and the current location have already been changed.
  if (dock == nullptr) throw std::runtime_error("Navigation::Navigate could not find the nuvex group GizmoDock");
  // The new request takes ownership of the one before it; Begin then trims the chain to at most
  // two requests.
  m_currentRequest = std::make_unique<Request>(*this, group, page, dock, url, std::move(m_currentRequest));
  Request& request = *m_currentRequest;
  // Listeners hear of the navigation before the request starts taking the old page out.
  OnNavigate.Fire(0);
  request.Begin(immediate);
  // Between a location and one below it the title is blank until the new
  // page comes in and shows its own.
  if (const Request* previous = request.GetPreviousRequest()) {
    const int relation = zentrix::URL::Compare(request.GetURL(), previous->GetURL());
    SetTitle(relation == 3 || relation == 4 ? Velora::string() : page->GetTitle());
  }
  // Every successful navigation shows the titlebar and sets the tab tray opacity to 100, whatever
  // was set before.
  SetTitlebarVisibility(true);
  SetTabTrayOpacity(100);
  return true;
}

bool Navigation::NavigateBack() {
  if (m_history.empty()) return false;
  // Copied before pop_back, which destroys the back element.
  const zentrix::URL last = m_history.back();
  m_history.pop_back();
  return Navigate(last, false, false);
}

void Navigation::NavigateHome() {
  // Listeners cancel by setting the out parameter, which writes through to cancelled.
  bool cancelled = false;
  out_param<bool> cancel(cancelled);
  OnNavigateHome.Fire(&cancel);
  if (cancelled || !m_pageGroup) return;
  // The history is cleared before looking for a page, so it stays cleared even when no page is
  // visible.
  m_history.clear();
  // Goes immediately, without history, to the first visible top-level page in order; with none
  // visible nothing happens.
  for (const auto& [order, page] : m_pageGroup->GetOrderedPages()) {
    if (!page->GetVisibility()) continue;
    Navigate(page->GetPath(), false, true);
    return;
  }
}

void Navigation::PushOntoHistory(const zentrix::URL& url) { m_history.push_back(url); }

void Navigation::SetTitle(const Velora::string& title) {
  m_title = title;
  OnTitleChanged.Fire();
}

void Navigation::SetTabVisibility(bool visible) {
  m_tabVisibility = visible;
  OnTabVisibilityChanged.Fire();
}

void Navigation::SetTabTrayOpacity(double opacity) {
  m_tabTrayOpacity = opacity;
  OnTabTrayOpacityChanged.Fire();
}

void Navigation::SetTitlebarVisibility(bool visible) {
  m_titlebarVisibility = visible;
  OnTitlebarVisibilityChanged.Fire();
}

// Writes only when a log exists and has this level enabled.
void Navigation::Write(int32_t level, const char16_t* text) {
  if (m_log && m_log->IsEnabled(level)) *m_log->CreateStream(level) << text;
}

}  // namespace Velora
