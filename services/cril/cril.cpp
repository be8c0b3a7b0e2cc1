/*
 * Loads the radio interface library, opens the radio with this object's cookie as the callback's
 * user value, and sends one subscriber-identity request. The radio's result callback maps the
 * cookie back to a live object through a guarded table, so an answer that arrives after
 * destruction finds nothing. A failed result sends an empty identity to the handler, and an OK
 * answer to the stored request sends the identity's first characters. Release undoes Open in
 * reverse and resets every pointer, so it may run any number of times.
 */
#include "services/cril/cril.h"

#include <map>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/debug_output.h"
#include "platform/ril/ril_library.h"

namespace Zeq::Services::CRIL {
namespace {

constexpr DWORD kRadioPort = 1;
constexpr DWORD kNotificationClasses = 0x40000;
constexpr size_t kIdentityLength = 5;

// The live objects by cookie, so that the radio's 32-bit user value finds
// its object, and finds nothing once the object is gone.
ce::Mutex g_liveMutex;
std::map<uint32_t, CRil*> g_live GUARDED_BY(g_liveMutex);
uint32_t g_lastCookie GUARDED_BY(g_liveMutex) = 0;

uint32_t Enlist(CRil* ril) {
  ce::MutexLock lock(g_liveMutex);
  // Cookies start at 1 and grow by one, so each live object has its own.
  g_live.emplace(++g_lastCookie, ril);
  return g_lastCookie;
}

CRil* LiveRil(uint32_t cookie) {
  ce::MutexLock lock(g_liveMutex);
  const auto it = g_live.find(cookie);
  return it == g_live.end() ? nullptr : it->second;
}

}  // namespace

CRil::CRil(IdentityHandler onIdentity) : onIdentity_(std::move(onIdentity)), cookie_(Enlist(this)) {}

CRil::~CRil() {
  Release();
  ce::MutexLock lock(g_liveMutex);
  g_live.erase(cookie_);
}

bool CRil::Open() {
  // A second Open first drops the radio and the library of the first.
  Release();
  library_ = LoadLibraryW(u"ril.dll");
  if (library_ == nullptr) return false;
  NKDbgPrintfW(u"[cril] - GetProcAddress start\r\n");
  initialize_ = reinterpret_cast<Initialize>(GetProcAddressW(library_, u"RIL_Initialize"));
  getUserIdentity_ = reinterpret_cast<GetUserIdentity>(GetProcAddressW(library_, u"RIL_GetUserIdentity"));
  deinitialize_ = reinterpret_cast<Deinitialize>(GetProcAddressW(library_, u"RIL_Deinitialize"));
  if (initialize_ == nullptr || getUserIdentity_ == nullptr || deinitialize_ == nullptr ||
      initialize_(kRadioPort, &ResultCallback, &NotifyCallback, kNotificationClasses, cookie_, &radio_) != 0) {
    NKDbgPrintfW(u"[cril] - procRIL_Initialize fail\r\n");
    // Cleared so that Release does not deinitialize a radio that never opened.
    radio_ = nullptr;
    Release();
    return false;
  }
  HRESULT requestId;
  {
    // The answer may come before the id is stored: the callback waits here.
    ce::MutexLock lock(requestMutex_);
    requestId = requestId_ = getUserIdentity_(radio_);
  }
  // A negative result is a failed request: no answer will come, so the radio is stopped.
  if (requestId < 0) {
    NKDbgPrintfW(u"[ConnectionSetup,ril class,RIL_GetUserIdentity] fail!\r\n");
    Release();
    return false;
  }
  return true;
}

void CRil::ResultCallback(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param) {
  CRil* ril = LiveRil(param);
  if (ril == nullptr) return;
  HRESULT requestId;
  {
    ce::MutexLock lock(ril->requestMutex_);
    requestId = ril->requestId_;
  }
  // Any failed result ends the lookup, whatever command it answers; an OK result counts only when
  // it answers the identity request.
  if (code != RIL_RESULT_OK) {
    NKDbgPrintfW(u"CRILResultCallback %x  whichid=%d requestID=%d\n", code, commandId, requestId);
    ril->Failure();
  } else if (commandId == requestId) {
    ril->ShowUserIdentity(data, size);
  }
}

void CRil::NotifyCallback(DWORD, const void*, DWORD, DWORD) {}

void CRil::ShowUserIdentity(const void* data, DWORD size) {
  // Only what arrived is read, and no more than the network's prefix.
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::u16string identity;
  // Each byte widens to one UTF-16 unit, up to five of them: 15 bytes beginning "31026" give
  // "31026", while 3 bytes give a 3-character identity.
  for (DWORD i = 0; i < size && identity.size() < kIdentityLength; ++i) identity += static_cast<char16_t>(bytes[i]);
  NKDbgPrintfW(u"\t\tCRil::ShowUserIdentity\t\t: (%s)\r\n", identity.c_str());
  onIdentity_(Velora::string(identity.c_str()));
}

void CRil::Failure() { onIdentity_(Velora::string()); }

void CRil::Release() {
  if (radio_ != nullptr && deinitialize_ != nullptr) deinitialize_(radio_);
  radio_ = nullptr;
  if (library_ != nullptr) FreeLibrary(library_);
  library_ = nullptr;
  initialize_ = nullptr;
  getUserIdentity_ = nullptr;
  deinitialize_ = nullptr;
}

}  // namespace Zeq::Services::CRIL
