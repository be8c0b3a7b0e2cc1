// Moving the shell from page to page. The navigation owns the top-level page
// group of the configuration (placed at "Velora://"), remembers the current
// page's location and the earlier ones, and turns every navigation into a
// request that takes the old page out of the scene and puts the new one in.
// It also holds the title, tab and title-bar state that the movies show.
#pragma once

#include <memory>
#include <vector>

#include "application/pages/config_element.h"
#include "application/pages/page_group.h"
#include "application/pages/request.h"
#include "foundation/events/event.h"
#include "foundation/lists/out_param.h"
#include "foundation/log/log.h"
#include "foundation/url/url.h"
#include "platform/nuvex/movie.h"

namespace Velora {

class Navigation : public ConfigElement {
 public:
  Navigation() = default;
  // Takes the current page out first.
  ~Navigation() override;

  // Fired for every navigation that starts a request.
  zentrix::event<void(uint32_t)> OnNavigate;
  zentrix::event<void()> OnTabVisibilityChanged;
  zentrix::event<void()> OnTabTrayOpacityChanged;
  zentrix::event<void()> OnTitleChanged;
  zentrix::event<void()> OnTitlebarVisibilityChanged;
  // A listener cancels going home by setting the flag.
  zentrix::event<void(out_param<bool>*)> OnNavigateHome;
  // A page starts to come in; carries its NavigateDirection.
  zentrix::event<void(uint32_t)> OnBackgroundAnimate;

  // False for the current location, a page not found or a hidden page.
  bool Navigate(const zentrix::URL& url, bool addToHistory = true, bool immediate = false);
  bool NavigateBack();
  // To the first visible page of the top-level group, forgetting the history.
  void NavigateHome();
  void PushOntoHistory(const zentrix::URL& url);
  Request* GetCurrentRequest() const { return m_currentRequest.get(); }
  const std::vector<zentrix::URL>& GetHistory() const { return m_history; }
  const zentrix::URL& GetCurrentURL() const { return m_currentURL; }
  // The main movie, in whose "GizmoDock" pages are shown.
  void SetMovie(std::shared_ptr<nuvex::Movie> movie) { m_movie = std::move(movie); }

  const Velora::string& GetTitle() const { return m_title; }
  void SetTitle(const Velora::string& title);
  bool GetTabVisibility() const { return m_tabVisibility; }
  void SetTabVisibility(bool visible);
  // A script number, kept as scripts give it.
  double GetTabTrayOpacity() const { return m_tabTrayOpacity; }
  void SetTabTrayOpacity(double opacity);
  bool GetTitlebarVisibility() const { return m_titlebarVisibility; }
  void SetTitlebarVisibility(bool visible);

  // A page group becomes the top-level group, replacing any before it, and
  // is positioned at once.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  // Null until a group is read.
  PageGroup* GetPageGroup() const { return m_pageGroup.get(); }

  void SetLog(Log::ScopedLogPtr log) { m_log = std::move(log); }
  const Log::ScopedLogPtr& GetLog() const { return m_log; }

 private:
  void Write(int32_t level, const char16_t* text);

  Log::ScopedLogPtr m_log;
  std::unique_ptr<PageGroup> m_pageGroup;
  std::vector<zentrix::URL> m_history;
  // Destroyed before the group: requests point at its pages.
  std::unique_ptr<Request> m_currentRequest;
  zentrix::URL m_currentURL;
  std::shared_ptr<nuvex::Movie> m_movie;
  Velora::string m_title;
  bool m_tabVisibility = false;
  double m_tabTrayOpacity = 100;
  bool m_titlebarVisibility = true;
};

}  // namespace Velora
