// The network operator's logo for the home page: the SIM's identity names a
// sub-key of HKEY_LOCAL_MACHINE "Software\Zeq\Velora\OperatorLogo" by its
// first five digits (country and network code), whose "Logo" names the
// picture. A lookup asks the radio for the identity and reports the path on
// the UI thread; an empty path means there is no usable logo.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/events/event.h"
#include "foundation/io/registry_key.h"
#include "foundation/lua/script_object.h"
#include "foundation/strings/bstring.h"
#include "services/cril/cril.h"
#include "services/machine_status/registryvalue.h"

namespace Zeq::Services::CRIL {

inline constexpr char16_t kOperatorLogoKey[] = u"Software\\Zeq\\Velora\\OperatorLogo";

class OperatorLogoCustomization : public zentrix::IGetScriptObject {
 public:
  OperatorLogoCustomization();
  // Stops a radio still asking (waiting for its callback in flight) before
  // anything it could post to is gone.
  virtual ~OperatorLogoCustomization();
  OperatorLogoCustomization(const OperatorLogoCustomization&) = delete;
  OperatorLogoCustomization& operator=(const OperatorLogoCustomization&) = delete;

  // Starts a lookup; one still under way is dropped unreported.
  void Init();
  // The logo of the network the five-digit prefix names, when its file
  // exists; empty otherwise, without a lookup for a prefix that is not five
  // ASCII digits.
  static Velora::string GetLogoPath(const Velora::string& identity);

  Velora::Services::RegistryValue<unsigned int>& OperatorName() { return operatorName_; }

  // Fired on the UI thread when a lookup ends, with this object and the path.
  zentrix::event<void(zentrix::SwigScriptObject, Velora::string)> OnLoadLogoComplete;

  // Filled by the script module.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return zentrix::SwigScriptObject{s_pvSwigType, this, false}; }

 private:
  void Complete(uint32_t lookup, const Velora::string& path);

  const int32_t ownerId_;
  std::shared_ptr<RegistryKey> key_;
  Velora::Services::RegistryValue<unsigned int> operatorName_;
  std::unique_ptr<CRil> radio_;
  // Numbers the lookups, so that the end of a dropped one is not reported.
  uint32_t lookup_ = 0;
};

}  // namespace Zeq::Services::CRIL
