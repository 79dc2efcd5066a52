// A test fixture with an opened screen on the headless platform, the window
// thread running. After each test, once the window thread has made a pass
// after the test's last drawing, the display must show exactly what was
// drawn, in the screen's colours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "screen/text/text_output.h"
#include "screen/window/screen.h"
#include "simulation/program.h"
#include "support/doubles/headless_platform.h"
#include "support/doubles/screen_decoder.h"
#include "support/expected_screen.h"

namespace jackpot::testing {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { open_program_screen(screen); }

    void TearDown() override {
        if (!screen.has_window()) return;
        platform.wait_passes(2);
        const std::vector<std::uint8_t> shown = platform.shown_frame();
        ScreenLock hold(screen);
        const auto differs = std::mismatch(shown.begin(), shown.end(), screen.frame_buffer.begin());
        if (differs.first != shown.end()) {
            const auto pixel = differs.first - shown.begin();
            ADD_FAILURE() << "the display shows colour " << int(*differs.first) << " at pixel (" << pixel % screen_width
                          << ", " << pixel / screen_width << "), where colour " << int(*differs.second) << " was drawn";
        }
        EXPECT_TRUE(platform.shown_palette() == screen.palette) << "the display's colours are not the screen's";
    }

    DecodedScreen decoded() { return decode_screen(screen); }

    HeadlessPlatform platform;
    Screen screen{platform};
};

}  // namespace jackpot::testing
