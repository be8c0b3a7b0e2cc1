/*
 * Builds the Lua module "melvane_svc" once and opens it into each Lua state that loads it. The
 * module holds the out-parameter bool class, the music library classes, the helpers (string and
 * time utilities, text measuring, the browse stack and its entries, track properties and
 * settings), the music player with its attributes and events, and a table of integer constants.
 * MelvaneModule builds the module lazily in a function-local static. luaopen_melvane_svc, the
 * loader Lua looks up by module name, opens that one shared module into the given state.
 */
#include "services/media/swig/melvane_script_module.h"

#include <cstdint>
#include <utility>

#include "services/common/out_param_class.h"
#include "services/media/library/table_layouts.h"
#include "services/media/library/views.h"
#include "services/media/music_browse_stack.h"
#include "services/media/music_config.h"
#include "services/media/music_helper.h"
#include "services/media/music_property_info.h"
#include "services/media/player/music_player.h"
#include "services/media/swig/field_attribute.h"
#include "services/media/swig/melvane_library_classes.h"
#include "swig/nuvex/gles_text_class.h"
#include "swig/runtime/binding_module.h"

namespace {

namespace melvane = Velora::Services::Melvane;
namespace db = Velora::database;
using melvane::MusicPlayer;
using velora::swig::Function;

// Each pair becomes one integer in the module under its name, widened to int64_t. The names follow
// the C++ enumerators and are grouped by prefix: settings keys, player states, repeat modes,
// table, view and field numbers, song states, tree fold states and tree node types. FID_NULL alone
// is given as a literal 0 rather than an enumerator.
constexpr std::pair<const char*, int64_t> kConstants[] = {
    {"CONFIG_GROUP", melvane::CONFIG_GROUP},
    {"CONFIG_NOWPLAYING_ORDER", melvane::CONFIG_NOWPLAYING_ORDER},
    {"CONFIG_NOWPLAYING_GROUP", melvane::CONFIG_NOWPLAYING_GROUP},
    {"CONFIG_NOWPLAYING_ARTIST", melvane::CONFIG_NOWPLAYING_ARTIST},
    {"CONFIG_NOWPLAYING_ALBUM", melvane::CONFIG_NOWPLAYING_ALBUM},
    {"CONFIG_NOWPLAYING_GENRE", melvane::CONFIG_NOWPLAYING_GENRE},
    {"CONFIG_NOWPLAYING_COMPOSER", melvane::CONFIG_NOWPLAYING_COMPOSER},
    {"CONFIG_NOWPLAYING_PLAYLIST", melvane::CONFIG_NOWPLAYING_PLAYLIST},
    {"CONFIG_CURRENT_ARTIST", melvane::CONFIG_CURRENT_ARTIST},
    {"CONFIG_CURRENT_ALBUM", melvane::CONFIG_CURRENT_ALBUM},
    {"CONFIG_CURRENT_GENRE", melvane::CONFIG_CURRENT_GENRE},
    {"CONFIG_CURRENT_COMPOSER", melvane::CONFIG_CURRENT_COMPOSER},
    {"CONFIG_CURRENT_PLAYLIST", melvane::CONFIG_CURRENT_PLAYLIST},
    {"CONFIG_CURRENT_PLAYLIST_NAME", melvane::CONFIG_CURRENT_PLAYLIST_NAME},
    {"CONFIG_WHEEL_SKIP_VALUE", melvane::CONFIG_WHEEL_SKIP_VALUE},
    {"CONFIG_CURRENT_PLAYINDEX", melvane::CONFIG_CURRENT_PLAYINDEX},
    {"CONFIG_CURRENT_SCROLLVALUE", melvane::CONFIG_CURRENT_SCROLLVALUE},
    {"CONFIG_ASSIGN_PLAYMEDIA_PATH", melvane::CONFIG_ASSIGN_PLAYMEDIA_PATH},
    {"CONFIG_STRING_SETTINGS_MAX", melvane::CONFIG_STRING_SETTINGS_MAX},
    {"MP_STATUS_UNKNOWN", melvane::MP_STATUS_UNKNOWN},
    {"MP_STATUS_SEARCHING", melvane::MP_STATUS_SEARCHING},
    {"MP_STATUS_STOPPED", melvane::MP_STATUS_STOPPED},
    {"MP_STATUS_PLAYING", melvane::MP_STATUS_PLAYING},
    {"MP_STATUS_PAUSED", melvane::MP_STATUS_PAUSED},
    {"MP_STATUS_NOMUSIC", melvane::MP_STATUS_NOMUSIC},
    {"MP_STATUS_CLOSE", melvane::MP_STATUS_CLOSE},
    {"MP_STATUS_READY", melvane::MP_STATUS_READY},
    {"MP_REPEAT_OFF", melvane::MP_REPEAT_OFF},
    {"MP_REPEAT_ON", melvane::MP_REPEAT_ON},
    {"MP_REPEAT_ONE", melvane::MP_REPEAT_ONE},
    {"TID_NULL", melvane::TID_NULL},
    {"TID_SONG", melvane::TID_SONG},
    {"TID_NOWPLAYING", melvane::TID_NOWPLAYING},
    {"TID_PLAYLIST", melvane::TID_PLAYLIST},
    {"TID_PLAYLISTSONGS", melvane::TID_PLAYLISTSONGS},
    {"VID_SONG_OF_FILEPATH", melvane::VID_SONG_OF_FILEPATH},
    {"VID_ARTISTS", melvane::VID_ARTISTS},
    {"VID_ALBUMS", melvane::VID_ALBUMS},
    {"VID_GENRES", melvane::VID_GENRES},
    {"VID_COMPOSERS", melvane::VID_COMPOSERS},
    {"VID_SONGS_OF_ARTIST", melvane::VID_SONGS_OF_ARTIST},
    {"VID_SONGS_OF_ALBUM", melvane::VID_SONGS_OF_ALBUM},
    {"VID_SONGS_OF_GENRE", melvane::VID_SONGS_OF_GENRE},
    {"VID_SONGS_OF_COMPOSER", melvane::VID_SONGS_OF_COMPOSER},
    {"VID_SONGS_OF_TYPE", melvane::VID_SONGS_OF_TYPE},
    {"VID_ALBUMS_OF_ARTIST", melvane::VID_ALBUMS_OF_ARTIST},
    {"VID_ARTISTS_OF_GENRE", melvane::VID_ARTISTS_OF_GENRE},
    {"VID_ARTISTS_OF_COMPOSER", melvane::VID_ARTISTS_OF_COMPOSER},
    {"VID_ALBUMS_OF_COMPOSER", melvane::VID_ALBUMS_OF_COMPOSER},
    {"VID_ALBUMS_OF_GENRE", melvane::VID_ALBUMS_OF_GENRE},
    {"VID_SONGS_OF_ARTIST_ALBUM", melvane::VID_SONGS_OF_ARTIST_ALBUM},
    {"VID_SONGS_OF_GENRE_ARTIST", melvane::VID_SONGS_OF_GENRE_ARTIST},
    {"VID_SONGS_OF_GENRE_ALBUM", melvane::VID_SONGS_OF_GENRE_ALBUM},
    {"VID_SONGS_OF_COMPOSER_ARTIST", melvane::VID_SONGS_OF_COMPOSER_ARTIST},
    {"VID_SONGS_OF_COMPOSER_ALBUM", melvane::VID_SONGS_OF_COMPOSER_ALBUM},
    {"VID_ALBUMS_OF_GENRE_ARTIST", melvane::VID_ALBUMS_OF_GENRE_ARTIST},
    {"VID_SONGS_OF_GENRE_ARTIST_ALBUM", melvane::VID_SONGS_OF_GENRE_ARTIST_ALBUM},
    {"VID_SONGS_OF_PLAYLIST", melvane::VID_SONGS_OF_PLAYLIST},
    {"VID_SONGS_INFO_OF_PLAYLIST", melvane::VID_SONGS_INFO_OF_PLAYLIST},
    {"FID_NULL", 0},
    {"FID_SONG_FILEPATH", melvane::FID_SONG_FILEPATH},
    {"FID_SONG_ALBUM", melvane::FID_SONG_ALBUM},
    {"FID_SONG_TITLE", melvane::FID_SONG_TITLE},
    {"FID_SONG_ARTIST", melvane::FID_SONG_ARTIST},
    {"FID_SONG_GENRE", melvane::FID_SONG_GENRE},
    {"FID_SONG_COMPOSER", melvane::FID_SONG_COMPOSER},
    {"FID_SONG_TYPE", melvane::FID_SONG_TYPE},
    {"FID_SONG_STATUS", melvane::FID_SONG_STATUS},
    {"FID_SONG_TRACK_INDEX", melvane::FID_SONG_TRACK_INDEX},
    {"FID_SONG_ALBUM_ART", melvane::FID_SONG_ALBUM_ART},
    {"FID_NOWPLAYING_INDEX", melvane::FID_NOWPLAYING_INDEX},
    {"FID_NOWPLAYING_FILEPATH", melvane::FID_NOWPLAYING_FILEPATH},
    {"FID_NOWPLAYING_SHUFFLE_INDEX", melvane::FID_NOWPLAYING_SHUFFLE_INDEX},
    {"FID_NOWPLAYING_TITLE", melvane::FID_NOWPLAYING_TITLE},
    {"FID_NOWPLAYING_ALBUM", melvane::FID_NOWPLAYING_ALBUM},
    {"FID_NOWPLAYING_ARTIST", melvane::FID_NOWPLAYING_ARTIST},
    {"FID_NOWPLAYING_ALBUM_ART", melvane::FID_NOWPLAYING_ALBUM_ART},
    {"FID_PLAYLIST_NAME", melvane::FID_PLAYLIST_NAME},
    {"FID_PLAYLIST_TYPE", melvane::FID_PLAYLIST_TYPE},
    {"FID_PLAYLIST_UID", melvane::FID_PLAYLIST_UID},
    {"FID_PLAYLIST_PL_FILEPATH", melvane::FID_PLAYLIST_PL_FILEPATH},
    {"FID_PLAYLISTSONGS_PLAYLIST_UID", melvane::FID_PLAYLISTSONGS_PLAYLIST_UID},
    {"FID_PLAYLISTSONGS_SONG_INDEX", melvane::FID_PLAYLISTSONGS_SONG_INDEX},
    {"FID_PLAYLISTSONGS_SONG_FILEPATH", melvane::FID_PLAYLISTSONGS_SONG_FILEPATH},
    {"FID_PLAYLISTSONGS_SONG_TITLE", melvane::FID_PLAYLISTSONGS_SONG_TITLE},
    {"SONG_STATUS_DRM_VALID", melvane::SONG_STATUS_DRM_VALID},
    {"SONG_STATUS_DRM_INVALID", melvane::SONG_STATUS_DRM_INVALID},
    {"FOLD_NONE", db::FOLD_NONE},
    {"FOLD_COLLAPSED", db::FOLD_COLLAPSED},
    {"FOLD_EXPANDED", db::FOLD_EXPANDED},
    {"TYPE_NONE", db::TYPE_NONE},
    {"TYPE_ALLSONGS", db::TYPE_ALLSONGS},
    {"TYPE_ARTIST", db::TYPE_ARTIST},
    {"TYPE_ALBUM", db::TYPE_ALBUM},
};

// MusicHelper gets statics only and no constructor, so scripts call it through the class.
// MusicBrowseStack and MusicConfig likewise get no constructor here, and scripts reach them only
// through their static Instance.
void DeclareHelpers(velora::swig::Module& m) {
  using melvane::MusicHelper;
  m.Class<MusicHelper>("MusicHelper", "Velora::Services::Melvane::MusicHelper")
      .Static<&MusicHelper::Random>("Random")
      .Static<&MusicHelper::FormatTime>("FormatTime")
      .Static<&MusicHelper::FileExists>("FileExists")
      .Static<&MusicHelper::IntDevide>("IntDevide")
      .Static<&MusicHelper::LogicAnd>("LogicAnd")
      .Static<&MusicHelper::RetailMsg>("RetailMsg")
      .Static<&MusicHelper::DeleteFile>("DeleteFile");
  // The GLES text class is declared before GetStringWidth, which is bound as a free module
  // function wrapped in OnLiveText rather than as a static of MusicHelper.
  Velora::bindings::DeclareGLESText(m);
  m.Function("MusicHelper_GetStringWidth", Velora::bindings::OnLiveText<Function<&MusicHelper::GetStringWidth>>);
  using Data = melvane::MusicBrowseStackData;
  // The browse-stack entry is constructible by scripts. Its three fields go through
  // FieldAttribute, so reads copy the field.
  auto data = m.Class<Data>("MusicBrowseStackData", "Velora::Services::Melvane::MusicBrowseStackData").Constructor<>();
  melvane::bindings::FieldAttribute<&Data::Value>(data, "Value");
  melvane::bindings::FieldAttribute<&Data::Link>(data, "Link");
  melvane::bindings::FieldAttribute<&Data::Title>(data, "Title");
  using Info = melvane::MusicPropertyInfo;
  // Track properties are constructible, and every attribute has only a getter.
  m.Class<Info>("MusicPropertyInfo", "Velora::Services::Melvane::MusicPropertyInfo")
      .Constructor<>()
      .Method<&Info::GetTitle>("GetTitle")
      .Method<&Info::GetLength>("GetLength")
      .Method<&Info::GetFilename>("GetFilename")
      .Method<&Info::GetArtist>("GetArtist")
      .Method<&Info::GetAlbum>("GetAlbum")
      .Method<&Info::GetGenre>("GetGenre")
      .Method<&Info::GetComposer>("GetComposer")
      .Method<&Info::GetLocation>("GetLocation")
      .Attribute<&Info::GetTitle>("Title")
      .Attribute<&Info::GetLength>("Length")
      .Attribute<&Info::GetFilename>("Filename")
      .Attribute<&Info::GetArtist>("Artist")
      .Attribute<&Info::GetAlbum>("Album")
      .Attribute<&Info::GetGenre>("Genre")
      .Attribute<&Info::GetComposer>("Composer")
      .Attribute<&Info::GetLocation>("Location");
  using Stack = melvane::MusicBrowseStack;
  // The "empty" attribute, in lower case, reads the same getter as the GetEmpty method.
  m.Class<Stack>("MusicBrowseStack", "Velora::Services::Melvane::MusicBrowseStack")
      .Static<&Stack::Instance>("Instance")
      .Method<&Stack::Push>("Push")
      .Method<&Stack::Peek>("Peek")
      .Method<&Stack::Pop>("Pop")
      .Method<&Stack::Clear>("Clear")
      .Method<&Stack::Serialize>("Serialize")
      .Method<&Stack::GetEmpty>("GetEmpty")
      .Attribute<&Stack::GetEmpty>("empty");
  using Config = melvane::MusicConfig;
  // Settings are read and written only through the single instance's GetSetting and SetSetting.
  m.Class<Config>("MusicConfig", "Velora::Services::Melvane::MusicConfig")
      .Static<&Config::Instance>("Instance")
      .Method<&Config::GetSetting>("GetSetting")
      .Method<&Config::SetSetting>("SetSetting");
}

// The player's read-only values refuse assignment with the text the music
// screens expect.
int Immutable(lua_State* L) {
  // lua_error raises the string on top of the stack and does not return. The return only satisfies
  // the lua_CFunction signature.
  lua_pushstring(L, "This variable is immutable");
  return lua_error(L);
}

// The playlist's number is taken from its identifier by the player.
void DeclarePlayer(velora::swig::Module& m) {
  using P = MusicPlayer;
  // The player is a single instance reached through Instance. Status, CurTrackDuration and
  // CurTrackPosition pair their getter with Immutable, so assigning to them raises "This variable
  // is immutable". Shuffle, Repeat and CurTrackIndex write through their setters. The events let
  // scripts attach handlers to the player's notifications.
  m.Class<P>("MusicPlayer", "Velora::Services::Melvane::MusicPlayer")
      .Static<&P::Instance>("Instance")
      .Method<&P::Launch>("Launch")
      .Method<&P::Hook>("Hook")
      .Method<&P::IsHooked>("IsHooked")
      .Method<&P::ReloadList>("ReloadList")
      .Method<&P::ReloadListPlay>("ReloadListPlay")
      // The database lives inside the player: its script object keeps the player's alive.
      .Method<&P::Database, velora::swig::Dependent>("Database")
      .Method<&P::GetSongTitle>("GetSongTitle")
      .Method<&P::GetSongArtist>("GetSongArtist")
      .Method<&P::GetSongAlbum>("GetSongAlbum")
      .Method<&P::GetSongAlbumArt>("GetSongAlbumArt")
      .Method<&P::GetSongFilePath>("GetSongFilePath")
      .Method<&P::GetCurInfo>("GetCurInfo")
      .Method<&P::ShowDRMInfo>("ShowDRMInfo")
      .Method<&P::Activated>("Activated")
      .Method<&P::EditPlaylist>("EditPlaylist")
      .Method<&P::DeletePlaylist>("DeletePlaylist")
      .Method<&P::RenamePlaylist>("RenamePlaylist")
      .Method<&P::CopytoPlaylist>("CopytoPlaylist")
      .Method<&P::AddPlaylist>("AddPlaylist")
      .Method<&P::AddtoPlaylist>("AddtoPlaylist")
      .Method<&P::OpenSonrixMusic>("OpenSonrixMusic")
      .Method<&P::OpenSonrixMusic_by_Artist>("OpenSonrixMusic_by_Artist")
      .Method<&P::StartPlay>("StartPlay")
      .Method<&P::PlayPause>("PlayPause")
      .Method<&P::Stop>("Stop")
      .Method<&P::Forward>("Forward")
      .Method<&P::Rewind>("Rewind")
      .Method<&P::SetTimePos>("SetTimePos")
      .Method<&P::GetStatus>("GetStatus")
      .Method<&P::GetShuffle>("GetShuffle")
      .Method<&P::SetShuffle>("SetShuffle")
      .Method<&P::GetRepeat>("GetRepeat")
      .Method<&P::SetRepeat>("SetRepeat")
      .Method<&P::GetCurTrackIndex>("GetCurTrackIndex")
      .Method<&P::SetCurTrackIndex>("SetCurTrackIndex")
      .Method<&P::GetCurTrackDuration>("GetCurTrackDuration")
      .Method<&P::GetCurTrackPosition>("GetCurTrackPosition")
      .Attribute("Status", velora::swig::Method<&P::GetStatus>, Immutable)
      .Attribute<&P::GetShuffle, &P::SetShuffle>("Shuffle")
      .Attribute<&P::GetRepeat, &P::SetRepeat>("Repeat")
      .Attribute<&P::GetCurTrackIndex, &P::SetCurTrackIndex>("CurTrackIndex")
      .Attribute("CurTrackDuration", velora::swig::Method<&P::GetCurTrackDuration>, Immutable)
      .Attribute("CurTrackPosition", velora::swig::Method<&P::GetCurTrackPosition>, Immutable)
      .Event<&P::onPositionChange>("onPositionChange")
      .Event<&P::onDurationChange>("onDurationChange")
      .Event<&P::onPlayStatusChange>("onPlayStatusChange")
      .Event<&P::onPlayingIndexChange>("onPlayingIndexChange")
      .Event<&P::onSettingChange>("onSettingChange")
      .Event<&P::onListChange>("onListChange")
      .Event<&P::onMediaSearching>("onMediaSearching")
      .Event<&P::onMessageStr>("onMessageStr")
      .Event<&P::onPlaySpecificMediaPath>("onPlaySpecificMediaPath");
}

// A function-local static is initialized exactly once, even with concurrent first calls, so every
// caller and every Lua state gets the same module. The lambda declares in order: out-param class,
// library classes, helpers, player, constants.
velora::swig::Module& MelvaneModule() {
  static velora::swig::Module module = [] {
    // The name matches the loader luaopen_melvane_svc, which is the symbol Lua's require looks for
    // for "melvane_svc".
    velora::swig::Module m("melvane_svc");
    DeclareOutParamBool(m);
    melvane::bindings::DeclareLibraryClasses(m);
    DeclareHelpers(m);
    DeclarePlayer(m);
    // Constants are added after all the classes, one integer per table entry.
    for (const auto& [name, value] : kConstants) m.Integer(name, value);
    return m;
  }();
  return module;
}

}  // namespace

// Opens the shared module into L and hands back Open's result as the C function's result count.
int luaopen_melvane_svc(lua_State* L) { return MelvaneModule().Open(L); }
