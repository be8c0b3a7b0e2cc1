// The launcher's page previews once the shell has its main movie: each is
// offered to the main movie as a referenced library, so that a page item's
// preview can be clipped to its characters, and none after the shell went.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/nuvex/library_manager.h"
#include "services/launcher/preview_movies.h"
#include "tests/support/application/page_movie.h"

namespace {

using Zeq::Services::Launcher::PreviewMovies;

class LauncherPreviewsTest : public velora::testing::PagesTest {
 protected:
  void SetUp() override {
    StartOnHomeWithDialogs();
    // A preview movie in \Windows\, as the sample's are: the pages movie will do.
    const auto fs = device_.path() / "fs";
    std::filesystem::create_directories(fs / "Windows");
    std::filesystem::copy_file(fs / "Program Files" / "Velora" / "pages.nuvex",
                               fs / "Windows" / "launcher-preview-test.nuvex");
  }
};

TEST_F(LauncherPreviewsTest, APreviewBecomesALibraryOfTheMainMovie) {
  EXPECT_EQ(Movie().GetLibraryManager().GetLibrary(u"\\Windows\\launcher-preview-test.nuvex"), nullptr);
  ASSERT_NE(PreviewMovies::Instance().Get(u"launcher-preview-test.nuvex"), nullptr);
  EXPECT_NE(Movie().GetLibraryManager().GetLibrary(u"\\Windows\\launcher-preview-test.nuvex"), nullptr);
}

}  // namespace
