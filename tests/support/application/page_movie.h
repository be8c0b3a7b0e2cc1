// The shell started with a navigation over pages whose components are
// characters of one small page movie. Each character's script notes in the
// page movie's "seen" what it sees: its making, with the type of the global
// "_request", and its first update.
#pragma once

#include <string>
#include <vector>

#include "application/pages/navigation.h"
#include "tests/support/application/shell_fixture.h"

namespace velora::testing {

// Top group: Home.page (order 1, localised title), Calls.page (order 2,
// default, query defaults tab=recent and filter=all), Secret.page (order 3);
// group Music: Albums.page (1), Artists.page (2, default), Songs.page (3,
// default); group Empty: Lonely.page (1, no default). The movie also holds
// the characters Ask and Pick for dialogs.
class PagesTest : public ShellTest {
 protected:
  // Packs the page movie and starts the shell with the pages and the dialog
  // manager element given.
  void StartWithPages(const std::string& dialogManager = "<DialogManager/>");
  // The pages with dialogs that share their movie, settled on Home.page:
  // ask.dialog (component Ask, query defaults mode=compact and size=small),
  // bare.dialog (no "dialogItem"), Phone\Calls\end.call.dialog (Pick) and
  // the simple menu.dialog (Pick) with the item "root" (localised title)
  // over "a" and "b".
  void StartOnHomeWithDialogs();
  Velora::Navigation& Nav() { return *App().GetNavigation(); }
  nuvex::Asset& Dock() { return *Movie().GetRoot().FindFirst(u"GizmoDock"); }
  // Frames as the main loop draws them.
  void Frames(int count);
  // The page movie's notes, as the current request's component sees them.
  std::string Seen();
  // The character the current request's component shows; "" before it is attached.
  std::string CurrentCharacter();
  std::string CurrentURL();
  std::vector<std::string> History();
  // Hides or shows a page of the top group through the permanent store value
  // its path names. The page reads the value at once rather than when the
  // store's watch reports it.
  void SetHidden(const std::u16string& pageName, bool hidden);

 private:
  void BuildPagesMovie();
};

}  // namespace velora::testing
