/*
 * Registers the native HTTP file downloader as the script class "HttpFileDownloader", together
 * with its request identifier type. The constructor and the start, stop and identifier methods are
 * hand-written Lua C functions. The URL, context and if-modified accessors are bound straight to
 * the downloader's own getters and setters. Construction, start and stop run inside
 * ScriptErrorOnThrow, and the completion event is exposed as a read-only attribute that hands out
 * the downloader's own event.
 */
#include "application/swig/download_bindings.h"

#include <exception>
#include <string>

#include "services/net/http/http_file_downloader.h"

namespace Velora::bindings {
namespace {

using Services::HTTP::HttpFileDownloader;
using velora::swig::Case;
using velora::swig::Function;
using velora::swig::Overload;

// A download fails for reasons outside the script (the network, the disk):
// whatever native code throws reaches the script as a Lua error, and the
// shell runs on.
template <class Native>
int ScriptErrorOnThrow(lua_State* L, Native&& native) {
  // The message is copied out so that luaL_error, which never returns, is raised after the catch
  // block has finished rather than from inside it.
  std::string failure;
  try {
    return native();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Only reached when native threw. The "%s" format keeps any percent sign in the exception text
  // from being read as a format directive.
  return luaL_error(L, "%s", failure.c_str());
}

// Argument 1 is the method's receiver; anything that is not a downloader is reported as an invalid
// first argument.
HttpFileDownloader* Self(lua_State* L) {
  HttpFileDownloader* downloader = velora::swig::ToObject<HttpFileDownloader>(L, 1);
  if (downloader == nullptr) velora::swig::InvalidArgument(L, 1);
  return downloader;
}

// (webUrl, fileUrl [, context]): both URLs are copied.
int NewDownloader(lua_State* L) {
  zentrix::WebURL* webUrl = velora::swig::ToObject<zentrix::WebURL>(L, 1);
  if (webUrl == nullptr) velora::swig::InvalidArgument(L, 1);
  zentrix::URL* fileUrl = velora::swig::ToObject<zentrix::URL>(L, 2);
  if (fileUrl == nullptr) velora::swig::InvalidArgument(L, 2);
  // The context is optional. With two arguments an empty LuaFunction is stored, so the two- and
  // three-argument cases of the overload below share this one function.
  const LuaFunction context = lua_gettop(L) >= 3 ? LuaFunction(L, 3) : LuaFunction();
  return ScriptErrorOnThrow(L, [&] {
    // The constructor runs inside the guard, so if it throws, the script gets a Lua error and
    // nothing is pushed.
    velora::swig::PushOwned(L, new HttpFileDownloader(*webUrl, *fileUrl, context));
    return 1;
  });
}

int StartDownload(lua_State* L) {
  HttpFileDownloader* downloader = Self(L);
  return ScriptErrorOnThrow(L, [&] {
    downloader->StartDownload();
    return 0;
  });
}

int StopDownload(lua_State* L) {
  HttpFileDownloader* downloader = Self(L);
  return ScriptErrorOnThrow(L, [&] {
    downloader->StopDownload();
    return 0;
  });
}

// The identifier has no script class: scripts hand the object on.
int GetRequestID(lua_State* L) {
  // The identifier is boxed in a new heap object for the script. It is registered below only as
  // the type "unsigned __int64", and this call is not wrapped in ScriptErrorOnThrow.
  velora::swig::PushOwned(L, new Services::HTTP::RequestID(Self(L)->GetRequestID()));
  return 1;
}

// Returns a reference to the downloader's own event, so scripts attach to that event itself. The
// attribute below pairs it with SWIG_Lua_set_immutable, so scripts can read it but not assign it.
zentrix::event<void(HttpFileDownloader*, Services::HTTP::FileDownloadStatus, LuaFunction)>& Completion(
    HttpFileDownloader& downloader) {
  return downloader.OnCompletion;
}

}  // namespace

void DeclareDownloadClass(velora::swig::Module& module) {
  // The constructor overload dispatches on argument count: 2 or 3 arguments both reach
  // NewDownloader.
  module.Class<HttpFileDownloader>("HttpFileDownloader", "Velora::Services::HTTP::HttpFileDownloader")
      .Slot(&HttpFileDownloader::s_pvSwigType)
      .Constructor(Overload<"new_HttpFileDownloader", Case<2, NewDownloader>, Case<3, NewDownloader>>)
      .Method("StartDownload", StartDownload)
      .Method("StopDownload", StopDownload)
      .Method("GetRequestID", GetRequestID)
      .Method<&HttpFileDownloader::GetWebURL>("GetWebURL")
      .Method<&HttpFileDownloader::GetFileURL>("GetFileURL")
      .Method<&HttpFileDownloader::GetContext>("GetContext")
      .Method<&HttpFileDownloader::SetContext>("SetContext")
      .Attribute<&HttpFileDownloader::GetContext, &HttpFileDownloader::SetContext>("Context")
      .Method<&HttpFileDownloader::GetOnlyDownloadIfModified>("GetOnlyDownloadIfModified")
      .Method<&HttpFileDownloader::SetOnlyDownloadIfModified>("SetOnlyDownloadIfModified")
      .Attribute<&HttpFileDownloader::GetOnlyDownloadIfModified, &HttpFileDownloader::SetOnlyDownloadIfModified>(
          "OnlyDownloadIfModified")
      .Attribute("OnCompletion", Function<&Completion>, SWIG_Lua_set_immutable);
  // RequestID has a type but no class; the typedef lets its qualified name resolve to the same
  // type.
  module.Type<Services::HTTP::RequestID>("unsigned __int64")
      .Typedef<Services::HTTP::RequestID>("Velora::Services::HTTP::RequestID");
}

}  // namespace Velora::bindings
