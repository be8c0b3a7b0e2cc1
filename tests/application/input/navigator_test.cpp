/*
 * Drives a Navigator with the parameters of the navigation library's window messages and checks
 * the events it fires and the lines it logs. Listener connects to every signal and records each
 * call in order. NavigatorTest creates a window and opens the library on it, and tests pass that
 * window to the navigator with SetHWND where they need it. Mode tests compare the mode word stored
 * in the library, wheel tests decode packed wParam and lParam values, slide tests check direction
 * and the block held until a slide ends, and button tests check the returned handled flag.
 */
#include "application/input/navigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/windows/windows.h"
#include "platform/navwheel/zeq_nav.h"
#include "tests/support/foundation/log_capture.h"

namespace {

using namespace Velora::Services::Navigator;
using Velora::Log::Level::kError;
using Velora::Log::Level::kTrace;
using Velora::Log::Level::kWarning;
using velora::testing::LogLine;

// Leaves every message to the default procedure; the window only has to exist for ZeqNavOpen and
// SetMode to use.
LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Records every event of a navigator; takes slides and buttons while `take`.
class Listener {
 public:
  explicit Listener(Navigator& navigator) {
    navigator.OnWheel.Connect(this, &Listener::Wheel);
    navigator.OnWheelEnd.Connect(this, &Listener::WheelEnd);
    navigator.OnSwipeUp.Connect(this, &Listener::Up);
    navigator.OnSwipeDown.Connect(this, &Listener::Down);
    navigator.OnSwipeLeft.Connect(this, &Listener::Left);
    navigator.OnSwipeRight.Connect(this, &Listener::Right);
    navigator.OnButtonDown.Connect(this, &Listener::ButtonDown);
    navigator.OnButtonUp.Connect(this, &Listener::ButtonUp);
  }

  bool take = false;
  std::vector<std::string> fired;
  std::vector<WheelEvent> wheels;
  std::vector<uint32_t> buttons;
  std::vector<bool> handledOnEntry;

 private:
  // Records handled as it arrives, before possibly setting it, so tests can see whether the
  // navigator starts each event unhandled.
  void Take(const char* name, out_param<bool>* handled) {
    fired.push_back(name);
    handledOnEntry.push_back(handled->get());
    if (take) handled->set(true);
  }
  void Wheel(WheelEvent wheel) {
    fired.push_back("wheel");
    wheels.push_back(wheel);
  }
  void WheelEnd(WheelEvent wheel) {
    fired.push_back("wheel end");
    wheels.push_back(wheel);
  }
  void Up(out_param<bool>* handled) { Take("up", handled); }
  void Down(out_param<bool>* handled) { Take("down", handled); }
  void Left(out_param<bool>* handled) { Take("left", handled); }
  void Right(out_param<bool>* handled) { Take("right", handled); }
  void ButtonDown(uint32_t button, out_param<bool>* handled) {
    buttons.push_back(button);
    Take("button down", handled);
  }
  void ButtonUp(uint32_t button, out_param<bool>* handled) {
    buttons.push_back(button);
    Take("button up", handled);
  }
};

class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = u"NavigatorTest";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, u"NavigatorTest", u"Start", 0, 0, 52, 480, 536, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(ZeqNavOpen(window_, 1));
  }
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassW(u"NavigatorTest", nullptr);
  }

  LogLine Line(int32_t level, const char16_t* text) { return {level, u"navigator", text}; }

  // Declared before navigator_ because members are built in declaration order and the navigator
  // takes its channel from this capture; listener_ follows navigator_ so it can connect to the
  // navigator's signals.
  velora::testing::LogCapture log_;
  Navigator navigator_{log_.Channel(u"navigator")};
  Listener listener_{navigator_};
  HWND window_ = nullptr;
};

struct ModeCase {
  uint32_t modes;
  uint32_t word;
};

// The table shows the word as a base bit 0x20, plus 0x40 for vertical swipe, 0x80 for horizontal
// swipe and 0x04 for the wheel, so modes 3 gives 0x20 + 0x40 + 0x80 = 0xE0.
TEST_F(NavigatorTest, SetModeGivesTheLibraryItsModeWord) {
  const ModeCase cases[] = {
      {NavigatorMode_VerticalSwipe, 0x60},
      {NavigatorMode_HorizontalSwipe, 0xA0},
      {3, 0xE0},
      {NavigatorMode_Wheel, 0x24},
      {8, 0x20},  // bits the navigator does not know leave only the base bit
  };
  navigator_.SetHWND(window_);
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.modes);
    navigator_.SetMode(c.modes);
    EXPECT_EQ(ZeqNavGetMode(window_), c.word);
    EXPECT_EQ(navigator_.GetMode(), c.word);
  }
  EXPECT_TRUE(log_.Lines().empty());
}

struct RefusedCase {
  uint32_t modes;
  const char16_t* line;
};

// Modes 0, 5, 6 and 7 are each refused with exactly one error line, and the vertical mode set
// before them stays in both the library and the navigator.
TEST_F(NavigatorTest, InvalidModesAreLoggedAndChangeNothing) {
  const RefusedCase cases[] = {
      {0, u"Cannot disable Navigator this way for now."},
      {5, u"Cannot enable slide and wheel at the same time."},
      {6, u"Cannot enable slide and wheel at the same time."},
      {7, u"Cannot enable slide and wheel at the same time."},
  };
  navigator_.SetHWND(window_);
  navigator_.SetMode(NavigatorMode_VerticalSwipe);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.modes);
    log_.Clear();
    navigator_.SetMode(c.modes);
    EXPECT_EQ(log_.Lines(), std::vector<LogLine>{Line(kError, c.line)});
    EXPECT_EQ(ZeqNavGetMode(window_), 0x60u);
    EXPECT_EQ(navigator_.GetMode(), 0x60u);
  }
}

// Without SetHWND there is no window to hand the mode to, so nothing is stored anywhere.
TEST_F(NavigatorTest, SetModeBeforeTheWindowIsKnownIsRefused) {
  navigator_.SetMode(NavigatorMode_Wheel);
  EXPECT_EQ(log_.Lines(),
            std::vector<LogLine>{Line(kError, u"Calling SetMode before hWnd is initialized with SetHWND()")});
  EXPECT_EQ(navigator_.GetMode(), 0u);
  EXPECT_EQ(ZeqNavGetMode(window_), 0u);
}

struct WheelCase {
  const char* name;
  WPARAM wParam;
  LPARAM lParam;
  WheelDirection direction;
  int32_t speed, start, current, total;
};

// In wParam, the low byte is the speed and the next byte marks the direction, with 0x08 meaning
// clockwise. In lParam, the low byte is the start position, the next byte the current position and
// the high 16 bits a signed total. For 0xFFFE1020 that gives start 0x20, current 0x10 and total
// 0xFFFE, which is -2. Only the low 32 bits count, so 0x7FFFFFFF gives 255, 255 and 32767.
const WheelCase kWheels[] = {
    {"clockwise, negative movement",
     0x0805,
     static_cast<LPARAM>(0xFFFE1020u),
     WheelDirection_Clockwise,
     5,
     0x20,
     0x10,
     -2},
    {"any other mark is counter-clockwise", 0x0905, 0x00030201, WheelDirection_CounterClockwise, 5, 1, 2, 3},
    {"mark in the speed byte is not clockwise", 0x0008, 0, WheelDirection_CounterClockwise, 8, 0, 0, 0},
    {"bits above the mark are ignored", 0x12340805, 0, WheelDirection_Clockwise, 5, 0, 0, 0},
    {"bits above 32 are ignored",
     static_cast<WPARAM>(0xFFFFFFFF000008FFull),
     0x7FFFFFFF,
     WheelDirection_Clockwise,
     255,
     255,
     255,
     32767},
    {"smallest movement", 0x0801, static_cast<LPARAM>(0x80000000u), WheelDirection_Clockwise, 1, 0, 0, -32768},
    {"sign-extended parameter", 0x0801, -131040 /* 0x...FFFE0020 */, WheelDirection_Clockwise, 1, 0x20, 0, -2},
    {"positions are unsigned bytes", 0x0801, 0x0001FFFE, WheelDirection_Clockwise, 1, 254, 255, 1},
};

TEST_F(NavigatorTest, WheelMessagesAreDecodedIntoTheirEvents) {
  for (const WheelCase& c : kWheels) {
    SCOPED_TRACE(c.name);
    // The wheel message and the wheel end message decode the same way and differ only in the event
    // fired and the trace line.
    for (const bool end : {false, true}) {
      listener_.fired.clear();
      listener_.wheels.clear();
      log_.Clear();
      if (end) {
        navigator_.OnWMWheelEnd(c.wParam, c.lParam);
      } else {
        navigator_.OnWMWheel(c.wParam, c.lParam);
      }
      EXPECT_EQ(listener_.fired, std::vector<std::string>{end ? "wheel end" : "wheel"});
      EXPECT_EQ(log_.Lines(), std::vector<LogLine>{Line(kTrace, end ? u"OnWMWheelEnd" : u"OnWMWheel")});
      ASSERT_EQ(listener_.wheels.size(), 1u);
      const WheelEvent& wheel = listener_.wheels[0];
      EXPECT_EQ(wheel.direction, c.direction);
      EXPECT_EQ(wheel.speed, c.speed);
      EXPECT_EQ(wheel.startPosition, c.start);
      EXPECT_EQ(wheel.currentPosition, c.current);
      EXPECT_EQ(wheel.totalMovement, c.total);
    }
  }
}

struct SlideCase {
  const char* name;
  WPARAM wParam;
  const char* event;  // null: none
  LogLine line;
};

TEST_F(NavigatorTest, SlideMessagesFireTheirDirection) {
  // The direction is the second byte of wParam read as signed: 0 is right, 2 down, 4 left and 6
  // up, and 0xFE00 gives -2. Any other value fires nothing and logs a warning with that number.
  const SlideCase cases[] = {
      {"right", 0x0000, "right", Line(kTrace, u"Slide Right")},
      {"down", 0x0200, "down", Line(kTrace, u"Slide Down")},
      {"left", 0x0400, "left", Line(kTrace, u"Slide Left")},
      {"up", 0x0600, "up", Line(kTrace, u"Slide Up")},
      {"low byte ignored", 0x04FF, "left", Line(kTrace, u"Slide Left")},
      {"high bits ignored", static_cast<WPARAM>(0xFFFFFFFFFFFF0600ull), "up", Line(kTrace, u"Slide Up")},
      {"odd direction", 0x0100, nullptr, Line(kWarning, u"Slide with unknown direction: 1")},
      {"beyond up", 0x0800, nullptr, Line(kWarning, u"Slide with unknown direction: 8")},
      {"signed byte", 0xFE00, nullptr, Line(kWarning, u"Slide with unknown direction: -2")},
  };
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    listener_.fired.clear();
    log_.Clear();
    navigator_.OnWMSlide(c.wParam, 0);
    EXPECT_EQ(listener_.fired, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
    EXPECT_EQ(log_.Lines(), std::vector<LogLine>{c.line});
    // Ending each slide clears the block the slide set, so the next case is not swallowed.
    navigator_.OnWMSlideEnd();
  }
}

TEST_F(NavigatorTest, OneSlideFiresOnceUntilItEnds) {
  // An unknown direction fires nothing but still blocks the slide that follows until OnWMSlideEnd,
  // so the second pass expects only the left fired after the end.
  for (const WPARAM first : {WPARAM{0x0600}, WPARAM{0x0100}}) {
    SCOPED_TRACE(first);
    listener_.fired.clear();
    navigator_.OnWMSlide(first, 0);
    log_.Clear();
    navigator_.OnWMSlide(0x0400, 0);
    EXPECT_EQ(log_.Lines(),
              std::vector<LogLine>{Line(kTrace, u"OnWMSlide - blocking to avoid multiple slide message")});
    log_.Clear();
    navigator_.OnWMSlideEnd();
    EXPECT_EQ(log_.Lines(), std::vector<LogLine>{Line(kTrace, u"OnWMSlideEnd")});
    navigator_.OnWMSlide(0x0400, 0);
    navigator_.OnWMSlideEnd();
    const std::vector<std::string> expected =
        first == 0x0600 ? std::vector<std::string>{"up", "left"} : std::vector<std::string>{"left"};
    EXPECT_EQ(listener_.fired, expected);
  }
}

// The listener marks the first slide handled, yet the second slide still arrives with false, so
// handled is not carried over between slides.
TEST_F(NavigatorTest, SlideHandledStartsFalse) {
  listener_.take = true;
  navigator_.OnWMSlide(0x0200, 0);
  navigator_.OnWMSlideEnd();
  navigator_.OnWMSlide(0x0200, 0);
  EXPECT_EQ(listener_.handledOnEntry, (std::vector<bool>{false, false}));
}

struct ButtonCase {
  uint32_t type;
  bool take;
  const char* event;  // null: none
  bool handled;
};

TEST_F(NavigatorTest, ButtonMessagesFireByTypeAndAnswerHandled) {
  // Type 1 fires button down and type 2 fires button up, each passing the button and starting with
  // handled false. OnWMButton returns what the listener left in handled, and any other type fires
  // nothing and returns false. The trace line logs the button 'r' as its code 114 whatever the
  // type.
  const ButtonCase cases[] = {
      {1, true, "button down", true},
      {1, false, "button down", false},
      {2, true, "button up", true},
      {2, false, "button up", false},
      {0, true, nullptr, false},
      {3, true, nullptr, false},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.type);
    listener_.fired.clear();
    listener_.buttons.clear();
    listener_.handledOnEntry.clear();
    listener_.take = c.take;
    log_.Clear();
    EXPECT_EQ(navigator_.OnWMButton(c.type, 'r'), c.handled);
    EXPECT_EQ(log_.Lines(), std::vector<LogLine>{Line(kTrace, u"OnWMButton 114")});
    if (c.event == nullptr) {
      EXPECT_TRUE(listener_.fired.empty());
    } else {
      EXPECT_EQ(listener_.fired, std::vector<std::string>{c.event});
      EXPECT_EQ(listener_.buttons, std::vector<uint32_t>{'r'});
      EXPECT_EQ(listener_.handledOnEntry, std::vector<bool>{false});
    }
  }
}

}  // namespace
