/*
 * Registers the music database's types with a script module: the song record, the tree node, the
 * where-conditions, the playlist record, the database itself, and a set of list classes for each
 * of the three item types. Record fields go through FieldOf, which copies a member out on read and
 * moves a new value in on write. The database's list getters are bound through the Lists adapters,
 * which return each list as a Result<T> intrusive pointer. DeclareLists adds, per item type, a
 * collection, a query-result class derived from it, and a generator. DeclareLibraryClasses runs
 * these steps in a fixed order.
 */
#include "services/media/swig/melvane_library_classes.h"

#include <string>

#include "services/media/music_database/music_database.h"
#include "services/media/swig/field_attribute.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"

namespace Velora::Services::Melvane::bindings {
namespace {

using velora::swig::Function;
namespace db = Velora::database;

// Each text field is exposed twice, as Get/Set methods and as an attribute, all backed by the same
// FieldOf pair. A script read therefore gets a copy of the field, not a reference into the record.
void DeclareMusicInfo(velora::swig::Module& m) {
  auto info = m.Class<db::MusicInfo>("MusicInfo", "Velora::database::MusicInfo").Constructor<>();
// "Get" #Name pastes the stringized name onto the literal, so VELORA_MUSIC_INFO_TEXT(Title, Title)
// gives the methods "GetTitle" and "SetTitle" and the attribute "Title". The expansion ends in its
// own semicolon, so its uses need none, and it is undefined right after its last use.
#define VELORA_MUSIC_INFO_TEXT(Name, Field)                                 \
  info.Method("Get" #Name, Function<&FieldOf<&db::MusicInfo::Field>::Get>)  \
      .Method("Set" #Name, Function<&FieldOf<&db::MusicInfo::Field>::Set>); \
  FieldAttribute<&db::MusicInfo::Field>(info, #Name);
  VELORA_MUSIC_INFO_TEXT(ArtPath, ArtPath)
  VELORA_MUSIC_INFO_TEXT(Title, Title)
  VELORA_MUSIC_INFO_TEXT(Artist, Artist)
  VELORA_MUSIC_INFO_TEXT(Album, Album)
  VELORA_MUSIC_INFO_TEXT(Genre, Genre)
  VELORA_MUSIC_INFO_TEXT(Composer, Composer)
  VELORA_MUSIC_INFO_TEXT(FilePath, FilePath)
  VELORA_MUSIC_INFO_TEXT(State, State)
#undef VELORA_MUSIC_INFO_TEXT
  FieldAttribute<&db::MusicInfo::IsRealized>(info, "IsRealized");
}

// Not owned: the tree keeps its nodes; nil once the parent is gone.
db::MusicTreeInfo* ParentOf(db::MusicTreeInfo& node) { return node.GetParent().get(); }

// Parent is read-only: its setter is SWIG_Lua_set_immutable, so a script assignment raises a Lua
// error. Fold, Type, Level and Title are writable through the node's own setters.
void DeclareTreeAndPlaylist(velora::swig::Module& m) {
  using Tree = db::MusicTreeInfo;
  m.Class<Tree>("MusicTreeInfo", "Velora::database::MusicTreeInfo")
      .Constructor<>()
      .Method<&Tree::GetFold>("GetFold")
      .Method<&Tree::SetFold>("SetFold")
      .Method<&Tree::GetType>("GetType")
      .Method<&Tree::SetType>("SetType")
      .Method<&Tree::GetLevel>("GetLevel")
      .Method<&Tree::SetLevel>("SetLevel")
      .Method<&Tree::GetTitle>("GetTitle")
      .Method<&Tree::SetTitle>("SetTitle")
      .Method("GetParent", Function<&ParentOf>)
      .Attribute<&Tree::GetFold, &Tree::SetFold>("Fold")
      .Attribute<&Tree::GetType, &Tree::SetType>("Type")
      .Attribute<&Tree::GetLevel, &Tree::SetLevel>("Level")
      .Attribute<&Tree::GetTitle, &Tree::SetTitle>("Title")
      .Attribute("Parent", Function<&ParentOf>, SWIG_Lua_set_immutable);
  // Scripts build conditions on one of these and hand it to MusicDatabase.GetList.
  m.Class<db::MusicWhereConditions>("MusicWhereConditions", "Velora::database::MusicWhereConditions")
      .Constructor<>()
      .Method<&db::MusicWhereConditions::AddCondition>("AddCondition")
      .Method<&db::MusicWhereConditions::AddIntCondition>("AddIntCondition");
  // Unlike MusicInfo, the playlist record gets only attributes and no Get/Set methods.
  auto playlist = m.Class<db::PlaylistInfo>("PlaylistInfo", "Velora::database::PlaylistInfo").Constructor<>();
  FieldAttribute<&db::PlaylistInfo::Name>(playlist, "Name");
  FieldAttribute<&db::PlaylistInfo::PLPath>(playlist, "PLPath");
  FieldAttribute<&db::PlaylistInfo::UID>(playlist, "UID");
  FieldAttribute<&db::PlaylistInfo::IsWmp>(playlist, "IsWmp");
}

// The database's lists as the query results the scripts know.
template <class T>
using Result = boost::intrusive_ptr<db::IQueryResult<T>>;

// Static adapters, so that each database getter can be bound through Function<> with the database
// as the first argument, returning the list as Result<T>.
struct Lists {
  // The view number and the script-built conditions are passed on unchanged.
  static Result<db::MusicInfo> GetList(db::MusicDatabase& d, int32_t view, db::MusicWhereConditions& conditions) {
    return d.GetList(view, conditions);
  }
  static Result<db::MusicInfo> Music(db::MusicDatabase& d) { return d.GetCurMusicList(); }
  static Result<db::MusicInfo> Groups(db::MusicDatabase& d) { return d.GetCurGroupList(); }
  static Result<db::MusicInfo> AlbumArt(db::MusicDatabase& d) { return d.GetCurAlbumArtList(); }
  static Result<db::MusicTreeInfo> Tree(db::MusicDatabase& d) { return d.GetCurTreeGroupList(); }
  static Result<db::PlaylistInfo> Playlists(db::MusicDatabase& d) { return d.GetAllPlaylists(); }
};

// Each list is reachable both as a Get method and as an attribute, and every read calls the
// database again. The five list attributes refuse assignment through SWIG_Lua_set_immutable. Count
// and NowPlayingCount are given only a getter.
void DeclareDatabase(velora::swig::Module& m) {
  using D = db::MusicDatabase;
  m.Class<D>("MusicDatabase", "Velora::database::MusicDatabase")
      .Constructor<>()
      .Method<&D::Select>("Select")
      .Method<&D::SelectGroup>("SelectGroup")
      .Method<&D::SelectTreeGroup>("SelectTreeGroup")
      .Method<&D::SelectPlayingList>("SelectPlayingList")
      .Method<&D::SetPlayingList>("SetPlayingList")
      .Method<&D::GetAlbumArtIndex>("GetAlbumArtIndex")
      .Method("GetList", Function<&Lists::GetList>)
      .Method<&D::ShuffleNowPlayingList>("ShuffleNowPlayingList")
      .Method<&D::GetIndexForShuffle>("GetIndexForShuffle")
      .Method<&D::CheckGroupMusics>("CheckGroupMusics")
      .Method<&D::GetPlaylistInfo>("GetPlaylistInfo")
      .Method<&D::GetListCount>("GetListCount")
      .Method<&D::GetNowPlayingCount>("GetNowPlayingCount")
      .Method("GetCurMusicList", Function<&Lists::Music>)
      .Method("GetCurGroupList", Function<&Lists::Groups>)
      .Method("GetCurAlbumArtList", Function<&Lists::AlbumArt>)
      .Method("GetCurTreeGroupList", Function<&Lists::Tree>)
      .Method("GetAllPlaylists", Function<&Lists::Playlists>)
      .Attribute<&D::GetListCount>("Count")
      .Attribute<&D::GetNowPlayingCount>("NowPlayingCount")
      .Attribute("CurMusicList", Function<&Lists::Music>, SWIG_Lua_set_immutable)
      .Attribute("CurGroupList", Function<&Lists::Groups>, SWIG_Lua_set_immutable)
      .Attribute("CurTreeGroupList", Function<&Lists::Tree>, SWIG_Lua_set_immutable)
      .Attribute("CurAlbumArtList", Function<&Lists::AlbumArt>, SWIG_Lua_set_immutable)
      .Attribute("AllPlaylists", Function<&Lists::Playlists>, SWIG_Lua_set_immutable);
}

// Returns the result's QueryOutDated event by reference through a free function, so that scripts
// can reach it as GetQueryOutDated as well as through the Event binding.
template <class T>
struct OutDated {
  static auto& Event(db::IQueryResult<T>& result) { return result.QueryOutDated; }
};

// The item name becomes part of each script name. The collection is declared first, and the result
// class then names it as its base.
template <class T>
void DeclareLists(velora::swig::Module& m, const std::string& item, const std::string& nativeItem) {
  Velora::bindings::DeclareCollection<T>(m, item, nativeItem);
  using R = db::IQueryResult<T>;
  // For item "MusicInfo" the names are "IQueryResultMusicInfo" and
  // "Velora::database::IQueryResult<Velora::database::MusicInfo >". Both are built as temporaries
  // and passed through m.Keep rather than directly.
  m.Class<R>(m.Keep("IQueryResult" + item), m.Keep("Velora::database::IQueryResult<" + nativeItem + " >"))
      .template Base<ICollection<T>>()
      .Method("GetQueryOutDated", Function<&OutDated<T>::Event>)
      .template Event<&R::QueryOutDated>("QueryOutDated");
  // The generator binding receives the same item and native names as the collection.
  Velora::bindings::GeneratorBinding<T>::Declare(m, item, nativeItem);
}

}  // namespace

// The entry point called while the module is built. The three item classes are declared before the
// database, and each item's list classes come last.
void DeclareLibraryClasses(velora::swig::Module& m) {
  DeclareMusicInfo(m);
  DeclareTreeAndPlaylist(m);
  DeclareDatabase(m);
  DeclareLists<db::MusicInfo>(m, "MusicInfo", "Velora::database::MusicInfo");
  DeclareLists<db::PlaylistInfo>(m, "PlaylistInfo", "Velora::database::PlaylistInfo");
  DeclareLists<db::MusicTreeInfo>(m, "MusicTreeInfo", "Velora::database::MusicTreeInfo");
}

}  // namespace Velora::Services::Melvane::bindings
