/*
 * Exposes the page navigation model to scripts. This covers the navigation object with its title,
 * tab and titlebar settings, navigate calls and events; page groups with a cursor over their
 * ordered pages; pages with component attach and detach; and navigation requests. Small free
 * functions adapt calls the binding layer cannot take directly: default-argument forms of
 * Navigate, path copies, the page cursor, and URL parameter serialization through the
 * application's store. Every Request entry is wrapped by OnLiveRequest, and page attach and detach
 * check the group with LiveGroup. As a result, objects a script kept too long raise errors instead
 * of being read.
 */
#include "application/swig/navigation_bindings.h"

#include <map>
#include <stdexcept>

#include "application/app/application.h"
#include "application/pages/navigation.h"
#include "application/pages/page.h"
#include "application/pages/url_parameter_state.h"
#include "foundation/lua/lua_map_iterator.h"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "services/common/out_param_class.h"

namespace Velora::bindings {
namespace {

using velora::swig::Case;
using velora::swig::FieldGetter;
using velora::swig::Function;
using velora::swig::Method;
using velora::swig::Overload;
using velora::swig::Reference;
using PageIterator = zentrix::ILUAMapIterator<int32_t, Page>;

// A request the navigation has destroyed is gone for the script that kept
// it too: any use is a Lua error rather than a read of freed memory.
template <lua_CFunction Wrapper>
int OnLiveRequest(lua_State* L) {
  // Argument 1 is the receiver; a null pointer (not a Request) is passed on to Wrapper without the
  // liveness check.
  const Request* request = velora::swig::ToObject<Request>(L, 1);
  // The check uses only the pointer value, before Wrapper dereferences the object.
  if (request != nullptr && !Request::IsLive(request)) return luaL_error(L, "The request has been destroyed");
  return Wrapper(L);
}

// State is parked in the application's store.
void SerializeToURL(zentrix::URL& url, Velora::string name, database::IBinarySerializable& object) {
  // Each call fetches the store from the application instance; name is the URL parameter under
  // which the object's binary form is kept.
  SerializeToURLParameter(*Application::Instance()->GetStore(), url, name, object);
}
bool DeserializeFromURL(zentrix::URL& url, Velora::string name, database::IBinarySerializable& object) {
  // The helper's boolean result is handed back to the script unchanged.
  return DeserializeFromURLParameter(*Application::Instance()->GetStore(), url, name, object);
}

// These three functions supply Navigate's default arguments. Counting the receiver, the overload
// below picks by argument count: 2 is the URL only, 3 adds addToHistory, and 4 adds immediate.
bool NavigateTo(Navigation& navigation, const zentrix::URL& url) { return navigation.Navigate(url); }
bool NavigateWithHistory(Navigation& navigation, const zentrix::URL& url, bool addToHistory) {
  return navigation.Navigate(url, addToHistory);
}
bool NavigateImmediately(Navigation& navigation, const zentrix::URL& url, bool addToHistory, bool immediate) {
  return navigation.Navigate(url, addToHistory, immediate);
}

boost::intrusive_ptr<PageIterator> OrderedPages(PageGroup& group) {
  // Each call builds a new cursor over the group's ordered pages, a std::map keyed by int32_t. The
  // intrusive_ptr gives the script a counted reference to it.
  return new zentrix::LUAMapIterator<int32_t, Page, std::map<int32_t, Page*>>(group.GetOrderedPages());
}

// The cursor's own steps, declared on a base that has no script class.
bool First(PageIterator& pages) { return pages.First(); }
bool Next(PageIterator& pages) { return pages.Next(); }

// Copies for the script to own.
zentrix::URL GroupPath(PageGroup& group) { return group.GetPath(); }
zentrix::URL PagePath(Page& page) { return page.GetPath(); }

// Page::ComponentExists yields a pointer; the script gets true exactly when it is non-null.
bool ComponentExists(Page& page, const Velora::string& name) { return page.ComponentExists(name) != nullptr; }
// A script may keep a group past its movie.
nuvex::Group& LiveGroup(nuvex::Group& group) {
  // The exception is thrown before Attach or Detach runs, so a destroyed group never reaches the
  // page.
  if (!nuvex::Asset::IsAlive(&group)) throw std::invalid_argument("The group has been destroyed");
  return group;
}
// Nil when the name is no component of the page or its component is
// already attached.
nuvex::Component* AttachComponent(Page& page, const Velora::string& name, nuvex::Group& group) {
  // LiveGroup is evaluated first, so the page sees only a group that is still alive.
  return page.Attach(name, LiveGroup(group));
}
bool DetachComponent(Page& page, const Velora::string& name, nuvex::Group& group) {
  // Detach's boolean result is returned unchanged.
  return page.Detach(name, LiveGroup(group));
}

}  // namespace

void DeclareNavigationClasses(velora::swig::Module& module) {
  // Most properties appear twice: once as Get and Set methods, and once as an attribute over the
  // same accessors.
  module.Class<Navigation>("Navigation", "Velora::Navigation")
      .Method<&Navigation::GetCurrentRequest>("GetCurrentRequest")
      .Attribute<&Navigation::GetCurrentRequest>("CurrentRequest")
      .Method<&Navigation::GetPageGroup>("GetTopLevelPageGroup")
      .Attribute<&Navigation::GetPageGroup>("TopLevelPageGroup")
      .Method<&Navigation::GetTitle>("GetTitle")
      .Method<&Navigation::SetTitle>("SetTitle")
      .Attribute<&Navigation::GetTitle, &Navigation::SetTitle>("Title")
      .Method<&Navigation::GetTabVisibility>("GetTabVisibility")
      .Method<&Navigation::SetTabVisibility>("SetTabVisibility")
      .Attribute<&Navigation::GetTabVisibility, &Navigation::SetTabVisibility>("TabVisibility")
      .Method<&Navigation::GetTabTrayOpacity>("GetTabTrayOpacity")
      .Method<&Navigation::SetTabTrayOpacity>("SetTabTrayOpacity")
      .Attribute<&Navigation::GetTabTrayOpacity, &Navigation::SetTabTrayOpacity>("TabTrayOpacity")
      .Method<&Navigation::GetTitlebarVisibility>("GetTitlebarVisibility")
      .Method<&Navigation::SetTitlebarVisibility>("SetTitlebarVisibility")
      .Attribute<&Navigation::GetTitlebarVisibility, &Navigation::SetTitlebarVisibility>("TitlebarVisibility")
      .Method("Navigate",
              Overload<"Navigation_Navigate",
                       Case<2, Function<&NavigateTo>>,
                       Case<3, Function<&NavigateWithHistory>>,
                       Case<4, Function<&NavigateImmediately>>>)
      .Method<&Navigation::NavigateBack>("NavigateBack")
      .Method<&Navigation::PushOntoHistory>("PushOntoHistory")
      .Method<&Navigation::NavigateHome>("NavigateHome")
      .Event<&Navigation::OnNavigate>("OnNavigate")
      .Event<&Navigation::OnTabVisibilityChanged>("OnTabVisibilityChanged")
      .Event<&Navigation::OnTabTrayOpacityChanged>("OnTabTrayOpacityChanged")
      .Event<&Navigation::OnTitleChanged>("OnTitleChanged")
      .Event<&Navigation::OnTitlebarVisibilityChanged>("OnTitlebarVisibilityChanged")
      .Event<&Navigation::OnNavigateHome>("OnNavigateHome")
      .Event<&Navigation::OnBackgroundAnimate>("OnBackgroundAnimate")
      .Static<&SerializeToURL>("SerializeToURLParameter")
      .Static<&DeserializeFromURL>("DeserializeFromURLParameter");
  // Pages and Path use SWIG_Lua_set_immutable as their setter, so scripts cannot assign them. Each
  // read of Pages builds a new cursor, and each read of Path builds a new URL copy.
  module.Class<PageGroup>("PageGroup", "Velora::PageGroup")
      .Method("GetOrderedPages", Function<&OrderedPages>)
      .Attribute("Pages", Function<&OrderedPages>, SWIG_Lua_set_immutable)
      .Method<&PageGroup::GetLevel>("GetLevel")
      .Attribute<&PageGroup::GetLevel>("Level")
      .Method("GetPath", Function<&GroupPath>)
      .Attribute("Path", Function<&GroupPath>, SWIG_Lua_set_immutable);
  // First and Next go through the free functions above. GetKey, GetValue and GetCount bind
  // directly to the cursor.
  module.Class<PageIterator>("ILUAMapIteratorIntPage", "zentrix::ILUAMapIterator<int,Velora::Page >")
      .Method("First", Function<&First>)
      .Method("Next", Function<&Next>)
      .Method<&PageIterator::GetKey>("GetKey")
      .Method<&PageIterator::GetValue>("GetValue")
      .Method<&PageIterator::GetCount>("GetCount");
  // The short name is registered as an alias of the same iterator type.
  module.Typedef<PageIterator>("ILUAMapIteratorIntPage");
  // Attach and Detach pass through LiveGroup, and GetPath and Path return copies made by PagePath.
  module.Class<Page>("Page", "Velora::Page")
      .Method("Attach", Function<&AttachComponent>)
      .Method("Detach", Function<&DetachComponent>)
      .Method("ComponentExists", Function<&ComponentExists>)
      .Method("GetPath", Function<&PagePath>)
      .Attribute("Path", Function<&PagePath>, SWIG_Lua_set_immutable)
      .Method<&Page::GetTitle>("GetTitle")
      .Attribute<&Page::GetTitle>("Title")
      .Method<&Page::GetVisibility>("GetVisibility")
      .Attribute<&Page::GetVisibility>("Visibility")
      .Event<&Page::OnVisibilityChanged>("OnVisibilityChanged");
  // Every entry is wrapped by OnLiveRequest, including the attributes and the two fields read
  // through FieldGetter. So even reading request.URL or request.NavigateInFrom on a destroyed
  // request raises "The request has been destroyed".
  module.Class<Request>("Request", "Velora::Request")
      .Method("NavigateComplete", OnLiveRequest<Method<&Request::NavigateComplete>>)
      .Method("GetPageGroup", OnLiveRequest<Method<&Request::GetPageGroup>>)
      .Attribute("PageGroup", OnLiveRequest<Method<&Request::GetPageGroup>>, SWIG_Lua_set_immutable)
      .Method("GetPage", OnLiveRequest<Method<&Request::GetPage>>)
      .Attribute("Page", OnLiveRequest<Method<&Request::GetPage>>, SWIG_Lua_set_immutable)
      .Method("GetURL", OnLiveRequest<Method<&Request::GetURL, Reference>>)
      .Attribute("URL", OnLiveRequest<Method<&Request::GetURL, Reference>>, SWIG_Lua_set_immutable)
      .Method("GetPreviousRequest", OnLiveRequest<Method<&Request::GetPreviousRequest>>)
      .Attribute("PreviousRequest", OnLiveRequest<Method<&Request::GetPreviousRequest>>, SWIG_Lua_set_immutable)
      .Method("GetHasPreviousRequest", OnLiveRequest<Method<&Request::GetHasPreviousRequest>>)
      .Attribute("HasPreviousRequest", OnLiveRequest<Method<&Request::GetHasPreviousRequest>>, SWIG_Lua_set_immutable)
      .Attribute("NavigateInFrom", OnLiveRequest<FieldGetter<&Request::NavigateInFrom>>, SWIG_Lua_set_immutable)
      .Attribute("NavigateOutTo", OnLiveRequest<FieldGetter<&Request::NavigateOutTo>>, SWIG_Lua_set_immutable);
  DeclareOutParamBool(module);
  module.Enumeration<NavigateDirection>("NavigateDirection",
                                        "Velora::NavigateDirection",
                                        {{"None", NavigateDirection_None},
                                         {"Refresh", NavigateDirection_Refresh},
                                         {"Left", NavigateDirection_Left},
                                         {"Right", NavigateDirection_Right},
                                         {"Front", NavigateDirection_Front},
                                         {"Back", NavigateDirection_Back},
                                         {"Arbitrary", NavigateDirection_Arbitrary}});
}

}  // namespace Velora::bindings
