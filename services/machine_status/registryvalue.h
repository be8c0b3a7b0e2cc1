// RegistryValue: one named value under a registry key, seen as a typed
// property with a change event. Every read goes to the registry and turns the
// stored value into the property's type through a reader; a write runs the
// setter (which acts on the platform) and then stores what the unconverter
// computes from the stored and the requested value. Once anybody listens to
// OnValueChanged the value asks the registry to report its changes, and each
// report is brought to the UI thread through the dispatcher before the event
// fires. Readers, unconverters and setters are plain functions.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/events/event.h"
#include "foundation/io/registry_key.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/velora_assert.h"
#include "platform/nuvex/debug.h"
#include "services/machine_status/registry_storage.h"

namespace Velora::Services {

// The stored value unchanged (for Value int: its bits).
template <class Storage, class Value = Storage>
Value IdentityReader(const Storage& stored) {
  return static_cast<Value>(stored);
}

// The requested value unchanged; the stored one is not looked at.
template <class Storage, class Value = Storage>
Storage IdentityUnconverter(const Storage&, const Value& requested) {
  return static_cast<Storage>(requested);
}

template <class Storage, class Value = Storage>
class RegistryValue {
 public:
  using Reader = Value (*)(const Storage& stored);
  using Unconverter = Storage (*)(const Storage& stored, const Value& requested);
  using Setter = void (*)(const Value& requested);

  // The forms of construction: what is not given is the identity reader (and,
  // when neither reader nor unconverter is given, the identity unconverter),
  // no setter, and the storage's zero as the default. Each throws when no
  // dispatcher is registered, since every value posts under an owner id.
  RegistryValue(std::shared_ptr<RegistryKey> key, Velora::string name, Storage defaultValue = Storage()) requires
      std::is_convertible_v<Storage, Value> && std::is_convertible_v<Value, Storage>
      : RegistryValue(std::move(key), std::move(name), std::move(defaultValue), &IdentityReader<Storage, Value>,
                      &IdentityUnconverter<Storage, Value>, nullptr) {}
  RegistryValue(std::shared_ptr<RegistryKey> key, Velora::string name, Reader reader, Storage defaultValue = Storage())
      : RegistryValue(std::move(key), std::move(name), std::move(defaultValue), reader, nullptr, nullptr) {}
  RegistryValue(std::shared_ptr<RegistryKey> key, Velora::string name, Reader reader, Setter setter)
      : RegistryValue(std::move(key), std::move(name), Storage(), reader, nullptr, setter) {}
  RegistryValue(std::shared_ptr<RegistryKey> key, Velora::string name, Reader reader, Unconverter unconverter,
                Storage defaultValue = Storage())
      : RegistryValue(std::move(key), std::move(name), std::move(defaultValue), reader, unconverter, nullptr) {}
  RegistryValue(std::shared_ptr<RegistryKey> key, Velora::string name, Reader reader, Unconverter unconverter,
                Setter setter)
      : RegistryValue(std::move(key), std::move(name), Storage(), reader, unconverter, setter) {}
  RegistryValue(std::shared_ptr<RegistryKey> key, Velora::string name, Storage defaultValue, Reader reader,
                Unconverter unconverter, Setter setter)
      : _key(std::move(key)),
        _valueName(std::move(name)),
        _default(std::move(defaultValue)),
        _reader(reader),
        _unconverter(unconverter),
        _setter(setter),
        _ownerId(Dispatcher::Instance().NewOwnerId()) {
    OnValueChanged.SetCountHook(this, &RegistryValue::StartWatching);
  }

  RegistryValue(const RegistryValue&) = delete;
  RegistryValue& operator=(const RegistryValue&) = delete;

  // The notification is closed before the queue is cancelled, so that no
  // report can post after the cancel.
  ~RegistryValue() {
    if (_notification != nullptr) RegistryCloseNotification(_notification);
    if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(_ownerId);
  }

  // Fired on the UI thread after the registry reported a change of the
  // value; listeners read the new value with GetValue.
  zentrix::event<void()> OnValueChanged;

  // The reader's value for what is stored now, or for the default when it
  // cannot be read (no key, no value, another registry type).
  Value GetValue() const {
    Storage stored{};
    return _reader(RegistryStorage<Storage>::Read(*_key, _valueName, stored) ? stored : _default);
  }

  // Runs the setter, then stores the unconverter's result for the stored
  // value (or the default) and the requested one. Answers whether it wrote;
  // a value with neither makes an assertion report (but a plain DWORD count,
  // which scripts see as a number, quietly changes nothing).
  bool SetValue(Value requested) {
    if (IsReadOnly()) {
      if constexpr (!(std::is_same_v<Storage, unsigned int> && std::is_same_v<Value, unsigned int>)) {
        // The report names the header and the line under which this check is known.
        nuvex::Debug::AssertFailure(
            u"_unconverter != NULL || _setter != NULL", u"services\\machine_status\\registryvalue", 170);
      }
      return false;
    }
    if (_setter != nullptr) _setter(requested);
    if (_unconverter == nullptr) return false;
    Storage current = _default;
    RegistryStorage<Storage>::Read(*_key, _valueName, current);
    return RegistryStorage<Storage>::Write(*_key, _valueName, _unconverter(current, requested));
  }

  bool GetExists() const { return _key->ValueExists(_valueName); }

  bool IsReadOnly() const { return _unconverter == nullptr && _setter == nullptr; }
  // False for a value that only acts through its setter: SetValue then
  // stores nothing and answers false, which is no failure.
  bool StoresWrites() const { return _unconverter != nullptr; }

  // Watches the same value for a callback of the caller's, on the platform's
  // thread; the handle is the caller's to close. Nothing happens when the
  // slot is null or already holds a handle.
  void RegisterNotification(REGISTRYNOTIFYCALLBACK callback, void* userData, HREGNOTIFY* slot) const {
    if (slot == nullptr || *slot != nullptr) return;
    RegistryNotifyCallback(
        _key->GetRoot(), _key->GetSubKey().c_str(), _valueName.c_str(), callback, userData, nullptr, slot);
  }

 private:
  // The count hook of OnValueChanged: the first accepted listener starts the
  // watch, which then stays until the value is destroyed. A failed
  // subscription leaves the value unwatched, so the next listener tries again.
  void StartWatching(unsigned int) {
    VELORA_ASSERT(OnUiThread());
    RegisterNotification(&RegistryValue::OnRegistryChanged, this, &_notification);
  }

  // The platform's thread: only the owner id is read here.
  static void OnRegistryChanged(HREGNOTIFY, void* userData, const BYTE*, DWORD) {
    auto* value = static_cast<RegistryValue*>(userData);
    Dispatcher::Post(value->_ownerId, [value] { FireValueChanged(value); });
  }

  static void FireValueChanged(RegistryValue* value) {
    VELORA_ASSERT(OnUiThread());
    value->_key->Open(1);
    value->OnValueChanged.Fire();
  }

  std::shared_ptr<RegistryKey> _key;
  HREGNOTIFY _notification = nullptr;  // set while watched
  Velora::string _valueName;
  Storage _default;
  Reader _reader;
  Unconverter _unconverter;
  Setter _setter;
  const int32_t _ownerId;
};

}  // namespace Velora::Services
