// The scripts' file downloader against the loopback server: the outcome it
// reports and what the target file holds afterwards, for an answer of 200,
// 304, 404, a closed port, a target that cannot be written and one outside
// the device's file system; a second start while one runs, or after one that
// could not begin; the temporary files a killed download left, beside those
// of other processes and tools, for targets whose names leave the temporary's
// marked name room or not; and the program's tear-down of the client.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "services/net/http/download_temporaries.h"
#include "services/net/http/http_file_downloader.h"
#include "tests/services/net/http/http_client_fixture.h"
#include "tests/support/forked_holder.h"

namespace velora::testing {
namespace {

using HTTP::HttpFileDownloader;
using Velora::Services::HTTP::FileDownloadStatus;

constexpr char kDate[] = "Wed, 21 Oct 2015 07:28:00 GMT";

// A port nobody listens on.
int ClosedPort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

struct Outcome {
  std::vector<FileDownloadStatus> heard;
  bool Done() const { return !heard.empty(); }
  void Take(HttpFileDownloader*, FileDownloadStatus status, LuaFunction) { heard.push_back(status); }
};

class DownloaderTest : public HttpClientTest {
 protected:
  void SetUp() override {
    HttpClientTest::SetUp();
    std::filesystem::create_directories(*ce::MapPath(u"\\My Documents"));
    port_ = AddServer([this](httplib::Server& server) {
              server.Get("/file", [](const httplib::Request&, httplib::Response& response) {
                response.set_content("new body", "text/plain");
              });
              server.Get("/dated", [](const httplib::Request& request, httplib::Response& response) {
                if (request.has_header("If-Modified-Since")) {
                  response.status = 304;
                  return;
                }
                response.set_header("Last-Modified", kDate);
                response.set_content("dated body", "text/plain");
              });
              server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
                gate_.Wait();
                response.set_content("held body", "text/plain");
              });
            }).port();
  }
  void TearDown() override {
    HTTP::WinInetHTTPClient::ReleaseInstance();
    HttpClientTest::TearDown();
  }

  std::unique_ptr<HttpFileDownloader> Downloader(const std::string& url, const std::u16string& target,
                                                 Outcome& outcome) {
    auto downloader = std::make_unique<HttpFileDownloader>(
        zentrix::WebURL(Velora::string::__UTF8ToBString(url.c_str())), zentrix::URL(target.c_str()));
    downloader->OnCompletion.Connect(&outcome, &Outcome::Take);
    return downloader;
  }

  static std::optional<std::string> Contents(const std::u16string& target) {
    const std::optional<std::filesystem::path> path = ce::MapPath(target);
    std::error_code error;
    if (!path || !std::filesystem::exists(*path, error)) return std::nullopt;
    std::ifstream file(*path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static void Write(const std::u16string& target, const std::string& contents) {
    const std::filesystem::path path = *ce::MapPath(target);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }
  static size_t FilesIn(const std::filesystem::path& folder) {
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    return files;
  }
  static bool Wait(const Outcome& outcome) {
    return PumpUntil([&] { return outcome.Done(); });
  }

  std::string Web(const std::string& path) { return Url(port_, path); }

  // Downloads `url` to `target` with a downloader of its own; what its
  // listeners heard, nothing when it did not end in time.
  std::vector<FileDownloadStatus> DownloadOnce(const std::string& url, const std::u16string& target) {
    Outcome outcome;
    auto downloader = Downloader(url, target, outcome);
    downloader->StartDownload();
    return Wait(outcome) ? outcome.heard : std::vector<FileDownloadStatus>{};
  }

  int port_ = 0;
};

const std::u16string kTarget = u"\\My Documents\\download.txt";

struct DownloadCase {
  const char* name;
  std::string path;  // on the loopback server; "closed" for a port nobody listens on
  std::u16string target;
  bool onlyIfModified;
  bool fetchedBefore;  // one download of the same URL went before
  bool earlierFile;    // the target holds "earlier" before
  FileDownloadStatus outcome;
  std::optional<std::string> contents;  // of the target afterwards
};

class DownloadTableTest : public DownloaderTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadTableTest, TheOutcomeAndTheFile) {
  const DownloadCase& c = GetParam();
  const std::string url = c.path == "closed" ? Url(ClosedPort(), "/file") : Web(c.path);
  if (c.fetchedBefore) {
    Outcome first;
    auto before = Downloader(url, c.target, first);
    before->StartDownload();
    ASSERT_TRUE(Wait(first));
    ASSERT_EQ(first.heard.back(), Velora::Services::HTTP::FileDownloadStatus_Success);
  }
  if (c.earlierFile) Write(c.target, "earlier");
  Outcome outcome;
  auto downloader = Downloader(url, c.target, outcome);
  downloader->SetOnlyDownloadIfModified(c.onlyIfModified);
  EXPECT_EQ(downloader->GetOnlyDownloadIfModified(), c.onlyIfModified);
  downloader->StartDownload();
  ASSERT_TRUE(Wait(outcome));
  EXPECT_EQ(outcome.heard, std::vector<FileDownloadStatus>{c.outcome});
  EXPECT_EQ(Contents(c.target), c.contents);
  // No temporary file is left beside the target.
  if (c.contents) {
    EXPECT_EQ(FilesIn(ce::MapPath(c.target)->parent_path()), 1u);
  }
}

using Velora::Services::HTTP::FileDownloadStatus_Failed;
using Velora::Services::HTTP::FileDownloadStatus_NotModified;
using Velora::Services::HTTP::FileDownloadStatus_Success;

INSTANTIATE_TEST_SUITE_P(
    Downloads, DownloadTableTest,
    ::testing::Values(
        DownloadCase{"Ok", "/file", kTarget, false, false, false, FileDownloadStatus_Success, "new body"},
        DownloadCase{
            "OkReplacesAnEarlierFile", "/file", kTarget, false, false, true, FileDownloadStatus_Success, "new body"},
        DownloadCase{"NotModifiedKeepsTheEarlierFile",
                     "/dated",
                     kTarget,
                     true,
                     true,
                     false,
                     FileDownloadStatus_NotModified,
                     "dated body"},
        DownloadCase{"WithoutOnlyIfModifiedItComesAgain",
                     "/dated",
                     kTarget,
                     false,
                     true,
                     false,
                     FileDownloadStatus_Success,
                     "dated body"},
        DownloadCase{"NotFoundKeepsTheEarlierFile",
                     "/missing",
                     kTarget,
                     false,
                     false,
                     true,
                     FileDownloadStatus_Failed,
                     "earlier"},
        DownloadCase{"ClosedPortKeepsTheEarlierFile",
                     "closed",
                     kTarget,
                     false,
                     false,
                     true,
                     FileDownloadStatus_Failed,
                     "earlier"},
        DownloadCase{"UnwritableTarget",
                     "/file",
                     u"\\No Such Folder\\download.txt",
                     false,
                     false,
                     false,
                     FileDownloadStatus_Failed,
                     std::nullopt},
        DownloadCase{"OutsideTheDevice",
                     "/file",
                     u"\\..\\..\\escaped.txt",
                     false,
                     false,
                     false,
                     FileDownloadStatus_Failed,
                     std::nullopt},
        DownloadCase{"TargetNameLongerThanTheFolderTakes",
                     "/file",
                     u"\\" + std::u16string(256, u'a'),
                     false,
                     false,
                     false,
                     FileDownloadStatus_Failed,
                     std::nullopt},
        DownloadCase{"TargetLongerThan260Units",
                     "/file",
                     u"\\" + std::u16string(260, u'a'),
                     false,
                     false,
                     false,
                     FileDownloadStatus_Failed,
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, AnEscapingTargetTouchesNothingOutside) {
  Outcome outcome;
  auto downloader = Downloader(Web("/file"), u"\\..\\..\\escaped.txt", outcome);
  downloader->StartDownload();
  ASSERT_TRUE(Wait(outcome));
  EXPECT_FALSE(std::filesystem::exists(device_.path().parent_path() / "escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists(device_.path() / "escaped.txt"));
}

TEST_F(DownloaderTest, ASecondStartCancelsTheFirstSilentlyUnderANewId) {
  Outcome outcome;
  auto downloader = Downloader(Web("/held"), kTarget, outcome);
  Write(kTarget, "earlier");
  EXPECT_EQ(downloader->GetRequestID(), HttpFileDownloader::kNoRequest);
  downloader->StopDownload();
  downloader->StartDownload();
  const HTTP::RequestID first = downloader->GetRequestID();
  ASSERT_TRUE(
      PumpUntil([&] { return HTTP::WinInetHTTPClient::Instance()->GetStatus(first) == Status::SendingRequest; }));
  downloader->StartDownload();
  EXPECT_NE(downloader->GetRequestID(), first);
  gate_.Open();
  ASSERT_TRUE(Wait(outcome));
  // The second download's completion is the sentinel: the first said nothing.
  EXPECT_EQ(outcome.heard, std::vector<FileDownloadStatus>{FileDownloadStatus_Success});
  EXPECT_EQ(Contents(kTarget), "held body");
}

// A start that cannot make its file fails from the dispatcher, later; that
// failure is the start's own, and a stop or a new start before it comes ends
// it unheard.
struct RestartCase {
  const char* name;
  bool stopFirst;
};

class RestartAfterAFailedStartTest : public DownloaderTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartAfterAFailedStartTest, TheNewStartEndsOnceAndInstallsItsFile) {
  const std::u16string target = u"\\Made Later\\download.txt";
  Outcome outcome;
  auto downloader = Downloader(Web("/file"), target, outcome);
  downloader->StartDownload();
  std::filesystem::create_directories(ce::MapPath(target)->parent_path());
  if (GetParam().stopFirst) downloader->StopDownload();
  downloader->StartDownload();
  ASSERT_TRUE(PumpUntil([&] {
    return std::find(outcome.heard.begin(), outcome.heard.end(), FileDownloadStatus_Success) != outcome.heard.end();
  }));
  EXPECT_EQ(outcome.heard, std::vector<FileDownloadStatus>{FileDownloadStatus_Success});
  EXPECT_EQ(Contents(target), "new body");
}

INSTANTIATE_TEST_SUITE_P(Restarts, RestartAfterAFailedStartTest,
                         ::testing::Values(RestartCase{"StartedAgain", false}, RestartCase{"StoppedThenStarted", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, AStopAfterAFailedStartSilencesItsFailure) {
  Outcome outcome;
  auto downloader = Downloader(Web("/file"), u"\\No Such Folder\\download.txt", outcome);
  downloader->StartDownload();
  downloader->StopDownload();
  // Posted after the failure was: once it has run, the failure would have.
  bool sentinel = false;
  Dispatcher::Post(Dispatcher::Instance().NewOwnerId(), [&sentinel] { sentinel = true; });
  ASSERT_TRUE(PumpUntil([&] { return sentinel; }));
  EXPECT_TRUE(outcome.heard.empty());
}

TEST_F(DownloaderTest, AStartAfterSuccessDownloadsAgain) {
  Outcome outcome;
  auto downloader = Downloader(Web("/file"), kTarget, outcome);
  downloader->StartDownload();
  ASSERT_TRUE(Wait(outcome));
  Write(kTarget, "changed meanwhile");
  downloader->StartDownload();
  ASSERT_TRUE(PumpUntil([&] { return outcome.heard.size() == 2; }));
  EXPECT_EQ(outcome.heard, (std::vector<FileDownloadStatus>{FileDownloadStatus_Success, FileDownloadStatus_Success}));
  EXPECT_EQ(Contents(kTarget), "new body");
}

// Files beside the target whose names are close to a download's temporary:
// only the marked shape that nobody holds is one a download left.
struct LeftFile {
  std::string name;
  enum Kind { kFile, kFolder, kPipe } kind;
  bool removed;
};

TEST_F(DownloaderTest, AStartRemovesTheTemporaryFilesAKilledDownloadLeftAndNothingElse) {
  const std::filesystem::path folder = ce::MapPath(kTarget)->parent_path();
  const std::vector<LeftFile> left = {
      {".download.txt.velora-download.a1B2c3", LeftFile::kFile, true},
      {".download.txt.velora-download.ZZZZZZ", LeftFile::kFile, true},
      // The shape other tools give their own temporaries.
      {".download.txt.a1B2c3", LeftFile::kFile, false},
      {".download.txt.velora-download.a1B2c", LeftFile::kFile, false},
      {".download.txt.velora-download.a1B2c3d", LeftFile::kFile, false},
      {".download.txt.velora-download.a-B2c3", LeftFile::kFile, false},
      {".download.txt.velora-downloaded.a1B2c3", LeftFile::kFile, false},
      {"download.txt.velora-download.a1B2c3", LeftFile::kFile, false},
      {".other.txt.velora-download.a1B2c3", LeftFile::kFile, false},
      {".download.txt.velora-download.folder", LeftFile::kFolder, false},
      // Opening a pipe to lock it must not wait for a writer.
      {".download.txt.velora-download.piping", LeftFile::kPipe, false},
  };
  for (const LeftFile& file : left) {
    switch (file.kind) {
      case LeftFile::kFile: std::ofstream(folder / file.name) << "left"; break;
      case LeftFile::kFolder: std::filesystem::create_directory(folder / file.name); break;
      case LeftFile::kPipe: ASSERT_EQ(mkfifo((folder / file.name).c_str(), 0600), 0); break;
    }
  }
  // A link of that name is not one a download made, though it leads to a file.
  std::filesystem::create_symlink(folder / ".other.txt.velora-download.a1B2c3",
                                  folder / ".download.txt.velora-download.linked");
  Outcome outcome;
  auto downloader = Downloader(Web("/file"), kTarget, outcome);
  downloader->StartDownload();
  ASSERT_TRUE(Wait(outcome));
  EXPECT_EQ(outcome.heard, std::vector<FileDownloadStatus>{FileDownloadStatus_Success});
  for (const LeftFile& file : left) {
    EXPECT_EQ(std::filesystem::exists(folder / file.name), !file.removed) << file.name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(folder / ".download.txt.velora-download.linked"));
}

// A forked copy of the test program that makes a temporary of the target
// through the downloaders' own maker and holds it, as a download still
// writing in another process, until it is killed as a download would be.
std::unique_ptr<ForkedHolder> HoldTemporary(const std::filesystem::path& target) {
  return std::make_unique<ForkedHolder>([target]() -> std::optional<std::string> {
    // Kept, lock and all, until the child dies.
    static std::optional<HTTP::DownloadTemporary> temporary;
    temporary = HTTP::DownloadTemporary::Make(target);
    if (!temporary) return std::nullopt;
    return temporary->path().string();
  });
}

// The file a download of `target` killed in another process left behind;
// none when that download could not make one.
std::optional<std::filesystem::path> LeftByAKilledDownload(const std::filesystem::path& target) {
  const auto killed = HoldTemporary(target);
  killed->Kill();
  return killed->report();
}

TEST_F(DownloaderTest, AStartRemovesAKilledDownloadsFileButNotOneAnotherProcessWritesNorAUsersFile) {
  const std::filesystem::path target = *ce::MapPath(kTarget);
  const std::filesystem::path users = target.parent_path() / ".download.txt.abcdef";
  std::ofstream(users) << "the user's";
  const auto writing = HoldTemporary(target);
  const auto killed = HoldTemporary(target);
  ASSERT_TRUE(writing->report().has_value());
  ASSERT_TRUE(killed->report().has_value());
  const std::filesystem::path writingPath = *writing->report();
  const std::filesystem::path killedPath = *killed->report();
  killed->Kill();
  ASSERT_TRUE(std::filesystem::exists(killedPath)) << "a killed download leaves its file";

  Outcome outcome;
  auto downloader = Downloader(Web("/file"), kTarget, outcome);
  downloader->StartDownload();
  ASSERT_TRUE(Wait(outcome));
  EXPECT_EQ(outcome.heard, std::vector<FileDownloadStatus>{FileDownloadStatus_Success});
  EXPECT_FALSE(std::filesystem::exists(killedPath));
  EXPECT_TRUE(std::filesystem::exists(writingPath));
  std::ifstream file(users);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the user's");
}

// Target names about as long as a temporary's marked name leaves whole: up to
// 231 bytes it keeps the name whole, beyond that it keeps what fits of the
// 255 bytes a name may have. The folder is short so that the device path
// stays within its 260 units.
struct LongNameCase {
  const char* name;
  std::u16string targetName;
  bool shortened;
  friend void PrintTo(const LongNameCase& c, std::ostream* out) { *out << c.name; }
};

class LongTargetNameTest : public DownloaderTest, public ::testing::WithParamInterface<LongNameCase> {};

constexpr char kMarkedEnd[] = ".velora-download.";

TEST_P(LongTargetNameTest, DownloadsAndAStartRemovesAKilledDownloadsFile) {
  const LongNameCase& c = GetParam();
  const std::u16string target = u"\\d\\" + c.targetName;
  const std::filesystem::path path = *ce::MapPath(target);
  std::filesystem::create_directories(path.parent_path());
  const std::optional<std::filesystem::path> killedPath = LeftByAKilledDownload(path);
  ASSERT_TRUE(killedPath.has_value()) << "no temporary for the target";
  ASSERT_TRUE(std::filesystem::exists(*killedPath));

  const std::string name = ce::Utf16ToUtf8(c.targetName);
  const std::string left = killedPath->filename().string();
  const std::string kept = left.substr(0, left.size() - 6 - std::strlen(kMarkedEnd));
  EXPECT_EQ(left.substr(kept.size(), std::strlen(kMarkedEnd)), kMarkedEnd) << left;
  if (c.shortened) {
    // As much of the name as fits, less at most a partial character, then "~"
    // and eight hex digits.
    EXPECT_GE(left.size(), 253u) << left;
    EXPECT_LE(left.size(), 255u) << left;
    EXPECT_TRUE(ce::TryUtf8ToUtf16(left).has_value()) << "cut inside a character: " << left;
    ASSERT_GT(kept.size(), 10u);
    EXPECT_TRUE(name.starts_with(kept.substr(1, kept.size() - 10))) << left;
    EXPECT_EQ(kept[kept.size() - 9], '~') << left;
    EXPECT_EQ(kept.find_first_not_of("0123456789abcdef", kept.size() - 8), std::string::npos) << left;
  } else {
    EXPECT_EQ(kept, "." + name) << left;
  }

  EXPECT_EQ(DownloadOnce(Web("/file"), target), std::vector<FileDownloadStatus>{FileDownloadStatus_Success});
  EXPECT_EQ(Contents(target), "new body");
  EXPECT_FALSE(std::filesystem::exists(*killedPath));
  EXPECT_EQ(FilesIn(path.parent_path()), 1u);
}

// "ab" and 84 three-byte characters: 254 bytes, where the cut falls inside a
// character.
const std::u16string kWideName = u"ab" + std::u16string(84, u'\u4E2D');

INSTANTIATE_TEST_SUITE_P(Names, LongTargetNameTest,
                         ::testing::Values(LongNameCase{"Of200Bytes", std::u16string(200, u'a'), false},
                                           LongNameCase{"Of231Bytes", std::u16string(231, u'a'), false},
                                           LongNameCase{"Of232Bytes", std::u16string(232, u'a'), true},
                                           LongNameCase{"Of255Bytes", std::u16string(255, u'a'), true},
                                           LongNameCase{"Of254BytesInThreeByteCharacters", kWideName, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, ALongTargetsStartLeavesAnotherLongTargetsFileThatSharesItsFirstBytes) {
  const std::u16string shared(231, u'n');
  const std::u16string target = u"\\d\\" + shared + u"-one.txt";
  const std::filesystem::path other = *ce::MapPath(u"\\d\\" + shared + u"-two.txt");
  std::filesystem::create_directories(other.parent_path());
  const std::optional<std::filesystem::path> killedPath = LeftByAKilledDownload(other);
  ASSERT_TRUE(killedPath.has_value()) << "no temporary for the other target";

  EXPECT_EQ(DownloadOnce(Web("/file"), target), std::vector<FileDownloadStatus>{FileDownloadStatus_Success});
  EXPECT_EQ(Contents(target), "new body");
  EXPECT_TRUE(std::filesystem::exists(*killedPath));
}

TEST_F(DownloaderTest, AStartLeavesTheTemporaryFileOfADownloadStillRunningToTheSameTarget) {
  Outcome held;
  auto running = Downloader(Web("/held"), kTarget, held);
  running->StartDownload();
  const HTTP::RequestID id = running->GetRequestID();
  ASSERT_TRUE(PumpUntil([&] { return HTTP::WinInetHTTPClient::Instance()->GetStatus(id) == Status::SendingRequest; }));
  // One request per server is active: the next download asks another.
  const int otherPort = AddServer([](httplib::Server& server) {
                          server.Get("/file", [](const httplib::Request&, httplib::Response& response) {
                            response.set_content("new body", "text/plain");
                          });
                        }).port();
  Outcome next;
  auto downloader = Downloader(Url(otherPort, "/file"), kTarget, next);
  downloader->StartDownload();
  ASSERT_TRUE(Wait(next));
  EXPECT_EQ(Contents(kTarget), "new body");
  gate_.Open();
  ASSERT_TRUE(Wait(held));
  // The running download still had its file to put in place.
  EXPECT_EQ(held.heard, std::vector<FileDownloadStatus>{FileDownloadStatus_Success});
  EXPECT_EQ(Contents(kTarget), "held body");
}

TEST_F(DownloaderTest, TheProgramsTearDownCancelsRunningDownloadsWithoutAWord) {
  Outcome torn;
  auto downloader = Downloader(Web("/held"), kTarget, torn);
  downloader->StartDownload();
  const HTTP::RequestID id = downloader->GetRequestID();
  boost::intrusive_ptr<HTTP::WinInetHTTPClient> before = HTTP::WinInetHTTPClient::Instance();
  ASSERT_TRUE(PumpUntil([&] { return before->GetStatus(id) == Status::SendingRequest; }));
  HTTP::WinInetHTTPClient::ReleaseInstance();
  EXPECT_EQ(before->GetStatus(id), Status::Cancelled);
  // A download on the client made afterwards is the sentinel: the held
  // answer reaches both servers' connections at once.
  Outcome after;
  auto next =
      std::make_unique<HttpFileDownloader>(zentrix::WebURL(Velora::string::__UTF8ToBString(Web("/held").c_str())),
                                           zentrix::URL(u"\\My Documents\\next.txt"));
  EXPECT_NE(HTTP::WinInetHTTPClient::Instance(), before);
  next->StartDownload();
  gate_.Open();
  ASSERT_TRUE(PumpUntil([&] { return Contents(u"\\My Documents\\next.txt").has_value(); }));
  EXPECT_TRUE(torn.heard.empty());
  EXPECT_EQ(Contents(kTarget), std::nullopt);
}

}  // namespace
}  // namespace velora::testing
