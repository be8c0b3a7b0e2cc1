// A Pellam test: the operator fixture with the settings keys of the
// edition's two fake libraries.
#pragma once

#include "tests/operators/companion_fixture.h"

namespace velora::testing {

class PellamCompanionTest : public CompanionTest {
 protected:
  static constexpr char16_t kDownloads[] = u"Software\\Velora\\Device\\Companions\\Downloads";
  static constexpr char16_t kPhotoUpload[] = u"Software\\Velora\\Device\\Companions\\PhotoUpload";
};

}  // namespace velora::testing
