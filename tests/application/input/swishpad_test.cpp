/*
 * Checks how Swishpad turns a pen-down and a later pen-up into a directional flick. The pen-up
 * returns true only when a listener marks the flick handled, and only then does OnSwipeComplete
 * report a code with the end point. Listener records every direction signal and may claim it, and
 * the fixture's Stroke helper feeds one down/up pair. The table test builds a new pad for each
 * case to pin the distance thresholds, tie-breaking and enable flags. The remaining tests cover
 * the remembered start point, disabling, and messages that are never taken.
 */
#include "application/input/swishpad.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ce/windows/windows.h"
#include "tests/support/foundation/log_capture.h"

namespace {

using Velora::Services::Swishpad::Swishpad;

// Listens to every direction; takes the flicks while `take` is set.
class Listener {
 public:
  explicit Listener(Swishpad& pad) {
    pad.OnUp.Connect(this, &Listener::Up);
    pad.OnDown.Connect(this, &Listener::Down);
    pad.OnLeft.Connect(this, &Listener::Left);
    pad.OnRight.Connect(this, &Listener::Right);
    pad.OnSwipeComplete.Connect(this, &Listener::Complete);
  }

  // When false, the listener still records each direction but leaves handled untouched, so the pad
  // sees that nobody took the flick.
  bool take = true;
  std::vector<std::string> fired;
  // The out-param's value at the moment each direction fired, read before this listener sets it.
  std::vector<bool> handledOnEntry;
  // One (code, x, y) per OnSwipeComplete, which the tests see only after a flick was taken.
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> completed;

 private:
  // Records the direction and the incoming handled value first, so a later claim by this listener
  // does not hide what the pad passed in.
  void Record(const char* direction, out_param<bool>* handled) {
    fired.push_back(direction);
    handledOnEntry.push_back(handled->get());
    if (take) handled->set(true);
  }
  void Up(out_param<bool>* handled) { Record("up", handled); }
  void Down(out_param<bool>* handled) { Record("down", handled); }
  void Left(out_param<bool>* handled) { Record("left", handled); }
  void Right(out_param<bool>* handled) { Record("right", handled); }
  void Complete(uint32_t code, int32_t x, int32_t y) { completed.emplace_back(code, x, y); }
};

class SwishpadTest : public ::testing::Test {
 protected:
  // The pen-down is expected never to be taken, so the result is the pen-up's: true only when a
  // listener took the flick.
  bool Stroke(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    EXPECT_FALSE(pad_.ProcessPen(WM_LBUTTONDOWN, fromX, fromY));
    return pad_.ProcessPen(WM_LBUTTONUP, toX, toY);
  }

  velora::testing::LogCapture log_;
  // Declared after log_ and before listener_. Members are built in declaration order, so the pad
  // gets an existing log channel and the listener connects to a pad that is already built.
  Swishpad pad_{log_.Channel(u"Swishpad")};
  Listener listener_{pad_};
};

struct FlickCase {
  const char* name;
  int32_t fromX, fromY, toX, toY;
  bool horizontal, vertical;
  const char* direction;  // null: no flick
  // The value OnSwipeComplete must report; it is 0 where no flick is expected and is then never
  // compared.
  uint32_t code;
};

// Horizontal strokes need more than 100 units and vertical ones more than 50, so 100→200 fails and
// 100→201 flicks. Horizontal signals are mirrored: moving right fires OnLeft with 231, and moving
// left fires OnRight with 230, while down gives 228 and up 229. A tie goes to the horizontal test,
// so 60×60 gives nothing and 120×120 gives left. A vertical distance one larger, as in 60×61,
// wins. With horizontal off, a tie still fails rather than falling back to vertical.
const FlickCase kFlicks[] = {
    {"to the right is OnLeft", 100, 300, 250, 300, true, true, "left", 231},
    {"to the left is OnRight", 250, 300, 100, 300, true, true, "right", 230},
    {"100 to the right is too short", 100, 300, 200, 300, true, true, nullptr, 0},
    {"101 to the right", 100, 300, 201, 300, true, true, "left", 231},
    {"100 to the left is too short", 201, 300, 101, 300, true, true, nullptr, 0},
    {"101 to the left", 201, 300, 100, 300, true, true, "right", 230},
    {"downwards is OnDown", 100, 100, 100, 160, true, true, "down", 228},
    {"upwards is OnUp", 100, 160, 100, 100, true, true, "up", 229},
    {"50 down is too short", 100, 100, 100, 150, true, true, nullptr, 0},
    {"51 down", 100, 100, 100, 151, true, true, "down", 228},
    {"50 up is too short", 100, 150, 100, 100, true, true, nullptr, 0},
    {"51 up", 100, 151, 100, 100, true, true, "up", 229},
    {"short diagonal tie is nothing", 100, 100, 160, 160, true, true, nullptr, 0},
    {"long diagonal tie is horizontal", 100, 100, 220, 220, true, true, "left", 231},
    {"long diagonal tie leftwards", 220, 220, 100, 100, true, true, "right", 230},
    {"tie at 101 is horizontal", 100, 100, 201, 201, true, true, "left", 231},
    {"vertical strictly larger wins", 100, 100, 201, 202, true, true, "down", 228},
    {"vertical one more than a short horizontal", 100, 100, 160, 161, true, true, "down", 228},
    {"horizontal off: horizontal stroke fails the vertical test", 100, 300, 250, 300, false, true, nullptr, 0},
    {"horizontal off: long tie fails the vertical test", 100, 100, 220, 220, false, true, nullptr, 0},
    {"horizontal off: vertical still flicks", 100, 100, 100, 160, false, true, "down", 228},
    {"vertical off: vertical stroke is nothing", 100, 100, 100, 160, true, false, nullptr, 0},
    {"vertical off: horizontal still flicks", 100, 300, 250, 300, true, false, "left", 231},
    {"both off", 100, 300, 250, 300, false, false, nullptr, 0},
    {"negative coordinates", -300, -10, -100, -10, true, true, "left", 231},
};

TEST_F(SwishpadTest, StrokesBecomeFlicksByDirectionAndDistance) {
  for (const FlickCase& c : kFlicks) {
    SCOPED_TRACE(c.name);
    // A new pad for each case, so neither the enable flags nor a start point from the previous
    // case carry over.
    Swishpad pad(log_.Channel(u"Swishpad"));
    Listener listener(pad);
    pad.SetHorizontalEnabled(c.horizontal);
    pad.SetVerticalEnabled(c.vertical);
    pad.ProcessPen(WM_LBUTTONDOWN, c.fromX, c.fromY);
    const bool taken = pad.ProcessPen(WM_LBUTTONUP, c.toX, c.toY);
    if (c.direction == nullptr) {
      EXPECT_FALSE(taken);
      EXPECT_TRUE(listener.fired.empty());
      EXPECT_TRUE(listener.completed.empty());
    } else {
      EXPECT_TRUE(taken);
      EXPECT_EQ(listener.fired, std::vector<std::string>{c.direction});
      EXPECT_EQ(listener.completed, (std::vector<std::tuple<uint32_t, int32_t, int32_t>>{{c.code, c.toX, c.toY}}));
    }
  }
}

TEST_F(SwishpadTest, BothDirectionsStartEnabled) {
  EXPECT_TRUE(pad_.GetHorizontalEnabled());
  EXPECT_TRUE(pad_.GetVerticalEnabled());
}

TEST_F(SwishpadTest, FlickNobodyTakesIsOfferedOnceAndPassedOn) {
  // With nobody claiming it, the direction still fires exactly once, the pen-up returns false and
  // no completion is reported.
  listener_.take = false;
  EXPECT_FALSE(Stroke(100, 300, 250, 300));
  EXPECT_EQ(listener_.fired, std::vector<std::string>{"left"});
  EXPECT_TRUE(listener_.completed.empty());
}

TEST_F(SwishpadTest, HandledIsFalseWhenEachDirectionFires) {
  Stroke(100, 300, 250, 300);
  Stroke(100, 100, 100, 160);
  // Both the horizontal and the vertical flick reach their listener with handled still false.
  EXPECT_EQ(listener_.handledOnEntry, (std::vector<bool>{false, false}));
}

TEST_F(SwishpadTest, DisableAllPassesEveryPenMessageOnAndKeepsTheStart) {
  pad_.ProcessPen(WM_LBUTTONDOWN, 100, 300);
  // The start at 100 was recorded before disabling and stays. The later pen-down at 500 is dropped
  // while disabled, so after re-enabling horizontal, lifting at 250 measures 150 from 100 and
  // flicks left.
  pad_.DisableAll();
  EXPECT_FALSE(pad_.GetHorizontalEnabled());
  EXPECT_FALSE(pad_.GetVerticalEnabled());
  for (const UINT message : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}) {
    EXPECT_FALSE(pad_.ProcessPen(message, 500, 300)) << message;
  }
  EXPECT_TRUE(listener_.fired.empty());
  // The pen-down while disabled was not remembered: the stroke still starts at 100.
  pad_.SetHorizontalEnabled(true);
  EXPECT_TRUE(pad_.ProcessPen(WM_LBUTTONUP, 250, 300));
  EXPECT_EQ(listener_.fired, std::vector<std::string>{"left"});
}

TEST_F(SwishpadTest, MovesAndDoubleClicksAreNeverTaken) {
  pad_.ProcessPen(WM_LBUTTONDOWN, 100, 300);
  // A move that is far enough to flick from the start is still not taken, and it does not end the
  // stroke.
  EXPECT_FALSE(pad_.ProcessPen(WM_MOUSEMOVE, 400, 300));
  EXPECT_FALSE(pad_.ProcessPen(WM_LBUTTONDBLCLK, 400, 300));
  EXPECT_TRUE(listener_.fired.empty());
  // Neither moved the start.
  EXPECT_TRUE(pad_.ProcessPen(WM_LBUTTONUP, 250, 300));
  EXPECT_EQ(listener_.fired, std::vector<std::string>{"left"});
}

TEST_F(SwishpadTest, StartSurvivesThePenUp) {
  EXPECT_TRUE(Stroke(100, 300, 250, 300));
  // A second pen-up with no new pen-down measures again from the kept start at 100, so the same
  // flick fires twice.
  EXPECT_TRUE(pad_.ProcessPen(WM_LBUTTONUP, 250, 300));
  EXPECT_EQ(listener_.fired, (std::vector<std::string>{"left", "left"}));
}

TEST_F(SwishpadTest, EveryPenDownReplacesTheStart) {
  pad_.ProcessPen(WM_LBUTTONDOWN, 400, 300);
  // The second pen-down moves the start to 100. Measured from 400, the stroke to 250 would have
  // flicked right instead.
  pad_.ProcessPen(WM_LBUTTONDOWN, 100, 300);
  EXPECT_TRUE(pad_.ProcessPen(WM_LBUTTONUP, 250, 300));
  EXPECT_EQ(listener_.fired, std::vector<std::string>{"left"});
}

}  // namespace
