// A test fixture with an opened screen on the headless platform, the window
// thread running.
#pragma once

#include <gtest/gtest.h>

#include "screen/screen.h"
#include "screen/text_output.h"
#include "support/headless_platform.h"
#include "support/screen_decoder.h"

namespace jackpot::testing {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { screen.open(18, 8, 0, 4, 0); }

    DecodedScreen decoded() { return decode_screen(screen); }

    HeadlessPlatform platform;
    Screen screen{platform};
};

}  // namespace jackpot::testing
