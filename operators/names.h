// The operator editions' registry keys, library files and program folders,
// in one table: the services and the companion loader take their names from
// here, so that no other file spells them.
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

}  // namespace Velora::Operators::Names
