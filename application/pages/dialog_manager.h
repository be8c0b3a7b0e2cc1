// The dialogs the configuration offers, under one root dialog group, and the
// stack of requests to show them. Dialogs go in and out in two phases: the
// manager fires an event for the scripts that animate them and waits for
// their word (DialogInComplete, DialogOutComplete); without listeners it
// goes on at once. While dialogs animate, input is off; a navigation cancels
// every open dialog and turns new ones away until its page has come in.
// UI thread only.
#pragma once

#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "application/pages/config_element.h"
#include "application/pages/dialog_group.h"
#include "application/pages/dialog_item.h"
#include "application/pages/dialog_request.h"
#include "foundation/events/event.h"
#include "foundation/url/url.h"
#include "platform/nuvex/movie.h"

namespace Velora {

class DialogManager : public ConfigElement {
 public:
  DialogManager() = default;
  // Cleans up every request still in the stack, then drops the tree.
  ~DialogManager() override;

  // A dialog comes in with none below it; the last one has gone out.
  zentrix::event<void()> OnTopDialogIn;
  zentrix::event<void()> OnTopDialogOut;
  // A dialog is ready to be animated in or must be animated out.
  zentrix::event<void(DialogRequest*)> OnDialogIn;
  zentrix::event<void(DialogRequest*)> OnDialogOut;

  // A dialog group becomes the root group, replacing any before it.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  // Null until a group is read.
  DialogGroup* GetRootGroup() const { return m_rootGroup.get(); }
  // The main movie, in whose "ModalDock" dialogs are shown.
  void SetMovie(std::shared_ptr<nuvex::Movie> movie) { m_movie = std::move(movie); }

  // A new request on top of the stack for the dialog the location names.
  // Throws std::runtime_error when it names none or the main movie has no
  // "ModalDock".
  boost::intrusive_ptr<DialogRequest> GetDialog(const zentrix::URL& url);
  // Throws std::exception when the dialog is no simple dialog.
  DialogItem* GetDialogTree(Dialog* dialog);
  // Asks every open dialog, top first, to close as cancelled.
  void CancelCurrentRequests();
  bool CurrentlyShowingDialog() const { return m_top != nullptr; }
  DialogRequest* GetTop() const { return m_top; }
  // The scripts' word that an animation is over.
  void DialogInComplete(DialogRequest* request);
  // Once per request; a repeat is ignored.
  void DialogOutComplete(DialogRequest* request);

  // A navigation turns dialogs off until its page has come in.
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

 private:
  friend class DialogRequest;

  void In(DialogRequest* request);
  void ExitRequested(DialogRequest* request);
  void CleanUp(DialogRequest* request);
  // Dialogs come in and are cleaned up at the next frames, so a burst must
  // run even while the window is hidden, as for a navigation.
  static void RequestFrames();

  std::unique_ptr<DialogGroup> m_rootGroup;
  std::shared_ptr<nuvex::Movie> m_movie;
  DialogRequest* m_top = nullptr;
  // Every request from GetDialog until its clean-up, shown or not.
  std::vector<boost::intrusive_ptr<DialogRequest>> m_requests;
  bool m_enabled = true;
  // OnTopDialogIn fired and OnTopDialogOut not yet, so that the pair stays
  // balanced when a request that never came in leaves the stack empty.
  bool m_topAnnounced = false;
};

}  // namespace Velora
