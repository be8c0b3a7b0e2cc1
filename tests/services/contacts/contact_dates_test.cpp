// Contact dates carry no time zone: whatever the host's zone, a day written
// reads back as that day, and a stored time of day is dropped.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/pim/pim_store.h"
#include "services/contacts/contact_dates.h"
#include "services/contacts/contact_property_table.h"
#include "tests/services/contacts/contacts_fixture.h"

namespace {

using velora::testing::ContactsTest;
using namespace Velora::services::contacts;
using boost::gregorian::date;

// One minute in the store's ticks; 1410 of them is 23 h 30 min, the offset the late-in-the-day
// cases add to midnight.
constexpr FILETIME kTicksPerMinute = 600000000ull;

// The host's zone for one test.
class HostTimeZone {
 public:
  // TZ is read before it is overwritten so the destructor can put it back, and tzset makes the C
  // library's local-time functions use the new zone at once.
  explicit HostTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Puts back the TZ seen at construction, or removes it if there was none, so one case's zone
  // does not carry into the next test.
  ~HostTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was unset, which keeps "unset" apart from "set to an empty string".
  std::optional<std::string> old_;
};

// Each case shown sets exactly one of written and stored; an empty read means the birthday must
// come back unset.
struct DateCase {
  const char* name;
  const char* zone;
  std::optional<date> written;     // through SetBirthday
  std::optional<FILETIME> stored;  // straight into the store instead
  std::optional<date> read;
};

class ContactDateTest : public ContactsTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(ContactDateTest, ReadsTheDayWrittenWhateverTheZone) {
  // The zone stays switched until this object is destroyed at the end of the test, so both the
  // write and the read-back run under it.
  HostTimeZone zone(GetParam().zone);
  const auto contact = Stored({Text(LastName, u"Lee")});
  if (GetParam().written) contact->SetBirthday(*GetParam().written);
  if (GetParam().stored) {
    // The first contact in a fresh store takes oid 1, so the raw value is saved onto the contact
    // stored just above.
    int32_t oid = 1;
    const pim::CEPROPID birthday = ContactPropertyTable()[Birthday].poomId;
    ASSERT_EQ(pim::PimStore(device_.path())
                  .SaveItem(&oid, pim::olFolderContacts, {{birthday, {*GetParam().stored, {}, false}}}),
              S_OK);
  }
  const auto birthday = Fresh(*contact)->GetBirthday();
  // set must be false exactly when no day is expected, as in pastBoostsRange.
  EXPECT_EQ(birthday.set, GetParam().read.has_value());
  if (GetParam().read) {
    EXPECT_EQ(birthday.value, *GetParam().read);
  }
}

// 2001-03-04 00:00 UTC as a FILETIME.
const FILETIME kMarch4 = *FileTimeFromDate(date(2001, 3, 4));

// Worked cases: an 1850 birthday reads back with year 1900 and the same month and day. 23:30 UTC
// on 4 March is 5 March in Kiritimati (UTC+14) and still 4 March in Los Angeles (UTC-8), yet both
// read 4 March, so the time is dropped with no zone conversion. ~0 is the largest tick count, far
// past year 9999, where boost's gregorian dates end, so no birthday is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactDateTest,
    ::testing::Values(
        DateCase{"before1900Kiritimati", "Pacific/Kiritimati", date(1850, 5, 1), std::nullopt, date(1900, 5, 1)},
        DateCase{"before1900LosAngeles", "America/Los_Angeles", date(1850, 5, 1), std::nullopt, date(1900, 5, 1)},
        DateCase{"dayKiritimati", "Pacific/Kiritimati", date(2024, 2, 29), std::nullopt, date(2024, 2, 29)},
        DateCase{"dayLosAngeles", "America/Los_Angeles", date(2024, 2, 29), std::nullopt, date(2024, 2, 29)},
        DateCase{"lateInTheDayKiritimati",
                 "Pacific/Kiritimati",
                 std::nullopt,
                 kMarch4 + 1410 * kTicksPerMinute,
                 date(2001, 3, 4)},
        DateCase{"lateInTheDayLosAngeles",
                 "America/Los_Angeles",
                 std::nullopt,
                 kMarch4 + 1410 * kTicksPerMinute,
                 date(2001, 3, 4)},
        DateCase{"pastBoostsRange", "UTC", std::nullopt, ~FILETIME{0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
