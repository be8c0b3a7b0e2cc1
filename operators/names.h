// The names the operator editions share with their outside programs: window
// classes, registry keys and values, shared-memory blocks, library files and
// program paths. The one table of them: the services, the companion loader
// and the fakes take their names from here, so that no other file spells them.
#pragma once

namespace Velora::Operators::Names {

// Stock quotes: the stored lists and the quote library in "\Windows\".
inline constexpr char16_t kStockDataKey[] = u"Software\\Zeq\\Velora\\StockData";
inline constexpr char16_t kStockLibrary[] = u"velora-stocks.so";

// News tickers: the settings the home screen and the outside ticker program
// share (HKCU), the two ticker programs' own keys with their "launch" value
// (HKLM), and the two ticker libraries in "\Windows\".
inline constexpr char16_t kTickerSettingsKey[] = u"Software\\Zeq\\TickerMessage";
inline constexpr char16_t kTickerFeedProgramKey[] = u"Software\\Velora\\Device\\Programs\\TickerFeed";
inline constexpr char16_t kTickerWatchProgramKey[] = u"Software\\Velora\\Device\\Programs\\TickerWatch";
// The outside ticker programs' files, as the "launch" values name them.
inline constexpr char16_t kTickerFeedProgram[] = u"\\Windows\\TickerFeed.exe";
inline constexpr char16_t kTickerWatchProgram[] = u"\\Windows\\TickerWatch.exe";
inline constexpr char16_t kTickerLibraryA[] = u"velora-ticker-a.so";
inline constexpr char16_t kTickerLibraryB[] = u"velora-ticker-b.so";

// The web-widget service: its control window and its widget-list window.
inline constexpr char16_t kWidgetControlWindow[] = u"WidgetService";
inline constexpr char16_t kWidgetListWindow[] = u"WidgetServiceList";
// Filled by the service while it handles the list and icon messages.
inline constexpr char16_t kWidgetListBlock[] = u"WIDGETDATA";
inline constexpr char16_t kWidgetIconBlock[] = u"ICONDATA";
// HKLM: the values the home screen shares with the widget service.
inline constexpr char16_t kWidgetSettingsKey[] = u"Software\\Zeq\\Velora\\Widgets";
inline constexpr char16_t kWidgetNotify[] = u"NotifyWidgets";
inline constexpr char16_t kWidgetChanged[] = u"Changed";
inline constexpr char16_t kWidgetShutdown[] = u"Shutdown";
inline constexpr char16_t kWidgetAlertCount[] = u"AlartCount";
inline constexpr char16_t kWidgetChangedIndex[] = u"ChangedIndex";
inline constexpr char16_t kWidgetPageUrl[] = u"PageUrl";
inline constexpr char16_t kWidgetInfoUrl[] = u"InfoUrl";
inline constexpr char16_t kWidgetPortalUrl[] = u"PortalUrl";
// The device folder ("fakes/widgets" under the root) the fake service serves.
inline constexpr char kWidgetFakeFolder[] = "fakes/widgets";

// The favourite-contacts program and the keys it keeps (all HKLM).
inline constexpr char16_t kFavouritesKey[] = u"\\Software\\Zeq\\Favourites\\Velora";
inline constexpr char16_t kFavouritesCustomizedKey[] = u"\\Software\\Zeq\\Favourites\\CustomizedKey";
inline constexpr char16_t kFavouritesAppKey[] = u"\\Software\\Zeq\\Favourites\\App";
inline constexpr char16_t kFavouritesTodayItemKey[] = u"\\Software\\Velora\\TodayItem";
inline constexpr char16_t kFavouritesProgram[] = u"\\Windows\\velora-favourites.exe";
// Host file of the fake favourites program, started in place of kFavouritesProgram.
inline constexpr char kFavouritesCompanion[] = "velora-favourites";

}  // namespace Velora::Operators::Names
