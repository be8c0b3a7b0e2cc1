// What a second start says when no shell took its command line, from what
// the passes of its wait found: an earlier finding is not hidden by a later
// pass, a failed look-up is named as one, and a shell that did not answer in
// time may still act on the text, which the line says.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "application/shell/handover_findings.h"
#include "platform/ce/text.h"

namespace {

using Velora::HandOverFindings;
using Velora::HandOverPass;

constexpr UINT kWait = 5000;
constexpr DWORD kTooManyOpenFiles = 4;
constexpr DWORD kNoThread = 164;
constexpr DWORD kNoMemory = 8;

struct Case {
  const char* name;
  std::vector<std::pair<HandOverPass, DWORD>> passes;
  // Whether the last pass ends the hand-over; every earlier one lets it look again.
  bool ends;
  std::string said;

  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class HandOverFindingsTest : public ::testing::TestWithParam<Case> {};

TEST_P(HandOverFindingsTest, TheLineSaysWhatTheWholeWaitFound) {
  HandOverFindings findings;
  const auto& passes = GetParam().passes;
  for (size_t i = 0; i < passes.size(); ++i) {
    const bool ended = findings.Take(passes[i].first, passes[i].second);
    EXPECT_EQ(ended, i + 1 == passes.size() && GetParam().ends) << "pass " << i;
  }
  EXPECT_EQ(ce::Utf16ToUtf8(findings.Line(u"--switchtopage Velora://favourites.page", kWait)), GetParam().said);
}

constexpr char kNotTaken[] = "No running shell took the command line \"--switchtopage Velora://favourites.page\": ";

std::string NotTaken(const std::string& why) { return kNotTaken + why + "\n"; }

const std::string kNoneCameUp = NotTaken("none came up within 5000 ms");
const std::string kWent = NotTaken("the shell's window went before it reached it");
const std::string kLookUpFailed = NotTaken("the shell's window could not be looked for: out of descriptors (error 4)");
const std::string kTimedOut =
    "The running shell did not answer within the 5000 ms waited for it: it may still act on the command line "
    "\"--switchtopage Velora://favourites.page\", so starting again with it could hand it over twice\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverFindingsTest,
    ::testing::Values(
        Case{"NoneThereAtAll", {{HandOverPass::kNoneFound, 0}, {HandOverPass::kNoneFound, 0}}, false, kNoneCameUp},
        Case{"WentThenNoneThere",
             {{HandOverPass::kWindowWent, 0}, {HandOverPass::kNoneFound, 0}, {HandOverPass::kNoneFound, 0}},
             false,
             kWent},
        Case{"LookUpFailedThenNoneThere",
             {{HandOverPass::kLookUpFailed, kTooManyOpenFiles}, {HandOverPass::kNoneFound, 0}},
             false,
             kLookUpFailed},
        Case{"NoneThereThenLookUpFailed",
             {{HandOverPass::kNoneFound, 0}, {HandOverPass::kLookUpFailed, kTooManyOpenFiles}},
             false,
             kLookUpFailed},
        Case{"WentThenLookUpFailed",
             {{HandOverPass::kWindowWent, 0},
              {HandOverPass::kLookUpFailed, kTooManyOpenFiles},
              {HandOverPass::kNoneFound, 0}},
             false,
             NotTaken("the shell's window went before it reached it, and another could not be looked for: out of "
                      "descriptors (error 4)")},
        Case{"LookUpFailedThenWent",
             {{HandOverPass::kLookUpFailed, kTooManyOpenFiles}, {HandOverPass::kWindowWent, 0}},
             false,
             kWent},
        Case{"UnreachedThenNoneThere",
             {{HandOverPass::kUnreached, kTooManyOpenFiles}, {HandOverPass::kNoneFound, 0}},
             false,
             NotTaken("the shell's window could not be reached: out of descriptors (error 4)")},
        // What ran out is named: a thread or memory as descriptors.
        Case{"UnreachedForWantOfAThread",
             {{HandOverPass::kUnreached, kNoThread}, {HandOverPass::kNoneFound, 0}},
             false,
             NotTaken("the shell's window could not be reached: no thread could be started, the user's limit on "
                      "processes is reached (error 164)")},
        Case{"LookUpFailedForWantOfMemory",
             {{HandOverPass::kLookUpFailed, kNoMemory}},
             false,
             NotTaken("the shell's window could not be looked for: out of memory (error 8)")},
        Case{"LookUpFailedThenUnreached",
             {{HandOverPass::kLookUpFailed, kTooManyOpenFiles}, {HandOverPass::kUnreached, kTooManyOpenFiles}},
             false,
             NotTaken("the shell's window could not be reached: out of descriptors (error 4)")},
        Case{"WentThenUnreached",
             {{HandOverPass::kWindowWent, 0}, {HandOverPass::kUnreached, kTooManyOpenFiles}},
             false,
             NotTaken("the shell's window went before it reached it, and another could not be reached: out of "
                      "descriptors (error 4)")},
        Case{"TimedOut", {{HandOverPass::kTimedOut, 0}}, true, kTimedOut},
        Case{"WentThenTimedOut", {{HandOverPass::kWindowWent, 0}, {HandOverPass::kTimedOut, 0}}, true, kTimedOut},
        Case{"Refused",
             {{HandOverPass::kNoneFound, 0}, {HandOverPass::kRefused, 5}},
             true,
             NotTaken("its window refused it: access denied (error 5)")}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A start that could not make the single-instance mutex hands its text over
// as a second start does; when no shell took it, the line says why this
// start did not become the shell either. A shell that did not answer in time
// is there, so nothing more is said then.
TEST(HandOverFindingsMutexTest, AStartWithoutTheMutexSaysWhyItIsNoShellEither) {
  HandOverFindings none;
  none.Take(HandOverPass::kNoneFound);
  EXPECT_EQ(ce::Utf16ToUtf8(none.Line(u"--switchtopage Velora://favourites.page", kWait, kTooManyOpenFiles)),
            NotTaken("none came up within 5000 ms; nor can this start be the shell, as its single-instance mutex "
                     "cannot be made: out of descriptors (error 4)"));
  HandOverFindings stalled;
  stalled.Take(HandOverPass::kTimedOut);
  EXPECT_EQ(ce::Utf16ToUtf8(stalled.Line(u"--switchtopage Velora://favourites.page", kWait, kTooManyOpenFiles)),
            kTimedOut);
}

}  // namespace
