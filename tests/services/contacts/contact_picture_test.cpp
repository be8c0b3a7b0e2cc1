// Contact pictures: stored from image files at the size the phone keeps
// (never enlarged), decoded once into a square texture with its texture
// coordinates, and no picture, never a failure, from bytes that are none.
#include <string>
#include <vector>

#include "platform/imaging/decoder.h"
#include "platform/pim/property_stream.h"
#include "services/contacts/contact_property_table.h"
#include "tests/services/contacts/contacts_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using velora::testing::ContactsTest;
using velora::testing::Gradient;
using velora::testing::LogLine;
using velora::testing::PixelAt;
using namespace Velora::services::contacts;

// EXPECT_EQ does not stop the test, so on an encoding failure the caller gets whatever bytes were
// produced, possibly none.
std::vector<uint8_t> Png(const imaging::Bitmap& bitmap) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(imaging::Encode(bitmap, imaging::Codec::Png, {}, bytes), S_OK);
  return bytes;
}

class ContactPictureTest : public ContactsTest {
 protected:
  // The contact's picture stream holds exactly these bytes.
  void StoreBytes(PoomContact& contact, const std::vector<uint8_t>& bytes) {
    // The stream is written, committed, and then the item saved, in that order, so the bytes reach
    // the store before anything reads them back.
    boost::intrusive_ptr<pim::PropertyStream> stream;
    ASSERT_EQ(contact.GetItem()->OpenProperty(ContactPropertyTable()[Picture].poomId, pim::GENERIC_WRITE, &stream),
              S_OK);
    ULONG written = 0;
    ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    ASSERT_EQ(stream->Commit(0), S_OK);
    ASSERT_EQ(contact.GetItem()->Save(), S_OK);
  }
  // Counts lines whose text and level both match exactly.
  int Lines(std::u16string_view text, int level) {
    int count = 0;
    for (const LogLine& line : log_.Lines()) count += line.text == text && line.level == level;
    return count;
  }
};

// A source size and the size the stored JPEG must decode to.
struct StoredSizeCase {
  int32_t width, height;
  int32_t storedWidth, storedHeight;
};

class StoredPictureSizeTest : public ContactPictureTest, public ::testing::WithParamInterface<StoredSizeCase> {};

// Worked case: 640x480 has shorter side 480, scaled to 256, so the width becomes 640 × 256 / 480 =
// 341.3, stored as 341. 257x10 and 200x300 have a shorter side already at most 256 and keep their
// size.
TEST_P(StoredPictureSizeTest, ShorterSideIsAtMost256AndNothingIsEnlarged) {
  const StoredSizeCase& c = GetParam();
  velora::testing::WritePicture(u"\\My Documents\\face.png", Gradient(c.width, c.height));
  auto contact = Stored({Text(FirstName, u"Ann")});
  ASSERT_EQ(contact->SetPictureByPath(u"\\My Documents\\face.png"), SetPropertyResult::Success);
  ContactProperty picture(Picture);
  // Read back through Fresh so the bytes checked are the ones the store holds.
  Fresh(*contact)->GetProperty(&picture);
  ASSERT_TRUE(picture.IsByteArray());
  const ByteArray& bytes = picture.GetByteArray();
  // Stored as JPEG.
  ASSERT_GE(bytes.length, 3u);
  EXPECT_EQ(bytes.bytes[0], 0xFF);
  EXPECT_EQ(bytes.bytes[1], 0xD8);
  imaging::Bitmap decoded;
  // Decoding the stored bytes gives the dimensions that were actually written.
  ASSERT_EQ(imaging::DecodeImage(std::span<const uint8_t>(bytes.bytes.get(), bytes.length), decoded), S_OK);
  EXPECT_EQ(decoded.Width(), c.storedWidth);
  EXPECT_EQ(decoded.Height(), c.storedHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredPictureSizeTest,
                         ::testing::Values(StoredSizeCase{640, 480, 341, 256}, StoredSizeCase{480, 640, 256, 341},
                                           StoredSizeCase{200, 300, 200, 300}, StoredSizeCase{300, 200, 300, 200},
                                           StoredSizeCase{257, 10, 257, 10}));

// Both failures, a missing file and a contact with no item, report WriteFailed and leave the
// stored contact without a picture.
TEST_F(ContactPictureTest, NoFileOrNoItemStoresNothing) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  EXPECT_EQ(contact->SetPictureByPath(u"\\My Documents\\missing.png"), SetPropertyResult::WriteFailed);
  velora::testing::WritePicture(u"\\My Documents\\face.png", Gradient(10, 10));
  PoomContact detached(nullptr);
  EXPECT_EQ(detached.SetPictureByPath(u"\\My Documents\\face.png"), SetPropertyResult::WriteFailed);
  EXPECT_FALSE(Fresh(*contact)->GetPicture().set);
}

TEST_F(ContactPictureTest, AWidePictureIsCutToItsMiddleSquare) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  StoreBytes(*contact, Png(Gradient(300, 200)));
  // GetPicture decodes the stored PNG; the 300x200 source is cut to a 200x200 middle square inside
  // a 256x256 texture.
  const auto picture = contact->GetPicture();
  ASSERT_TRUE(picture.set);
  const auto& texture = picture.value.GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 256);
  EXPECT_EQ(texture->GetHeight(), 256);
  // 200 of 256 texels hold the picture: 200/256 in 16.16.
  EXPECT_EQ(picture.value.GetUV(), (nuvex::RectF{0, 0, 51200, 51200}));
  // The gradient's blue is x: the square runs from x 50 to x 249.
  EXPECT_NEAR(PixelAt(texture->GetPixels(), 0, 100).b, 50, 2);
  EXPECT_NEAR(PixelAt(texture->GetPixels(), 255, 100).b, 249, 2);
  // Decoded once: the same texture again.
  EXPECT_EQ(contact->GetPicture().value.GetTexture(), texture);
}

// 40000 bytes is over 32767; the zero padding after the PNG still decodes, so the picture is used
// while the size line is logged at level 0 and two warnings at level 3.
TEST_F(ContactPictureTest, APictureOfMoreThan32767BytesIsUsedWithTwoWarnings) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  std::vector<uint8_t> bytes = Png(Gradient(100, 100));
  // The PNG must be shorter than 40000 so resize only appends zeros and never cuts the image.
  ASSERT_LT(bytes.size(), 40000u);
  bytes.resize(40000, 0);
  StoreBytes(*contact, bytes);
  EXPECT_TRUE(contact->GetPicture().set);
  EXPECT_EQ(Lines(u"Picture is 40000 bytes large\n", 0), 1);
  EXPECT_EQ(Lines(u"!!! Picture may be too large to sync !!!\n", 3), 1);
  EXPECT_EQ(Lines(u"\tIf you are using an older build try re-saving the picture\n", 3), 1);
}

// bytes is a function so each case builds its data when the test runs, after the fixture is set
// up.
struct BadPictureCase {
  const char* name;
  std::vector<uint8_t> (*bytes)();
};

class NoPictureTest : public ContactPictureTest, public ::testing::WithParamInterface<BadPictureCase> {};

TEST_P(NoPictureTest, GivesNoPicture) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  StoreBytes(*contact, GetParam().bytes());
  EXPECT_FALSE(contact->GetPicture().set);
  // Exactly one timing line even when decoding fails: the retrieval is attempted and logged once.
  int timings = 0;
  for (const LogLine& line : log_.Lines()) timings += line.text.starts_with(u"Retrieved contact picture in ");
  EXPECT_EQ(timings, 1);
}

INSTANTIATE_TEST_SUITE_P(Damaged, NoPictureTest,
                         ::testing::Values(BadPictureCase{"NotAnImage",
                                                          [] {
                                                            // Four bytes of no image format.
                                                            return std::vector<uint8_t>{'n', 'o', 'p', 'e'};
                                                          }},
                                           BadPictureCase{"TruncatedPng",
                                                          [] {
                                                            auto bytes = Png(Gradient(20, 20));
                                                            // Halving keeps the PNG's start but cuts its image
                                                            // data.
                                                            bytes.resize(bytes.size() / 2);
                                                            return bytes;
                                                          }},
                                           BadPictureCase{"WiderThan4096", [] { return Png(Gradient(4097, 1)); }},
                                           BadPictureCase{"TallerThan4096", [] { return Png(Gradient(1, 4097)); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A contact whose picture stream was never written reads as unset, not as a failure.
TEST_F(ContactPictureTest, AContactWithoutAPictureHasNone) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  EXPECT_FALSE(contact->GetPicture().set);
}

}  // namespace
