/*
 * Reads the ticker item that an outside program writes as values under the ticker settings key.
 * Init starts the program hidden and reads the item once. Start follows changes to "Id" and writes
 * 1 to "Enable"; Stop writes 0 and stops following. Each Refresh rebuilds all four text fields of
 * the shared RSSInfo. Launch starts the program again with the current id as its command line.
 */
#include "operators/ticker/rss_reader_registry.h"

#include <filesystem>
#include <string>

#include "operators/names.h"
#include "operators/ticker/ticker_program.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/registry/registry.h"

namespace Zeq::Services::RSSReader {
namespace {

// The longest picture path the settings may name.
constexpr size_t kImagePathUnits = 255;

// The picture path of the settings when it names a file of the device.
std::u16string ExistingImage() {
  std::u16string path;
  // An unreadable, empty or longer-than-255-unit path gives an empty string.
  if (ce::RegistryReadString(HKEY_CURRENT_USER, Velora::Operators::Names::kTickerSettingsKey, u"Image", &path) !=
          S_OK ||
      path.empty() || path.size() > kImagePathUnits) {
    return {};
  }
  // MapPath turns the device path into a host path. An absent result, or any filesystem error
  // reported through the error_code overload, counts as no file.
  const auto host = ce::MapPath(path);
  std::error_code error;
  return host && std::filesystem::is_regular_file(*host, error) ? path : std::u16string();
}

}  // namespace

RSSReader_Registry::RSSReader_Registry()
    : m_settingsKey(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, Velora::Operators::Names::kTickerSettingsKey)) {}

RSSReader_Registry::~RSSReader_Registry() { m_id.OnValueChanged.Disconnect(this, &RSSReader_Registry::Refresh); }

bool RSSReader_Registry::Init(RSSInfo* info) {
  StartTickerProgram(Velora::Operators::Names::kTickerWatchProgramKey, u"hidden");
  m_info = info;
  Refresh();
  return true;
}

void RSSReader_Registry::Start() {
  // Start and Stop do nothing before Init has set m_info.
  if (m_info == nullptr) return;
  m_id.OnValueChanged.Connect(this, &RSSReader_Registry::Refresh);
  m_enable.SetValue(1);
}

void RSSReader_Registry::Stop() {
  if (m_info == nullptr) return;
  m_enable.SetValue(0);
  m_id.OnValueChanged.Disconnect(this, &RSSReader_Registry::Refresh);
}

void RSSReader_Registry::Launch() {
  if (m_info == nullptr) return;
  // The id is shown as signed, so a stored 4294967295 becomes "-1". Its ASCII digits are widened
  // unit by unit into UTF-16.
  const std::string id = std::to_string(static_cast<int32_t>(m_id.GetValue()));
  StartTickerProgram(Velora::Operators::Names::kTickerWatchProgramKey, std::u16string(id.begin(), id.end()));
}

void RSSReader_Registry::Refresh() {
  // Every field is cleared first, so a value that has gone empty does not leave the previous
  // item's text behind.
  m_info->strTitle = u"";
  m_info->strDescription = u"";
  m_info->strOtherInfo = u"";
  m_info->strImagePath = u"";
  const Velora::string channel = m_channel.GetValue();
  if (channel.length() != 0) m_info->strTitle = channel;
  const Velora::string title = m_title.GetValue();
  const Velora::string description = m_description.GetValue();
  // Title and description are joined with no separator; for example "Rain" and " later" give "Rain
  // later". The item's title field holds the channel instead.
  if (title.length() != 0 || description.length() != 0) m_info->strDescription = title + description;
  const Velora::string dateTime = m_dateTime.GetValue();
  if (dateTime.length() != 0) m_info->strOtherInfo = dateTime;
  m_info->strImagePath = ExistingImage().c_str();
  OutputDebugStringW(u"[RSSReader] - get data\r\n");
  NKDbgPrintfW(u"\t\tTitle\t\t: (%s)\r\n", m_info->strTitle.c_str());
  NKDbgPrintfW(u"\t\tSum\t\t\t: (%s)\r\n", m_info->strDescription.c_str());
  NKDbgPrintfW(u"\t\tOtherInfo   : (%s)\r\n", m_info->strOtherInfo.c_str());
  NKDbgPrintfW(u"\t\tImage\t\t: (%s)\r\n", m_info->strImagePath.c_str());
  // No event fires for an item with nothing to scroll, although its fields have already been
  // cleared.
  if (m_info->strDescription.length() != 0) OnChanged.Fire();
}

}  // namespace Zeq::Services::RSSReader
