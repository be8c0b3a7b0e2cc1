// A page's components shown in a dock of the main movie, their characters
// taken from movies loaded for their libraries.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "application/pages/component_reference.h"
#include "application/pages/config_deserializer.h"
#include "application/pages/configuration.h"
#include "application/pages/page.h"
#include "platform/nuvex/library.h"
#include "tests/support/application/config_files.h"
#include "tests/support/application/shell_fixture.h"
#include "tools/velora-movie/pack.h"

namespace {

using velora::testing::ParseConfig;

// Device path of the packed clock movie, matching the file BuildClockMovie writes under the device
// root's fs folder; Registered looks the library up by this path.
constexpr char16_t kClockPath[] = u"\\Program Files\\Velora\\Components\\clock.nuvex";

// Source files of the clock movie keyed by relative path: the manifest declares one library,
// "Clocks", with one character, "Face", backed by face.lua, so any other component name refers to
// a character the movie lacks.
const std::map<std::string, std::string> kClockMovie = {
    {"manifest.json", R"({
  "name": "Clock",
  "libraries": [{"name": "Clocks", "characters": [{"name": "Face", "script": "face.lua"}]}],
  "locales": {"en-us": {}}
})"},
    {"face.lua", "local clip = ...\n"},
};

// Each test starts the shell and finds the dock in SetUp; BuildClockMovie must run before any
// Attach that is expected to succeed, and ClockPage builds a page whose reference points at the
// packed movie.
class PageAttachTest : public velora::testing::ShellTest {
 protected:
  void SetUp() override {
    Start();
    // Page::Attach adds components as children of this asset, so SetUp stops the test when the
    // main movie has no GizmoDock.
    dock_ = Movie().GetRoot().FindFirst(u"GizmoDock");
    ASSERT_NE(dock_, nullptr);
  }

  // Packs the clock movie into the Components folder beside the program.
  void BuildClockMovie() {
    const auto source = device_.path() / "fs" / "Sources" / "clock";
    for (const auto& [relative, content] : kClockMovie) {
      std::filesystem::create_directories(source);
      // Binary mode keeps each source file byte for byte, with no newline translation.
      std::ofstream(source / relative, std::ios::binary) << content;
    }
    std::string error;
    // When packing fails, packed is empty and error holds the reason, which the assertion prints.
    const auto packed = velora::movie::PackMovieDirectory(source, error);
    ASSERT_TRUE(packed) << error;
    const auto folder = device_.path() / "fs" / "Program Files" / "Velora" / "Components";
    std::filesystem::create_directories(folder);
    // The page's relative NuvexPath, Components\clock.nuvex, is expected to find this file, which
    // is also the file at kClockPath.
    std::ofstream(folder / "clock.nuvex", std::ios::binary) << *packed;
  }

  // A page whose component "page" is the character `component` of the clock movie.
  std::unique_ptr<Velora::Page> ClockPage(const std::string& component = "Face") {
    auto page = std::make_unique<Velora::Page>();
    // The component name goes straight into the Component attribute, so ClockPage("Hands") yields
    // a reference to a character the clock movie does not define.
    Velora::ConfigDeserializer deserializer(ParseConfig(
        R"(<Page Order="1" PackageName="Clock"><ComponentReference Name="page" NuvexPath="Components\clock.nuvex"
             SmartComponent="true" Component=")" +
        component + R"("/></Page>)"));
    page->Deserialize(deserializer);
    return page;
  }

  // Null while the library manager holds no library at kClockPath.
  nuvex::Library* Registered() { return Movie().GetLibraryManager().GetLibrary(kClockPath); }

  // Set in SetUp and non-null in every test body.
  nuvex::Asset* dock_ = nullptr;
};

TEST_F(PageAttachTest, AMovieAlreadyRegisteredWithTheHostIsNotLoadedAgain) {
  BuildClockMovie();
  std::shared_ptr<nuvex::Movie> loaded;
  ASSERT_TRUE(App().LoadMovie(zentrix::URL(kClockPath), true, loaded));
  // The movie is loaded and registered by hand, so Attach must find this library instead of
  // loading the file again.
  Movie().GetLibraryManager().AddReferencedLibrary(loaded);

  const auto page = ClockPage();
  Velora::ComponentReference* reference = page->ComponentExists(u"page");
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->Attach(Movie()), loaded->GetLibrary());
  // Once removed, the host holds no other copy that a second load would have added.
  ASSERT_TRUE(Movie().GetLibraryManager().RemoveReferencedLibrary(kClockPath));
  EXPECT_EQ(Registered(), nullptr);
}

TEST_F(PageAttachTest, AnUnknownMovieIsLoadedOnceAndRegistered) {
  BuildClockMovie();
  const auto page = ClockPage();
  Velora::ComponentReference& reference = *page->ComponentExists(u"page");
  // The first Attach loads the movie and registers its library; a second Attach returns the same
  // pointer without another load.
  nuvex::Library* library = reference.Attach(Movie());
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->GetName(), u"Clocks");
  EXPECT_EQ(Registered(), library);
  EXPECT_EQ(reference.Attach(Movie()), library);
}

TEST_F(PageAttachTest, AMissingMovieCannotBeAttached) {
  const auto page = ClockPage();
  try {
    // No BuildClockMovie here, so the file is absent and Attach is expected to throw
    // std::runtime_error.
    page->ComponentExists(u"page")->Attach(Movie());
    ADD_FAILURE() << "attached without a movie";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Velora::ComponentReference::Attach could not load it's referenced movie.");
  }
}

TEST_F(PageAttachTest, AttachByNamePutsTheComponentLastInTheDockWithItsCharacter) {
  BuildClockMovie();
  // AddProbe leaves one child in the dock, which is why the count is two after the attach and one
  // after the detach.
  AddProbe();
  const auto page = ClockPage();

  nuvex::Component* component = page->Attach(u"page", *dock_);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(page->ComponentExists(u"page")->GetAttached(), component);
  EXPECT_EQ(dock_->GetChildren().size(), 2u);
  EXPECT_EQ(dock_->GetChildren().back(), component);
  EXPECT_TRUE(component->IsSmartComponent());
  ASSERT_NE(component->GetComponentClip(), nullptr);
  EXPECT_EQ(component->GetComponentClip()->GetLibraryName(), u"Clocks");
  EXPECT_EQ(component->GetComponentClip()->GetCharacterName(), u"Face");

  // One component per reference at a time; unknown names attach nothing.
  EXPECT_EQ(page->Attach(u"page", *dock_), nullptr);
  EXPECT_EQ(page->Attach(u"none", *dock_), nullptr);
  EXPECT_EQ(dock_->GetChildren().size(), 2u);

  // Detach removes the component from the dock and unregisters the clock library; repeating it or
  // naming an unknown reference changes nothing.
  page->Detach(u"page", *dock_);
  EXPECT_EQ(page->ComponentExists(u"page")->GetAttached(), nullptr);
  EXPECT_EQ(dock_->GetChildren().size(), 1u);
  EXPECT_EQ(Registered(), nullptr);
  page->Detach(u"page", *dock_);
  page->Detach(u"none", *dock_);
  EXPECT_EQ(dock_->GetChildren().size(), 1u);

  // Detached, it can be shown again.
  EXPECT_NE(page->Attach(u"page", *dock_), nullptr);
}

TEST_F(PageAttachTest, AMissingCharacterLeavesTheComponentAttachedForDetach) {
  BuildClockMovie();
  // "Hands" is not in the manifest, so setting the character fails after the component has already
  // been added to the dock.
  const auto page = ClockPage("Hands");
  try {
    page->Attach(u"page", *dock_);
    ADD_FAILURE() << "attached without a character";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Page::Attach could not set the GizmoRoot character on the root component");
  }
  nuvex::Component* component = page->ComponentExists(u"page")->GetAttached();
  ASSERT_NE(component, nullptr);
  ASSERT_EQ(dock_->GetChildren().size(), 1u);
  EXPECT_EQ(dock_->GetChildren().front(), component);
  // Detach still clears this half-attached component, leaving the dock empty.
  page->Detach(u"page", *dock_);
  EXPECT_TRUE(dock_->GetChildren().empty());
}

// The page comes from a configuration file and is never detached, so shell teardown must cope with
// the component still in the dock.
TEST_F(PageAttachTest, AComponentStillShownWhenTheShellEndsGoesWithIt) {
  BuildClockMovie();
  velora::testing::WriteConfigFile(device_.path(), velora::testing::Utf16File(R"(<Velora NuvexPath="Velora.nv">
    <Navigation><PageGroup><Page Name="clock.page" Order="1" PackageName="Clock">
      <ComponentReference Name="page" NuvexPath="Components\clock.nuvex" Component="Face"/>
    </Page></PageGroup></Navigation></Velora>)"));
  Velora::LoadConfiguration(App());
  Velora::Page& page = *App().GetNavigation()->GetPageGroup()->GetPages().at(u"clock.page");
  ASSERT_NE(page.Attach(u"page", *dock_), nullptr);
  EXPECT_EQ(dock_->GetChildren().size(), 1u);
}

}  // namespace
