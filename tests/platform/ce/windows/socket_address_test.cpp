// Socket files named whatever the length of their folder's path: bound and
// reached under their path where it fits an address, else through a
// descriptor of their folder, which lives no longer than the address.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/windows/internal/socket_address.h"
#include "tests/support/device_fixture.h"
#include "tests/support/forked_holder.h"

namespace {

using ce::detail::SocketAddress;
using velora::testing::TempDeviceRoot;

// The descriptors this process has open.
size_t OpenDescriptors() {
  // Counting the same way before and after a check makes any descriptor the listing itself holds
  // cancel out, so only a change in what the code under test holds shows.
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// folderLength goes to TempDeviceRoot; error is the DWORD that Name must return for that folder
// and name, and ERROR_SUCCESS means the socket must also bind and accept a connection.
struct NamingCase {
  const char* label;
  size_t folderLength;
  std::string name;
  DWORD error;
};

class SocketAddressTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(SocketAddressTest, ASocketIsBoundAndReachedByItsNameOrSaysWhyNot) {
  const NamingCase& c = GetParam();
  TempDeviceRoot folder(c.folderLength);
  const std::filesystem::path path = folder.path() / c.name;
  // Taken after the folder exists, so only what the addresses open is counted against it.
  const size_t before = OpenDescriptors();
  {
    // Both addresses live only inside this block, so the count after it shows whether destroying
    // them released every descriptor they held.
    SocketAddress bound;
    ASSERT_EQ(bound.Name(path), c.error);
    // A failed Name ends the case here; the address must not keep a folder descriptor open when it
    // yields no usable name.
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(OpenDescriptors(), before) << "nothing held for an address that could not be made";
      return;
    }
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(listener, bound.get(), bound.size()), 0) << std::strerror(errno);
    ASSERT_EQ(listen(listener, 1), 0);
    // The socket file must appear at the full path, whichever way Name reached the folder.
    EXPECT_TRUE(std::filesystem::is_socket(path)) << "bound in its own folder, not where the short name points";

    // A second, separate address names the same path, so connecting does not rely on the one that
    // was bound.
    SocketAddress reached;
    ASSERT_EQ(reached.Name(path), static_cast<DWORD>(ERROR_SUCCESS));
    const int sender = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(sender, reached.get(), reached.size()), 0) << std::strerror(errno);
    close(sender);
    close(listener);
  }
  EXPECT_EQ(OpenDescriptors(), before) << "the folder's descriptor goes with the address";
}

// A 120-character name is too long for an address however the folder is reached, and "gone/" puts
// the socket in a subfolder that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocketAddressTest,
    ::testing::Values(NamingCase{"AShortPath", 0, "1-2.sock", ERROR_SUCCESS},
                      NamingCase{"APathJustLongerThanAnAddress", 100, "1234567-123456789012.sock.new", ERROR_SUCCESS},
                      NamingCase{"ADeepFolder", 300, "1-2.sock", ERROR_SUCCESS},
                      NamingCase{"AFolderNearTheLongestPath", PATH_MAX - 100, "1-2.sock", ERROR_SUCCESS},
                      NamingCase{
                          "ANameLongerThanAnAddressHolds", 300, std::string(120, 's'), ERROR_FILENAME_EXCED_RANGE},
                      NamingCase{"AMissingFolder", 300, "gone/1-2.sock", ERROR_FILE_NOT_FOUND}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.label); });

TEST(SocketAddressLimitTest, AProcessWithoutADescriptorForTheFolderSaysSo) {
  TempDeviceRoot folder(300);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // A new descriptor takes the lowest free number, so this one is the first free; a soft limit
  // equal to it leaves no descriptor to open.
  const int next = dup(0);
  ASSERT_GE(next, 0);
  close(next);
  const rlimit spent{static_cast<rlim_t>(next), limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &spent), 0);
  SocketAddress address;
  const DWORD error = address.Name(folder.path() / "1-2.sock");
  // The limit is restored before the check, so a failing expectation does not leave the process
  // unable to open files.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
}

// Where /proc shows no descriptors (here an empty file system over it, in a
// mount namespace of a child's own), a path too long for an address has no
// name at all.
TEST(SocketAddressLimitTest, WithoutProcALongPathCannotBeNamed) {
  TempDeviceRoot folder(300);
  const std::filesystem::path path = folder.path() / "1-2.sock";
  // The namespace and the tmpfs over /proc exist only in the forked child, so the test process
  // keeps its real /proc.
  velora::testing::ForkedHolder child([&path]() -> std::optional<std::string> {
    // Remounting / as private keeps the later tmpfs mount from spreading to other mount
    // namespaces.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
      return "no namespace";
    }
    SocketAddress address;
    // The error goes back as a decimal string, compared below with ERROR_FILENAME_EXCED_RANGE in
    // the same form.
    return std::to_string(address.Name(path));
  });
  ASSERT_TRUE(child.report());
  if (*child.report() == "no namespace") GTEST_SKIP() << "making a mount namespace needs root";
  EXPECT_EQ(*child.report(), std::to_string(ERROR_FILENAME_EXCED_RANGE));
}

}  // namespace
