/*
 * Builds the io_svc module once, in a static Module made on first use. It declares the
 * out-parameter and engine types, the TaskPriority and EncoderType enumerations from the name
 * tables, AsyncTask with its methods and OnComplete event, both image loaders through
 * DeclareLoader, the scaled-copy writer and FileOperation. luaopen_io_svc opens the module into a
 * Lua state. BeginLoadFile and FileSize go through hand-written wrappers: the first checks which
 * overload was called, the second converts the size.
 */
#include "services/media/io/swig/io_script_module.h"

#include <cstdint>
#include <utility>

#include "foundation/lua/lua_values.h"
#include "platform/nuvex/image.h"
#include "platform/nuvex/rect.h"
#include "services/common/out_param_class.h"
#include "services/media/io/async_image_factory_loader.h"
#include "services/media/io/async_image_loader.h"
#include "services/media/io/file_operation.h"
#include "services/media/io/music_async_image_loader.h"
#include "swig/nuvex/rect_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using Velora::IO::AsyncImageFactoryLoader;
using Velora::IO::AsyncImageLoader;
using Velora::IO::AsyncTask;
using Velora::IO::EncoderType;
using Velora::IO::FileOperation;
using Velora::IO::MusicAsyncImageLoader;
using Velora::IO::TaskPriority;
using velora::swig::FixedString;

// The script names of the priorities, handed to the enumeration as a span; each name maps to the
// value beside it.
constexpr std::pair<const char*, TaskPriority::Value> kPriorities[] = {
    {"TimeCritical", TaskPriority::TimeCritical},
    {"Highest", TaskPriority::Highest},
    {"AboveNormal", TaskPriority::AboveNormal},
    {"Normal", TaskPriority::Normal},
    {"BelowNormal", TaskPriority::BelowNormal},
    {"Lowest", TaskPriority::Lowest},
    {"AboveIdle", TaskPriority::AboveIdle},
    {"Idle", TaskPriority::Idle},
};

// The script names of the encoders. The values are EncoderType's own, so a script's
// EncoderType.PNG reaches MimeTypeOf as PNG.
constexpr std::pair<const char*, EncoderType::Value> kEncoders[] = {
    {"BMP", EncoderType::BMP},
    {"JPEG", EncoderType::JPEG},
    {"GIF", EncoderType::GIF},
    {"TIFF", EncoderType::TIFF},
    {"PNG", EncoderType::PNG},
};

// BeginLoadFile(path[, rescale[, resize]]): the loader, a path, and then
// only booleans; any other call names the overload set.
template <class Loader, FixedString Name>
int BeginLoadFile(lua_State* L) {
  // The count includes the loader itself: loader:BeginLoadFile("a.png", true) has 3 arguments, and
  // 2 to 4 cover the path followed by zero, one or two booleans.
  const int count = lua_gettop(L);
  // lua_isstring also accepts a number, since Lua can convert it to a string.
  bool matches = count >= 2 && count <= 4 && velora::swig::IsObject<Loader>(L, 1) && lua_isstring(L, 2);
  // Each argument after the path must be a boolean, so a nil is refused even as a trailing
  // argument.
  for (int at = 3; matches && at <= count; ++at) matches = lua_isboolean(L, at);
  if (!matches) {
    lua_pushfstring(L, "No matching function for overloaded '%s'", Name.value);
    return lua_error(L);
  }
  // Only a matched call reaches the bound member, which reads the arguments itself.
  return velora::swig::Method<&Loader::BeginLoadFile>(L);
}

// The size as the phone's script sees it: shifted into 16.16 within 32
// bits, so that sizes of 32768 bytes and more do not keep their value.
int FileSize(lua_State* L) {
  const FileOperation* files = velora::swig::ToObject<FileOperation>(L, 1);
  if (files == nullptr) velora::swig::InvalidArgument(L, 1);
  const int32_t size = files->FileSize(zentrix::ToString(L, 2));
  // Example: a size of 1 becomes raw 65536, which is 1.0 in 16.16. The failure value -1 becomes
  // 0xFFFF0000, which reads as -1.0, so scripts still see -1.
  lua_pushnumber(L, zentrix::RawFixedToLua(static_cast<int32_t>(static_cast<uint32_t>(size) << 16)));
  return 1;
}

// Shared by both loaders, which expose the same script surface; Name is used only as the text of
// the overload error.
template <class Loader, FixedString Name>
void DeclareLoader(velora::swig::ClassBuilder<Loader> loader) {
  loader.template Base<AsyncTask>()
      .template Constructor<>()
      .Slot(&Loader::s_pvSwigType)
      .Method("BeginLoadFile", BeginLoadFile<Loader, Name>)
      .template Method<&Loader::GetImage, velora::swig::Dependent>("GetImage")
      .Attribute("Image", velora::swig::Method<&Loader::GetImage, velora::swig::Dependent>, SWIG_Lua_set_immutable)
      .template Method<&Loader::GetTextureCoords>("GetTextureCoords")
      .template Attribute<&Loader::GetTextureCoords>("TextureCoords")
      .template Method<&Loader::GetUseImagingFactory>("GetUseImagingFactory")
      .template Method<&Loader::SetUseImagingFactory>("SetUseImagingFactory")
      .template Attribute<&Loader::GetUseImagingFactory, &Loader::SetUseImagingFactory>("UseImagingFactory");
}

velora::swig::Module& IoModule() {
  // Built on the first call only; every later call, from any Lua state, uses the same module.
  static velora::swig::Module module = [] {
    velora::swig::Module m("io_svc");
    DeclareOutParamBool(m);
    // Image and RectF are declared here because GetImage and GetTextureCoords hand them out to
    // scripts.
    m.Class<nuvex::Image>("Image", "nuvex::Image");
    Velora::bindings::DeclareRectF(m);
    m.Enumeration<TaskPriority::Value>("TaskPriority", "Velora::IO::TaskPriority", std::span(kPriorities));
    m.Class<AsyncTask>("AsyncTask", "Velora::IO::AsyncTask")
        .Method<&AsyncTask::Cancel>("Cancel")
        .Method<&AsyncTask::IsRunning>("IsRunning")
        .Method<&AsyncTask::GetPriority>("GetPriority")
        .Method<&AsyncTask::SetPriority>("SetPriority")
        .Attribute<&AsyncTask::GetPriority, &AsyncTask::SetPriority>("Priority")
        .Event<&AsyncTask::OnComplete>("OnComplete");
    // The template string is the function name shown in this loader's overload error.
    DeclareLoader<AsyncImageLoader, "AsyncImageLoader_BeginLoadFile">(
        m.Class<AsyncImageLoader>("AsyncImageLoader", "Velora::IO::AsyncImageLoader"));
    DeclareLoader<MusicAsyncImageLoader, "MusicAsyncImageLoader_BeginLoadFile">(
        m.Class<MusicAsyncImageLoader>("MusicAsyncImageLoader", "Velora::IO::MusicAsyncImageLoader"));
    m.Enumeration<EncoderType::Value>("EncoderType", "Velora::IO::EncoderType", std::span(kEncoders));
    m.Class<AsyncImageFactoryLoader>("AsyncImageFactoryLoader", "Velora::IO::AsyncImageFactoryLoader")
        .Base<AsyncTask>()
        .Constructor<>()
        .Slot(&AsyncImageFactoryLoader::s_pvSwigType)
        .Method<&AsyncImageFactoryLoader::ResizeImage>("ResizeImage")
        .Method<&AsyncImageFactoryLoader::GetQuality>("GetQuality")
        .Method<&AsyncImageFactoryLoader::SetQuality>("SetQuality")
        .Attribute<&AsyncImageFactoryLoader::GetQuality, &AsyncImageFactoryLoader::SetQuality>("Quality");
    // FileSize is bound through the wrapper above, not the member, so scripts receive the 16.16
    // value.
    m.Class<FileOperation>("FileOperation", "Velora::IO::FileOperation")
        .Constructor<>()
        .Method<&FileOperation::FindFile>("FindFile")
        .Method<&FileOperation::DelDir>("DelDir")
        .Method<&FileOperation::DelFile>("DelFile")
        .Method<&FileOperation::Move>("Move")
        .Method("FileSize", FileSize);
    return m;
  }();
  return module;
}

}  // namespace

// Named by Lua's luaopen_ convention, so a require of "io_svc" finds it in a C module.
int luaopen_io_svc(lua_State* L) { return IoModule().Open(L); }
