// velora-device contact list, picture, choose and generate as separate
// processes on a temporary device root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/pim/pim_store.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

class ContactQueryCommandTest : public velora::testing::DeviceTest {
 protected:
  // Puts the tool's path and this test's device root ahead of the words, then runs the tool as its
  // own process.
  ProcessResult Run(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }
  void SetUp() override {
    // Four contacts get OIDs 1 to 4. The third has no FileAs, so it lists with an empty name, and
    // the two Smith entries differ in case to test ordering.
    for (const char* fileAs : {"FileAs=smith, bo", "FileAs=Adams", "FirstName=Nobody", "FileAs=Smith, Al"}) {
      ASSERT_EQ(Run({"contact", "add", fileAs}).exitCode, 0);
    }
  }
};

// Options appended to contact list, together with the exit status and the whole standard output
// expected.
struct ListCase {
  std::vector<std::string> options;
  int exitCode;
  std::string out;
};

class ContactListTest : public ContactQueryCommandTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ContactListTest, PrintsTheContactsInOrder) {
  std::vector<std::string> words = {"contact", "list"};
  words.insert(words.end(), GetParam().options.begin(), GetParam().options.end());
  const ProcessResult result = Run(words);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_EQ(result.out, GetParam().out);
}

// Without --sort, contacts come in OID order. Sorting by FileAs puts the empty one first and
// ignores case, so Smith, Al (4) precedes smith, bo (1); --desc reverses that. The >= "SM" filter
// keeps only the two Smiths, and fileas is accepted in lower case. Comparing FileAs with a number,
// an unknown property or an unknown sort key fails with 1 and prints nothing; a stray word is
// usage, 2.
INSTANTIATE_TEST_SUITE_P(
    Options, ContactListTest,
    ::testing::Values(ListCase{{}, 0, "1\tsmith, bo\n2\tAdams\n3\t\n4\tSmith, Al\n"},
                      ListCase{{"--sort", "FileAs"}, 0, "3\t\n2\tAdams\n4\tSmith, Al\n1\tsmith, bo\n"},
                      ListCase{{"--sort", "FileAs", "--desc"}, 0, "1\tsmith, bo\n4\tSmith, Al\n2\tAdams\n3\t\n"},
                      ListCase{
                          {"--where", "[FileAs] >= \"SM\"", "--sort", "fileas"}, 0, "4\tSmith, Al\n1\tsmith, bo\n"},
                      ListCase{{"--where", "[FileAs] = 3"}, 1, ""}, ListCase{{"--where", "[Nope] = \"x\""}, 1, ""},
                      ListCase{{"--sort", "Nope"}, 1, ""}, ListCase{{"--desc", "extra"}, 2, ""}));

TEST_F(ContactQueryCommandTest, PictureStoresTheFilesBytesAsTheyAre) {
  const auto file = device_.path() / "face.bin";
  std::ofstream(file, std::ios::binary) << std::string("\xFF\xD8\xFF not really a picture", 24);
  ASSERT_EQ(Run({"contact", "picture", "2", file.string()}).exitCode, 0);
  // Show does not print the picture's bytes; it only marks the property as a stream.
  EXPECT_NE(Run({"contact", "show", "2"}).out.find("Picture\t(stream)\n"), std::string::npos);
  pim::PimStore store(device_.path());
  std::vector<uint8_t> bytes;
  // The bytes are read back straight from the store for contact 2 and must match the file byte for
  // byte, the 0xFF bytes included.
  ASSERT_EQ(store.ReadStream(2, 0x00FF0064, &bytes), S_OK);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\xFF\xD8\xFF not really a picture", 24));
  // An unknown contact and a missing file each fail with 1.
  EXPECT_EQ(Run({"contact", "picture", "9", file.string()}).exitCode, 1);
  EXPECT_EQ(Run({"contact", "picture", "2", (device_.path() / "missing").string()}).exitCode, 1);
}

TEST_F(ContactQueryCommandTest, ChooseQueuesTheChoosersNextAnswer) {
  pim::PimStore store(device_.path());
  // oid and property start at values that no answer in this test holds, so each check shows that
  // TakeChoice wrote them.
  int32_t oid = -1;
  pim::CEPROPID property = 1;
  ASSERT_EQ(Run({"contact", "choose", "2", "MobileTelephoneNumber"}).exitCode, 0);
  ASSERT_EQ(store.TakeChoice(&oid, &property), S_OK);
  EXPECT_EQ(oid, 2);
  EXPECT_EQ(property, 0x0096001Fu);
  // Without a property name, the queued answer carries property 0.
  ASSERT_EQ(Run({"contact", "choose", "3"}).exitCode, 0);
  ASSERT_EQ(store.TakeChoice(&oid, &property), S_OK);
  EXPECT_EQ(oid, 3);
  EXPECT_EQ(property, 0u);
  // cancel queues an answer whose OID is 0; its property is not checked.
  ASSERT_EQ(Run({"contact", "choose", "cancel"}).exitCode, 0);
  ASSERT_EQ(store.TakeChoice(&oid, &property), S_OK);
  EXPECT_EQ(oid, 0);
  EXPECT_EQ(Run({"contact", "choose", "9"}).exitCode, 1);
  // An unknown contact or property fails with 1, while a word after cancel is usage, 2.
  EXPECT_EQ(Run({"contact", "choose", "2", "Nope"}).exitCode, 1);
  EXPECT_EQ(Run({"contact", "choose", "cancel", "2"}).exitCode, 2);
}

TEST_F(ContactQueryCommandTest, GenerateMakesTheSameVariedContactsForTheSameCount) {
  std::vector<std::string> lists;
  for (const char* name : {"one", "two"}) {
    const auto root = device_.path() / name;
    // Two fresh device roots each get 60 generated contacts, and their whole list output must be
    // identical.
    std::filesystem::create_directory(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    ASSERT_TRUE(ce::CreateDeviceRoot(root));
    const auto generated =
        RunProgram({ProgramPath("velora-device"), "--device", root.string(), "contact", "generate", "60"});
    ASSERT_EQ(generated.exitCode, 0) << generated.err;
    lists.push_back(RunProgram({ProgramPath("velora-device"), "--device", root.string(), "contact", "list"}).out);
  }
  EXPECT_EQ(lists[0], lists[1]);
  std::set<std::string> names;
  size_t withoutFileAs = 0;
  std::istringstream lines(lists[0]);
  for (std::string line; std::getline(lines, line);) {
    // Each list line is the OID, a tab, then FileAs, which may be empty.
    const std::string fileAs = line.substr(line.find('\t') + 1);
    withoutFileAs += fileAs.empty();
    names.insert(fileAs);
  }
  // More than 50 distinct FileAs values among 60 contacts, with at least one contact lacking a
  // FileAs, show that the generated set is varied.
  EXPECT_GT(names.size(), 50u);
  EXPECT_GT(withoutFileAs, 0u);
  // A count of 0 is refused as usage.
  EXPECT_EQ(Run({"contact", "generate", "0"}).exitCode, 2);
}

}  // namespace
