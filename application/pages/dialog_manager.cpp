// The dialog tree, finding a dialog by its location and the stack of
// requests.
#include "application/pages/dialog_manager.h"

#include <stdexcept>
#include <vector>

#include "application/pages/config_deserializer.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora {
namespace {

// The dialog a location names below `group`: its directories name groups,
// and what is left the dialog.
Dialog* Lookup(zentrix::URL url, const DialogGroup& group) {
  const Velora::string directory = url.PopFrontDirectory();
  if (directory.length() == 0) {
    const Velora::string name = url.ToString(zentrix::URL::kNoScheme | zentrix::URL::kNoQuery);
    const auto dialog = group.GetDialogs().find(name);
    return dialog != group.GetDialogs().end() ? dialog->second.get() : nullptr;
  }
  const auto subGroup = group.GetGroups().find(directory);
  return subGroup != group.GetGroups().end() ? Lookup(url, *subGroup->second) : nullptr;
}

}  // namespace

DialogManager::~DialogManager() {
  // Top first, as a cancel would reach them; each is cleaned up once.
  while (!m_requests.empty()) CleanUp(m_requests.back().get());
}

void DialogManager::AddChild(int kind, Velora::string, std::unique_ptr<ConfigElement> child) {
  if (kind != ConfigKind_DialogGroup) return;
  if (std::unique_ptr<DialogGroup> group = AdoptAs<DialogGroup>(std::move(child))) m_rootGroup = std::move(group);
}

void DialogManager::Deserialize(ConfigDeserializer& deserializer) { deserializer.VisitChildren(*this); }

boost::intrusive_ptr<DialogRequest> DialogManager::GetDialog(const zentrix::URL& url) {
  VELORA_ASSERT(OnUiThread());
  Dialog* dialog = m_rootGroup ? Lookup(url, *m_rootGroup) : nullptr;
  if (dialog == nullptr) throw std::runtime_error("DialogManager::GetDialog Cannot find dialog");
  dialog->SetPath(url);
  nuvex::Asset* dock = m_movie ? m_movie->GetRoot().FindFirst(u"ModalDock") : nullptr;
  if (dock == nullptr) {
    throw std::runtime_error("DialogManager::GetDialogDock could not find the nuvex group ModalDock");
  }
  boost::intrusive_ptr<DialogRequest> request(new DialogRequest(*this, *dialog, *dock, url));
  request->m_below = m_top;
  if (m_top != nullptr) m_top->m_above = request.get();
  m_top = request.get();
  request->OnShow.Connect(this, &DialogManager::In);
  request->m_exitRequested.Connect(this, &DialogManager::ExitRequested);
  m_requests.push_back(request);
  return request;
}

DialogItem* DialogManager::GetDialogTree(Dialog* dialog) {
  auto* simple = dynamic_cast<SimpleDialog*>(dialog);
  if (simple == nullptr || dialog->GetType() != DialogType_Simple) {
    throw std::invalid_argument("Dialog passed is not a SimpleDialog.");
  }
  return simple->GetRootItem();
}

void DialogManager::CancelCurrentRequests() {
  // Every request present now is reached, though one without listeners
  // leaves the stack while it is cancelled and its OnExit listeners may
  // close others.
  std::vector<boost::intrusive_ptr<DialogRequest>> present;
  for (DialogRequest* request = m_top; request != nullptr; request = request->m_below) present.emplace_back(request);
  for (const boost::intrusive_ptr<DialogRequest>& request : present) request->Exit(DialogExitType_Cancel);
}

}  // namespace Velora
