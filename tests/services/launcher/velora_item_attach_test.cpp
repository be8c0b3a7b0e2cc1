// A page item's live preview under an engine node, with the home movie of the
// engine fixture standing for the main movie and its "Gizmos" library for
// the preview movies.
#include <gtest/gtest.h>

#include <memory>

#include "platform/nuvex/component.h"
#include "services/launcher/velora_item.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using Zeq::Services::Launcher::VeloraItem;

class VeloraItemAttachTest : public velora::testing::HomeMovieTest {
 protected:
  static VeloraItem Item(const char16_t* library, const char16_t* component) {
    VeloraItem item;
    item.SetLibrary(library);
    item.SetComponent(component);
    return item;
  }
};

TEST_F(VeloraItemAttachTest, APreviewGoesLastUnderItsParentClippedToTheItemsCharacter) {
  Add(*gizmoDock_);
  ASSERT_TRUE(Item(u"Gizmos", u"Recorder").Attach(gizmoDock_));
  ASSERT_EQ(gizmoDock_->GetChildren().size(), 2u);
  const auto* preview = dynamic_cast<const nuvex::Component*>(gizmoDock_->GetChildren().back());
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->GetComponentClip(), nullptr);
  EXPECT_EQ(preview->GetComponentClip()->GetCharacterName(), u"Recorder");
  EXPECT_TRUE(preview->IsVisible());
  EXPECT_TRUE(preview->IsSmartComponent());
}

TEST_F(VeloraItemAttachTest, WhatCannotBeShownAnswersFalse) {
  struct Case {
    const char* label;
    const char16_t* library;
    const char16_t* component;
    bool parent;
    size_t childrenAfter;  // an unknown character leaves its empty component
  };
  for (const Case& c : {Case{"no parent", u"Gizmos", u"Recorder", false, 0},
                        Case{"unknown character", u"Gizmos", u"Nobody", true, 1},
                        Case{"unknown library", u"Elsewhere", u"Recorder", true, 1}}) {
    nuvex::Asset& dock = *modalDock_;
    for (nuvex::Asset* child : std::vector<nuvex::Asset*>(dock.GetChildren())) child->Detach();
    EXPECT_FALSE(Item(c.library, c.component).Attach(c.parent ? &dock : nullptr)) << c.label;
    EXPECT_EQ(dock.GetChildren().size(), c.childrenAfter) << c.label;
  }
}

// The scene owns the preview: it goes with its parent.
TEST_F(VeloraItemAttachTest, ThePreviewGoesWithItsParent) {
  nuvex::Component& parent = Add(*gizmoDock_);
  ASSERT_TRUE(Item(u"Gizmos", u"Recorder").Attach(&parent));
  const nuvex::Asset* preview = parent.GetChildren().back();
  ASSERT_TRUE(nuvex::Asset::IsAlive(preview));
  components_.clear();
  EXPECT_FALSE(nuvex::Asset::IsAlive(preview));
}

}  // namespace
