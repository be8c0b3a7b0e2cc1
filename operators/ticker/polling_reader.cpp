/*
 * Drives a reader's fetch from a timer whose period is held in 16.16 fixed point, and lets the
 * "Timer" setting override that period once the reader is initialised. The constructor builds the
 * timer and the setting but connects nothing. Initialised hooks the setting at most once.
 * StartPolling and StopPolling connect and disconnect OnTick, which calls the subclass's Fetch.
 */
#include "operators/ticker/polling_reader.h"

#include <algorithm>

#include "operators/names.h"

namespace Zeq::Services::RSSReader {
namespace {

// The timer holds its period as a 16.16 number.
constexpr uint32_t kLongestPeriod = 32767;

}  // namespace

// Shifting by 16 turns whole seconds into 16.16; for example 2 becomes 131072. This value is not
// clamped, unlike SetTickPeriod.
PollingReader::PollingReader(int32_t initialSeconds)
    : m_settingsKey(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, Velora::Operators::Names::kTickerSettingsKey)),
      m_timer(std::make_unique<zentrix::timer>(initialSeconds << 16)),
      m_timerValue(m_settingsKey, u"Timer") {}

PollingReader::~PollingReader() {
  // The setting's handler is disconnected only when Initialised connected it, so Connect and
  // Disconnect stay paired.
  if (m_timerHooked) m_timerValue.OnValueChanged.Disconnect(this, &PollingReader::ApplyTimerValue);
  m_timer->Stop();
  m_timer->Disconnect(this, &PollingReader::OnTick);
}

void PollingReader::Initialised(RSSInfo* info) {
  m_info = info;
  // A second call, or a missing "Timer" value, only records info; the setting is hooked at most
  // once.
  if (m_timerHooked || !m_timerValue.GetExists()) return;
  m_timerHooked = m_timerValue.OnValueChanged.Connect(this, &PollingReader::ApplyTimerValue);
  // Applies the stored value at once, so the period does not wait for the setting's first change.
  ApplyTimerValue();
}

void PollingReader::StartPolling(bool fetchNow) {
  m_timer->Connect(this, &PollingReader::OnTick);
  m_timer->Start();
  if (fetchNow) Fetch();
}

void PollingReader::StopPolling() {
  m_timer->Stop();
  m_timer->Disconnect(this, &PollingReader::OnTick);
}

void PollingReader::SetTickPeriod(int32_t seconds) {
  // A negative count cast to uint32_t is huge and clamps to 32767. 32767 << 16 is 0x7FFF0000,
  // which still fits a positive int32.
  m_timer->SetInterval(static_cast<int32_t>(std::min(static_cast<uint32_t>(seconds), kLongestPeriod)) << 16);
}

void PollingReader::OnTick(zentrix::timer*, LuaFunction) { Fetch(); }

// A period of 0 would make the timer spin: such a value is ignored.
void PollingReader::ApplyTimerValue() {
  const unsigned int seconds = m_timerValue.GetValue();
  // A stored 70000 is clamped to 32767 here, and SetTickPeriod clamps again.
  if (seconds != 0) SetTickPeriod(static_cast<int32_t>(std::min(seconds, kLongestPeriod)));
}

}  // namespace Zeq::Services::RSSReader
