/*
 * Builds made-up contacts as maps from store property id to pending value. The output depends only
 * on the count because the generator is seeded with it. Each contact draws a first name, then a
 * last name with three digits appended, then an optional file-as name, mobile number, home number,
 * email and, rarely, the favorite flag under the property id the caller passes. The results follow
 * from the order of the draws, so adding, removing or reordering one changes every contact after
 * it.
 */
#include "tools/velora-device/contact_generator.h"

#include <array>
#include <random>
#include <string>

namespace velora::device {
namespace {

// Store property ids for the home number and the email, used as map keys next to the named PIMPR_
// ids.
constexpr pim::CEPROPID kHomeNumber = 0x0099001F;
constexpr pim::CEPROPID kEmail = 0x0090001F;

constexpr std::array<const char16_t*, 16> kFirstNames = {u"Anna",
                                                         u"Ben",
                                                         u"Chloé",
                                                         u"Dev",
                                                         u"Eva",
                                                         u"Femi",
                                                         u"Gus",
                                                         u"Hana",
                                                         u"Ivo",
                                                         u"Jules",
                                                         u"Kai",
                                                         u"Lena",
                                                         u"Mo",
                                                         u"Nils",
                                                         u"Olga",
                                                         u"Priya"};
constexpr std::array<const char16_t*, 24> kLastNames = {
    u"Smith",   u"smythe", u"Snow", u"Adams", u"Brown", u"Černý", u"Diaz",  u"Evans",
    u"Fischer", u"García", u"Hill", u"Ito",   u"Jones", u"Khan",  u"Lopez", u"Meyer",
    u"Nagy",    u"Olsen",  u"Park", u"Quinn", u"Rossi", u"Silva", u"Smart", u"Østergaard"};

pim::PendingValue TextValue(std::u16string text) { return pim::PendingValue{std::move(text), {}, false}; }

// Takes one draw per digit, each reduced modulo 10, so a count of 3 takes three draws.
std::u16string Digits(std::mt19937& random, int count) {
  std::u16string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char16_t>(u'0' + random() % 10);
  return digits;
}

}  // namespace

std::vector<std::map<pim::CEPROPID, pim::PendingValue>> GeneratedContacts(int count, pim::CEPROPID favorite) {
  // Seeded by the count: the same count gives the same contacts.
  std::mt19937 random(static_cast<uint32_t>(count));
  // One map per contact, filled in order from the single generator.
  std::vector<std::map<pim::CEPROPID, pim::PendingValue>> contacts(static_cast<size_t>(count));
  for (auto& contact : contacts) {
    const std::u16string first = kFirstNames[random() % kFirstNames.size()];
    const std::u16string last = std::u16string(kLastNames[random() % kLastNames.size()]) + Digits(random, 3);
    contact[pim::PIMPR_FIRST_NAME] = TextValue(first);
    contact[pim::PIMPR_LAST_NAME] = TextValue(last);
    // Some contacts have no file-as name at all.
    if (random() % 20 != 0) contact[pim::PIMPR_FILEAS] = TextValue(last + u", " + first);
    if (random() % 4 != 0) contact[pim::PIMPR_MOBILE_TELEPHONE_NUMBER] = TextValue(u"+1 425 " + Digits(random, 7));
    if (random() % 3 == 0) contact[kHomeNumber] = TextValue(u"(206) " + Digits(random, 3) + u"-" + Digits(random, 4));
    if (random() % 2 == 0) contact[kEmail] = TextValue(first + u"." + last + u"@example.com");
    // The favorite is stored as the boolean true under the id the caller resolved.
    if (random() % 50 == 0) contact[favorite] = pim::PendingValue{true, {}, false};
  }
  return contacts;
}

}  // namespace velora::device
