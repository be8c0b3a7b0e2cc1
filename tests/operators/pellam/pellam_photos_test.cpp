// The photo upload status against the fake photo library.
#include "operators/pellam/pellam_photos.h"

#include <gtest/gtest.h>

#include "tests/operators/pellam/companion_fixture.h"

namespace {

using Velora::Operators::Pellam::PellamPhotos;

class PellamPhotosTest : public velora::testing::PellamCompanionTest {
 protected:
  // Every call asks about the same file.
  static int32_t Status() { return PellamPhotos::GetStatus(Velora::string(u"\\My Documents\\beach.jpg")); }
};

TEST_F(PellamPhotosTest, WithoutTheLibraryEveryCallAnswersMinusOneUntilItIsPutOnTheDevice) {
  SetNumber(kPhotoUpload, u"Status", 3);
  // The second call is also -1, and the journal shows that the library was never asked.
  EXPECT_EQ(Status(), -1);
  EXPECT_EQ(Status(), -1);
  EXPECT_TRUE(Journal("companion photo").empty());
  AddCompanion("photo-upload");
  // Absence is not remembered: once the library is added, the next call reaches it and gets the
  // stored status.
  EXPECT_EQ(Status(), 3);
  EXPECT_EQ(Journal("companion photo"), std::vector<std::string>{"companion photo \\My Documents\\beach.jpg"});
}

TEST_F(PellamPhotosTest, TheStatusWordIsAnsweredOnlyWhenTheLibrarySucceeds) {
  AddCompanion("photo-upload");
  const struct {
    DWORD answer;
    DWORD status;
    int32_t expected;
  } cases[] = {
      {1, 0, 0},  // a status of 0 is no failure
      {1, 2, 2},
      {7, 5, 5},            // any non-zero answer is success
      {1, 0xFFFFFFFE, -2},  // the word is signed
      {0, 4, -1},
  };
  for (const auto& [answer, status, expected] : cases) {
    SetNumber(kPhotoUpload, u"Answer", answer);
    SetNumber(kPhotoUpload, u"Status", status);
    EXPECT_EQ(Status(), expected) << answer << " " << status;
  }
}

}  // namespace
