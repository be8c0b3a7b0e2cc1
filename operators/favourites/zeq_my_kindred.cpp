/*
 * Backs the favourites carousel. On the UI thread it reads settings and the slots from the
 * registry, answers script getters by carousel position, and starts the contact program for an
 * action. Six registry watches call PostToUi on the notification thread, which posts the matching
 * MainThread handler to the dispatcher under the object's owner id. Each handler fires its script
 * event, some after rereading the registry. The destructor stops the watches and cancels the
 * owner's posted work.
 */
#include "operators/favourites/zeq_my_kindred.h"

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "operators/favourites/debug_line.h"
#include "operators/favourites/favourites_registry.h"
#include "operators/names.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Operator::RVN::MyKindred {
namespace {

namespace names = Velora::Operators::Names;

constexpr char16_t kTimeFormatsKey[] = u"nls\\overrides";
// Position values and missed-call sums are read up to this many units.
constexpr size_t kNumberUnits = 10;
// Returned by GetWheelFilterCount when the customized key or its WheelMsgFilter value is missing.
constexpr int32_t kDefaultWheelFilter = 10;

// Slot 3 becomes the favourites key followed by \3.
std::u16string SlotKey(int slot) { return ce::Format(u"%s\\%d", names::kFavouritesKey, slot); }

std::u16string ContactDataKey(int id) { return ce::Format(u"%s\\Contact_%d\\Data", names::kFavouritesAppKey, id); }

// A missing or non-DWORD value leaves the field as it was.
void ReadNumberInto(const ReadKey& key, const char16_t* name, int32_t& field) {
  if (const auto value = key.Number(name)) field = static_cast<int32_t>(*value);
}

}  // namespace

int SlotOfPosition(int position) {
  // Positions map to slots in reverse: 0 gives 0, 1 gives 4, and 4 gives 1. The 64-bit difference
  // cannot overflow. Positions 6 to 9 leave a negative remainder and give -1, while 10 wraps to 0.
  const int slot = static_cast<int>((5 - static_cast<int64_t>(position)) % 5);
  return slot >= 0 && slot <= 4 ? slot : -1;
}

std::u16string ActionCommandLine(int slot, unsigned int mop) {
  static constexpr const char16_t* kTexts[] = {
      u"open", u"", u"Call", u"SMS", u"MMS", u"Email", u"ActLog", u"Edit", u"Replace", u"Favourite", u"Settings"};
  // A mop past the end of the table yields an empty text; slot 2 with mop 2 gives "-open 2
  // -mop:Call".
  const char16_t* text = mop < std::size(kTexts) ? kTexts[mop] : u"";
  return ce::Format(u"-open %d -mop:%s", slot, text);
}

template <void (ZeqMyKindred::*Member)(int)>
void ZeqMyKindred::PostToUi(void* context, DWORD) {
  auto* self = static_cast<ZeqMyKindred*>(context);
  // Queues the handler, called with 1, through the dispatcher under m_ownerId, so the destructor's
  // Cancel can drop it before it runs.
  Dispatcher::Post(self->m_ownerId, [self] { (self->*Member)(1); });
}

ZeqMyKindred::ZeqMyKindred(RegistryNotify::Registrar registrar)
    : m_ownerId(Dispatcher::Instance().NewOwnerId()),
      m_watches{RegistryNotify(registrar),
                RegistryNotify(registrar),
                RegistryNotify(registrar),
                RegistryNotify(registrar),
                RegistryNotify(registrar),
                RegistryNotify(registrar)} {
  VELORA_ASSERT(OnUiThread());
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::ZeqMyKindred()");
  ReadSettings();
  const struct {
    const char16_t* key;
    const char16_t* value;
    RegistryNotify::Callback callback;
  } watches[] = {
      {names::kFavouritesKey, u"LastUpdate", &PostToUi<&ZeqMyKindred::MainThreadZorb4Update>},
      {names::kFavouritesCustomizedKey, u"SendKey", &PostToUi<&ZeqMyKindred::MainThreadSendKeyUpdate>},
      {names::kFavouritesCustomizedKey, u"Enabled", &PostToUi<&ZeqMyKindred::MainThreadGizmoStatus>},
      {kTimeFormatsKey, u"STFmt", &PostToUi<&ZeqMyKindred::MainThreadTimeDateFmt>},
      {kTimeFormatsKey, u"SSDte", &PostToUi<&ZeqMyKindred::MainThreadTimeDateFmt>},
      {names::kFavouritesKey, u"MinimizeEnabled", &PostToUi<&ZeqMyKindred::MainThreadMinimizeMode>},
  };
  // Entry i of the table configures m_watches[i], so the table needs an entry for every watch; the
  // STFmt and SSDte watches both lead to the same handler. A watch whose Start fails stays
  // unregistered and never posts.
  for (size_t i = 0; i < m_watches.size(); ++i) {
    m_watches[i].Init(HKEY_LOCAL_MACHINE, watches[i].key, watches[i].value, watches[i].callback, this);
    m_watches[i].Start();
  }
  // Loads the slots now; later reloads come only from the LastUpdate watch.
  UpdateZorb4DB();
}

ZeqMyKindred::~ZeqMyKindred() {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::~ZeqMyKindred()");
  // Each Stop waits for a callback that is already running before it closes its watch, and only
  // then is the owner's queued work cancelled.
  for (size_t i = m_watches.size(); i > 0; --i) m_watches[i - 1].Stop();
  // What the watches posted before they stopped must not reach this object.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
}

void ZeqMyKindred::ReadSettings() {
  // Values missing from the registry keep the members' initial values; ContactCardLaunch falls
  // back to the favourites program only when the settings key itself exists.
  const ReadKey settings(names::kFavouritesKey);
  if (settings.IsOpen()) {
    m_program = settings.Text(u"ContactCardLaunch").value_or(names::kFavouritesProgram);
    ReadNumberInto(settings, u"MicroIconDuration", m_microIconDuration);
    ReadNumberInto(settings, u"CarouselThreshold", m_carouselThreshold);
    if (const auto minimize = settings.Number(u"MinimizeEnabled")) m_minimizeEnabled = *minimize != 0;
    ReadNumberInto(settings, u"MinimizeTimerCount", m_minimizeTimerCount);
  }
  // The today item's key is read even when the settings key is absent; a closed key yields no
  // number.
  const ReadKey today(names::kFavouritesTodayItemKey);
  if (const auto enabled = today.Number(u"Enabled")) m_homeScreenEnabled = *enabled != 0;
}

void ZeqMyKindred::UpdateZorb4DB() {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::UpdateZorb4DB()");
  for (int i = 0; i < static_cast<int>(m_slots.size()); ++i) {
    const ReadKey key(SlotKey(i));
    // A missing slot key leaves that slot's earlier data in place.
    if (!key.IsOpen()) continue;
    Slot& slot = m_slots[static_cast<size_t>(i)];
    // Inverts SlotOfPosition: slot 1 is logged as position 4.
    DebugPrintf(u"ZeqMyKindred People === %d ===", (5 - i) % 5);
    // Name and image keep their old values when absent, but a missing phone is emptied.
    if (const auto name = key.Text(u"Name")) slot.name = *name;
    if (const auto image = key.Text(u"Image")) slot.image = *image;
    slot.phone = key.Text(u"Phone").value_or(u"");
    DebugPrintf(u"ZeqMyKindred %s, %s, %s", slot.name.c_str(), MaskedPhone(slot.phone).c_str(), slot.image.c_str());
    ReadNumberInto(key, u"MissedCallCount", slot.missedCalls);
    ReadNumberInto(key, u"MessageCount", slot.messages);
    ReadNumberInto(key, u"BirthdayDaysCount", slot.birthdayDays);
    ReadNumberInto(key, u"AnniversaryDaysCount", slot.anniversaryDays);
    ReadNumberInto(key, u"Notifications", slot.notifications);
    DebugPrintf(u"ZeqMyKindred %d, %d, %d, %d, %d",
                slot.missedCalls,
                slot.messages,
                slot.birthdayDays,
                slot.anniversaryDays,
                slot.notifications);
  }
}

// Logs and returns null for a position with no slot, which each getter turns into an empty string
// or 0.
const ZeqMyKindred::Slot* ZeqMyKindred::SlotAt(int position, const char16_t* getter) {
  const int slot = SlotOfPosition(position);
  if (slot < 0) {
    DebugPrintf(u"ZeqMyKindred ZeqMyKindred::%s() position %d shows no slot", getter, position);
    return nullptr;
  }
  return &m_slots[static_cast<size_t>(slot)];
}

Velora::string ZeqMyKindred::GetContactName(int position) {
  const Slot* slot = SlotAt(position, u"GetContactName");
  if (slot == nullptr) return Velora::string();
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::GetContactName() %d %s", SlotOfPosition(position), slot->name.c_str());
  return Velora::string(slot->name.c_str());
}

Velora::string ZeqMyKindred::GetContactPhone(int position) {
  const Slot* slot = SlotAt(position, u"GetContactPhone");
  if (slot == nullptr) return Velora::string();
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::GetContactPhone() %d %s",
              SlotOfPosition(position),
              MaskedPhone(slot->phone).c_str());
  return Velora::string(slot->phone.c_str());
}

Velora::string ZeqMyKindred::GetContactImagePath(int position) {
  const Slot* slot = SlotAt(position, u"GetContactImagePath");
  if (slot == nullptr) return Velora::string();
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::GetContactImagePath() %d %s", SlotOfPosition(position), slot->image.c_str());
  return Velora::string(slot->image.c_str());
}

// The member pointer picks the counter; a position without a slot yields 0, the same as a count of
// zero.
int32_t ZeqMyKindred::Counter(int position, int32_t Slot::*field, const char16_t* getter, const char16_t* line) {
  const Slot* slot = SlotAt(position, getter);
  if (slot == nullptr) return 0;
  DebugPrintf(line, SlotOfPosition(position), slot->*field);
  return slot->*field;
}

int32_t ZeqMyKindred::GetMissedCallCount(int position) {
  return Counter(
      position, &Slot::missedCalls, u"GetMissedCallCount", u"ZeqMyKindred ZeqMyKindred::GetMissedCallCount() %d %d");
}

int32_t ZeqMyKindred::GetUnReadMessagesCount(int position) {
  return Counter(position, &Slot::messages, u"GetUnReadMessagesCount", u"ZeqMyKindred::GetUnReadMessagesCount() %d %d");
}

int32_t ZeqMyKindred::GetBirthdayDaysCount(int position) {
  return Counter(position,
                 &Slot::birthdayDays,
                 u"GetBirthdayDaysCount",
                 u"ZeqMyKindred ZeqMyKindred::GetBirthdayDaysCount() %d %d");
}

int32_t ZeqMyKindred::GetAnniversaryDayCount(int position) {
  return Counter(position,
                 &Slot::anniversaryDays,
                 u"GetAnniversaryDayCount",
                 u"ZeqMyKindred ZeqMyKindred::GetAnniversaryDayCount() %d %d");
}

int32_t ZeqMyKindred::GetNotifications(int position) {
  return Counter(
      position, &Slot::notifications, u"GetNotifications", u"ZeqMyKindred ZeqMyKindred::GetNotifications() %d %d");
}

void ZeqMyKindred::SetZorb4GizmoActive(bool active) {
  // A missing value counts as 0, and the value is written only when it differs, so setting false
  // on a missing value writes nothing and an unchanged value is never rewritten.
  const DWORD wanted = active ? 1 : 0;
  const DWORD stored = ReadKey(names::kFavouritesCustomizedKey).Number(u"Enabled").value_or(0);
  if (stored != wanted) WriteNumber(names::kFavouritesCustomizedKey, u"Enabled", wanted);
}

int32_t ZeqMyKindred::GetWheelFilterCount() {
  const ReadKey key(names::kFavouritesCustomizedKey);
  if (!key.IsOpen()) return kDefaultWheelFilter;
  const auto filter = key.Number(u"WheelMsgFilter");
  if (!filter) {
    DebugPrintf(u"ZeqMyKindred ZeqMyKindred::GetWheelFilterCount() read key REG_ZORB4_WHEEL_FILTER fail");
    return kDefaultWheelFilter;
  }
  return static_cast<int32_t>(*filter);
}

bool ZeqMyKindred::GetZorb4AppContactIDByPosition(int position, int& id) {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::GetZorb4AppContactIDByPosition()");
  const ReadKey app(names::kFavouritesAppKey);
  if (!app.IsOpen()) return false;
  const std::u16string name = ce::Format(u"Pos_%d", position);
  // A missing Pos_ value parses as id 0, yet the call still succeeds; only a missing app key
  // returns false.
  id = DecimalPrefix(app.Text(name.c_str()).value_or(u""), kNumberUnits);
  return true;
}

void ZeqMyKindred::ResetMissedCalls(int position) {
  int id = 0;
  if (!GetZorb4AppContactIDByPosition(position, id)) return;
  const std::u16string key = ContactDataKey(id);
  // The sum is cut to kNumberUnits units before it is parsed and copied into MissedCallsPrev.
  const std::u16string sum = ReadKey(key).Text(u"MissedCallsSum").value_or(u"").substr(0, kNumberUnits);
  // Sums that are zero, negative or unparsable are left alone; a sum of "3" is saved as
  // MissedCallsPrev and then set to "0".
  if (DecimalPrefix(sum, kNumberUnits) <= 0) return;
  WriteText(key, u"MissedCallsPrev", sum);
  WriteText(key, u"MissedCallsSum", u"0");
}

void ZeqMyKindred::NotifyZorb4Service(int position, unsigned int mop) {
  const int slot = SlotOfPosition(position);
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::NotifyZorb4Service() %d, %u", slot, mop);
  if (slot < 0) {
    DebugPrintf(u"ZeqMyKindred ZeqMyKindred::NotifyZorb4Service() position %d shows no slot", position);
    return;
  }
  if (mop == Zorb4_MOP_OPEN) {
    // Converts the slot back to its position, 0 to 4; a position of 10 arrives here as 0.
    ResetMissedCalls((5 - slot) % 5);
    return;
  }
  const std::u16string commandLine = ActionCommandLine(slot, mop);
  // The program is the phone's: a path that leaves the device is no program.
  if (m_program.empty() || !ce::MapPath(m_program)) {
    DebugPrintf(u"ZeqMyKindred ZeqMyKindred::NotifyZorb4Service() no program at %s", m_program.c_str());
    return;
  }
  const std::u16string arguments[] = {commandLine};
  StartProgramWithArguments(m_program.c_str(), arguments, CREATE_NEW_CONSOLE);
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::NotifyZorb4Service() %s %s", m_program.c_str(), commandLine.c_str());
}

void ZeqMyKindred::MainThreadZorb4Update(int) {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::MainThreadZorb4Update()");
  // The slots are reloaded before the event fires, so scripts that read them in the handler see
  // the new data.
  UpdateZorb4DB();
  OnZorb4Update.Fire(1);
}

void ZeqMyKindred::MainThreadSendKeyUpdate(int) {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::MainThreadSendKeyUpdate()");
  OnSendKeyUpdate.Fire(1);
}

void ZeqMyKindred::MainThreadGizmoStatus(int) {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::MainThreadGizmoStatus()");
  OnGizmoStatusUpdate.Fire(1);
}

// Both the STFmt and the SSDte watch land here.
void ZeqMyKindred::MainThreadTimeDateFmt(int) {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::MainThreadTimeDateFmt()");
  OnTimeDateFmtUpdate.Fire(1);
}

void ZeqMyKindred::MainThreadMinimizeMode(int) {
  DebugPrintf(u"ZeqMyKindred ZeqMyKindred::MainThreadMinimizeMode()");
  // Only this handler refreshes a cached setting; a missing value keeps the previous mode.
  if (const auto minimize = ReadKey(names::kFavouritesKey).Number(u"MinimizeEnabled")) {
    m_minimizeEnabled = *minimize != 0;
  }
  OnMinimizeModeUpdate.Fire(1);
}

}  // namespace Velora::Operator::RVN::MyKindred
