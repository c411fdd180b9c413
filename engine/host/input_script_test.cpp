// The scripted input of the headless host: the text form, its errors with
// line numbers, and the order in which events reach the devices.
#include "engine/host/input_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines give frames 3, 1, 3 and 0, with leading spaces and a carriage return on one of them,
// to test sorting and splitting together.
TEST(InputScript, ReadsEveryEventKindAndSkipsCommentsAndBlankLines) {
    host::InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("# a run\n"
                     "\n"
                     "3 key 25 down\n"
                     "  1 mouse -4 7\r\n"
                     "3 button 1 up\n"
                     "0 button 0 down\n",
                     error))
        << error;
    // An ASSERT, because the indexing below needs all four events.
    ASSERT_EQ(script.Events().size(), 4u);
    // In frame order; within a frame as written.
    EXPECT_EQ(script.Events()[0].frame, 0u);
    EXPECT_EQ(script.Events()[1].kind, host::InputEvent::kMouse);
    EXPECT_EQ(script.Events()[1].a, -4);
    EXPECT_EQ(script.Events()[1].b, 7);
    EXPECT_EQ(script.Events()[2].kind, host::InputEvent::kKey);
    EXPECT_EQ(script.Events()[3].kind, host::InputEvent::kButton);

    host::HeadlessInput input;
    script.Apply(0, input);
    EXPECT_EQ(input.m_mouseButtons[0], 0x80);
    // The movement belongs to frame 1 and is not due yet.
    EXPECT_EQ(input.m_mouseDx, 0);
    // A frame passed over is caught up with the next.
    script.Apply(2, input);
    EXPECT_EQ(input.m_mouseDx, -4);
    EXPECT_EQ(input.m_mouseDy, 7);
    EXPECT_EQ(input.m_keys[25], 0);
    script.Apply(3, input);
    EXPECT_EQ(input.m_keys[25], 0x80);
    // Applied once only.
    input.m_mouseDx = 0;
    // With the sum set back to 0, a second run of the frame 1 movement would show as -4.
    script.Apply(9, input);
    EXPECT_EQ(input.m_mouseDx, 0);
}

TEST(InputScript, AMalformedLineIsReportedWithItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 key 25 down\nx key 2 up\n", "line 2: "},
        {"1 key 256 down\n", "line 1: "},
        {"1 key 25 held\n", "line 1: "},
        {"# c\n1 key 25\n", "line 2: "},
        {"1 mouse 4\n", "line 1: "},
        {"1 mouse 4 5 6\n", "line 1: "},
        {"1 mouse 4x 5\n", "line 1: "},
        {"1 button 4 down\n", "line 1: "},
        {"\n\n-1 button 0 down\n", "line 3: "},
        {"1 wheel 3\n", "line 1: unknown event 'wheel'"},
        {"5\n", "line 1: "},
    };
    for (const Case& c : cases) {
        host::InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
        // rfind from position 0 tests for a prefix, so most cases fix only the line number, while
        // the wheel case fixes the reason as well.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        // The first case has a good line before the bad one, which shows that events already read
        // are dropped.
        EXPECT_TRUE(script.Events().empty()) << c.text;
    }
    host::InputScript script;
    std::string error;
    EXPECT_FALSE(script.Load("/nonexistent/input.txt", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
