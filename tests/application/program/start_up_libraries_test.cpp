// What the shell maps by the time it shows its home page: the video decoder
// and its codecs are loaded only when the album first asks for a video's
// frame, and libcurl with its TLS and other libraries only when the first
// HTTP request is opened, the host's sound libraries only when a sound is
// first played on the host, libxml2 when the first e-mail configuration is
// read, FreeType when the first text is measured and the image libraries
// when a picture is first read or written, so a start pays for none of them.
#include <signal.h>

#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramTest;

// The files of the process's mappings, each once.
std::set<std::string> MappedFilesOf(pid_t pid) {
  std::set<std::string> files;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (const size_t at = line.find('/'); at != std::string::npos) files.insert(line.substr(at));
  }
  return files;
}

using StartUpLibrariesTest = ProgramTest;

TEST_F(StartUpLibrariesTest, TheHomePageMapsNoVideoDecoderNorHttpLibrary) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  const std::set<std::string> files = MappedFilesOf(shell.pid());
  ASSERT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& file) {
    return file.find("/liblua5.1-c++.so") != std::string::npos;
  })) << "the maps were read";
  for (const char* library : {"/libffmpegthumbnailer.so",
                              "/libavcodec.so",
                              "/libavformat.so",
                              "/libcurl.so",
                              "/libgnutls.so",
                              "/libssl.so",
                              "/libcrypto.so",
                              "/libsndfile.so",
                              "/libasound.so",
                              "/libxml2.so",
                              "/libfreetype.so",
                              "/libjpeg.so",
                              "/libpng16.so",
                              "/libgif.so",
                              "/libexif.so"}) {
    for (const std::string& file : files) EXPECT_EQ(file.find(library), std::string::npos) << file;
  }
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
