// The favourite-contacts carousel: the five contacts the favourites program
// keeps in the registry, the carousel's settings, six watched values whose
// changes become events on the UI thread, and the actions a script asks of
// the favourites program for a card. Cards are addressed by carousel
// position; position p shows slot (5 − p) mod 5, and a position whose slot
// falls outside 0..4 reads as empty and acts on nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/events/event.h"
#include "foundation/strings/bstring.h"
#include "operators/favourites/registry_notify.h"

namespace Velora::Operator::RVN::MyKindred {

// The actions, as scripts name them.
enum Zorb4Mop : unsigned int {
  Zorb4_MOP_ADD = 0,
  Zorb4_MOP_OPEN = 1,
  Zorb4_MOP_CALL = 2,
  Zorb4_MOP_SMS = 3,
  Zorb4_MOP_MMS = 4,
  Zorb4_MOP_EMAIL = 5,
  Zorb4_MOP_ACTLOG = 6,
  Zorb4_MOP_EDIT = 7,
  Zorb4_MOP_REPLACE = 8,
  Zorb4_MOP_FAVORITE = 9,
  Zorb4_MOP_SETTINGS = 10,
};

// The slot a position shows: -1 when it falls outside the five.
int SlotOfPosition(int position);
// The favourites program's command line for an action on a slot.
std::u16string ActionCommandLine(int slot, unsigned int mop);

class ZeqMyKindred {
 public:
  // UI thread, with the dispatcher registered. `registrar` registers the
  // six watches (tests make it fail).
  explicit ZeqMyKindred(RegistryNotify::Registrar registrar = &RegistryNotifyCallback);
  ~ZeqMyKindred();
  ZeqMyKindred(const ZeqMyKindred&) = delete;
  ZeqMyKindred& operator=(const ZeqMyKindred&) = delete;

  zentrix::event<void(unsigned int)> OnZorb4Update;
  zentrix::event<void(unsigned int)> OnSendKeyUpdate;
  zentrix::event<void(unsigned int)> OnGizmoStatusUpdate;
  zentrix::event<void(unsigned int)> OnTimeDateFmtUpdate;
  zentrix::event<void(unsigned int)> OnMinimizeModeUpdate;

  Velora::string GetContactName(int position);
  Velora::string GetContactPhone(int position);
  Velora::string GetContactImagePath(int position);
  int32_t GetMissedCallCount(int position);
  int32_t GetUnReadMessagesCount(int position);
  int32_t GetBirthdayDaysCount(int position);
  int32_t GetAnniversaryDayCount(int position);
  int32_t GetNotifications(int position);

  bool GetMinimizedEnabled() const { return m_minimizeEnabled; }
  int32_t GetMinimizedTimerCount() const { return m_minimizeTimerCount; }
  int32_t GetMicroIconDuration() const { return m_microIconDuration; }
  int32_t GetCarouselThreshold() const { return m_carouselThreshold; }
  bool IsVeloraEnabled() const { return m_homeScreenEnabled; }

  void SetZorb4GizmoActive(bool active);
  int32_t GetWheelFilterCount();
  // Starts the favourites program with the action, or (for opening a card)
  // marks the contact's missed calls as seen.
  void NotifyZorb4Service(int position, unsigned int mop);

  void UpdateZorb4DB();
  bool GetZorb4AppContactIDByPosition(int position, int& id);

 private:
  struct Slot {
    std::u16string name;
    std::u16string phone;
    std::u16string image;
    int32_t missedCalls = 0;
    int32_t messages = 0;
    int32_t birthdayDays = 0;
    int32_t anniversaryDays = 0;
    int32_t notifications = 0;
  };

  // The slot of a position, or null (with a debug line) outside the five.
  const Slot* SlotAt(int position, const char16_t* getter);
  int32_t Counter(int position, int32_t Slot::*field, const char16_t* getter, const char16_t* line);
  void ResetMissedCalls(int position);
  void ReadSettings();

  void MainThreadZorb4Update(int);
  void MainThreadSendKeyUpdate(int);
  void MainThreadGizmoStatus(int);
  void MainThreadTimeDateFmt(int);
  void MainThreadMinimizeMode(int);

  template <void (ZeqMyKindred::*Member)(int)>
  static void PostToUi(void* context, DWORD extra);

  const int32_t m_ownerId;
  std::array<RegistryNotify, 6> m_watches;
  std::u16string m_program;
  std::array<Slot, 5> m_slots;
  bool m_minimizeEnabled = false;
  int32_t m_minimizeTimerCount = 5;
  int32_t m_microIconDuration = 4;
  int32_t m_carouselThreshold = 110;
  bool m_homeScreenEnabled = false;
};

}  // namespace Velora::Operator::RVN::MyKindred
