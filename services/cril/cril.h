// The radio interface library as the operator logo uses it: loaded by name
// at run time, opened, asked once for the subscriber identity, and stopped
// when the object goes. The identity's first five characters (or an empty
// one after a failure) reach the handler on the radio interface's thread.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/strings/bstring.h"
#include "platform/ce/annotated_mutex.h"
#include "platform/ce/types.h"
#include "platform/ril/ril.h"

namespace Zeq::Services::CRIL {

class CRil {
 public:
  // Runs on the radio interface's thread, once per answer, and must not
  // destroy this object: the radio is stopped only after it returns.
  using IdentityHandler = std::function<void(const Velora::string& identity)>;

  explicit CRil(IdentityHandler onIdentity);
  // Stops the radio, waiting for a callback in flight, and frees the library.
  ~CRil();
  CRil(const CRil&) = delete;
  CRil& operator=(const CRil&) = delete;

  // False when no answer will come: the library is missing or lacks a
  // function, the radio did not open or the request failed.
  bool Open();

 private:
  using Initialize = HRESULT (*)(DWORD, RILRESULTCALLBACK, RILNOTIFYCALLBACK, DWORD, DWORD, HRIL*);
  using GetUserIdentity = HRESULT (*)(HRIL);
  using Deinitialize = HRESULT (*)(HRIL);

  static void ResultCallback(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param);
  static void NotifyCallback(DWORD code, const void* data, DWORD size, DWORD param);
  void ShowUserIdentity(const void* data, DWORD size);
  void Failure();
  void Release();

  IdentityHandler onIdentity_;
  // The user value the radio hands back: this object's number among the
  // live ones, since a pointer does not fit its 32 bits.
  const uint32_t cookie_;
  ce::Mutex requestMutex_;  // guards requestId_: the radio's thread reads it
  HRESULT requestId_ GUARDED_BY(requestMutex_) = -1;
  HRIL radio_ = nullptr;
  HMODULE library_ = nullptr;
  Initialize initialize_ = nullptr;
  GetUserIdentity getUserIdentity_ = nullptr;
  Deinitialize deinitialize_ = nullptr;
};

}  // namespace Zeq::Services::CRIL
