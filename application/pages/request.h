// One navigation: takes the old page out of the engine's scene and puts the
// new page in, in step with the pages' scripts, which animate the
// transitions and say when they are done (NavigateComplete). Scripts of the
// page's movie find it as "_request".
#pragma once

#include <cstdint>
#include <memory>

#include "application/pages/script_instance.h"
#include "foundation/events/event.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/event.h"

namespace Velora {

class Navigation;
class Page;
class PageGroup;

enum NavigateDirection : uint32_t {
  NavigateDirection_None = 0,
  NavigateDirection_Refresh = 1,
  NavigateDirection_Left = 2,
  NavigateDirection_Right = 3,
  NavigateDirection_Front = 4,
  NavigateDirection_Back = 5,
  NavigateDirection_Arbitrary = 6,
};

class Request final : public ScriptInstance {
 public:
  Request(Navigation& navigation, PageGroup* group, Page* page, nuvex::Asset* dock, const zentrix::URL& url,
          std::unique_ptr<Request> previous);
  // Destroys the previous requests; detaches nothing.
  ~Request();

  zentrix::SwigScriptObject GetScriptObject() override;
  const Velora::string& GetName() const override { return m_name; }

  // Whether a request lives at that address: the navigation destroys
  // requests as pages come and go, while scripts may still hold them.
  static bool IsLive(const Request* request);

  // Fired when the page has come in (its script may animate it in) and when
  // it must go out; both carry a NavigateDirection.
  zentrix::event<void(uint32_t)> NavigateInFrom;
  zentrix::event<void(uint32_t)> NavigateOutTo;

  // Dialogs and input go off, the previous page goes out, this one comes in.
  void Begin(bool immediate);
  // The script's word that its transition is over.
  void NavigateComplete();
  void TakeOut(uint32_t direction);
  // Takes the page out of the scene before the request is destroyed.
  void CleanUp();

  PageGroup* GetPageGroup() const { return m_group; }
  Page* GetPage() const { return m_page; }
  const zentrix::URL& GetURL() const { return m_url; }
  Request* GetPreviousRequest() const { return m_previous.get(); }
  bool GetHasPreviousRequest() const { return m_previous != nullptr; }
  nuvex::Component* GetComponent() const { return m_component.get(); }

 private:
  void AttachPage();
  void Shown();
  void LoadScript();
  void OutComplete();
  void InComplete();
  void Write(const char16_t* text);
  void WriteWithUrl(const char16_t* text);
  void DropPrevious();
  void Disconnect(nuvex::Event<>& event, nuvex::ConnectionId& connection);

  Navigation& m_navigation;
  Velora::string m_name{u"_request"};
  zentrix::event<void()> m_outComplete;
  bool m_navigatingOut = false;
  nuvex::Asset* m_dock;
  PageGroup* m_group;
  Page* m_page;
  zentrix::URL m_url;
  uint32_t m_direction = NavigateDirection_None;
  std::unique_ptr<Request> m_previous;
  std::unique_ptr<nuvex::Component> m_component;
  zentrix::URL m_scriptURL;
  uint32_t m_beginTick = 0;
  // The engine's notifications this request listens to, 0 when none.
  nuvex::ConnectionId m_shownConnection = 0;
  nuvex::ConnectionId m_scriptReadyConnection = 0;
  nuvex::ConnectionId m_outCompleteConnection = 0;
  nuvex::ConnectionId m_inCompleteConnection = 0;
};

}  // namespace Velora
