/*
 * Turns the seed's [contact] blocks into FIELD=VALUE word lists and adds them as contacts to the
 * PIM store. ApplyPimSeed logs on and checks every contact's assignments before it creates and
 * saves any item, so a bad field writes nothing. A store failure part way leaves the contacts
 * saved before it.
 */
#include "tools/velora-device/pim_seed.h"

#include "platform/ce/errors.h"
#include "platform/pim/pim_item.h"
#include "tools/velora-device/contact_fields.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/seed_blocks.h"

namespace velora::device {

std::optional<PimSeed> ParsePimSeed(std::string_view text, std::string* error) {
  const auto blocks = ParseSeedBlocks(text, {"contact"}, error);
  if (!blocks) return std::nullopt;
  PimSeed seed;
  for (const SeedBlock& block : *blocks) {
    auto& words = seed.emplace_back();
    // Fields keep the block's order, and each is joined to its value with '=', the form `contact
    // add` takes.
    for (const auto& [field, value] : block.fields) words.push_back(field + "=" + value);
  }
  return seed;
}

namespace {

// The reason a store that gave one (HRESULT_FROM_WIN32) failed with; nothing
// for any other failure.
std::string StoreReason(HRESULT result) {
  return ErrorReason(ce::Win32ErrorOf(result));
}

}  // namespace

bool ApplyPimSeed(const PimSeed& seed, std::string* error) {
  boost::intrusive_ptr<pim::Application> application;
  HRESULT opened = pim::Application::Create(&application);
  if (SUCCEEDED(opened)) opened = application->Logon(nullptr);
  if (FAILED(opened)) {
    *error = "cannot open the contact store" + StoreReason(opened);
    return false;
  }
  std::vector<std::vector<pim::CEPROPVAL>> contacts(seed.size());
  for (size_t i = 0; i < seed.size(); ++i) {
    bool unknown = false;
    // On failure the contact's 1-based number is put before the parser's message, giving "contact
    // 2: ...".
    if (!ParseAssignments(*application, seed[i], &contacts[i], error, &unknown)) {
      *error = "contact " + std::to_string(i + 1) + ": " + *error;
      return false;
    }
  }
  // Each contact is created, given its parsed properties and saved before the next one.
  for (const auto& values : contacts) {
    boost::intrusive_ptr<pim::Item> item;
    HRESULT written = application->CreateItem(pim::olContactItem, &item);
    if (SUCCEEDED(written)) written = item->SetProps(values);
    if (SUCCEEDED(written)) written = item->Save();
    if (FAILED(written)) {
      *error = "cannot write the contacts" + StoreReason(written);
      return false;
    }
  }
  return true;
}

}  // namespace velora::device
