// A test fixture with an opened screen on the headless platform, the window
// thread running. After each test, once the window thread has made a pass
// after the test's last drawing, the display must show exactly what was
// drawn, in the screen's colours; the text mirror must hold, cell by cell, the
// glyphs the pixels show and the cursor where text output has it; and
// assistive technology must have been handed that text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "screen/text/text_output.h"
#include "screen/text/vga_font.h"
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
        expect_mirror_shows(decode_screen(screen));
        EXPECT_TRUE(platform.shown_text() == screen.shown_text())
            << "assistive technology was not handed the text the screen shows";
    }

    // Two views of the same screen: each cell of the mirror holds a glyph that
    // looks as the cell's pixels do (the blanks 0, 32 and 255 look alike), and
    // its cursor is text output's.
    void expect_mirror_shows(const DecodedScreen& shown) {
        ScreenLock hold(screen);
        for (int row = 1; row <= text_rows; ++row) {
            for (int column = 1; column <= text_columns; ++column) {
                const int seen = shown.cell(row, column).character;
                const std::uint8_t kept = screen.mirror.at(row, column);
                if (seen < 0 || glyph_set[static_cast<std::size_t>(seen)] != glyph_set[kept]) {
                    ADD_FAILURE() << "the mirror holds byte " << int(kept) << " at row " << row << ", column " << column
                                  << ", where the pixels show " << seen << "\n"
                                  << shown.dump();
                    return;
                }
            }
        }
        const ScreenText& text = screen.shown_text();
        EXPECT_EQ(text.cursor_row(), screen.text.cursor_row);
        EXPECT_EQ(text.cursor_column(), screen.text.cursor_column);
    }

    DecodedScreen decoded() { return decode_screen(screen); }

    HeadlessPlatform platform;
    Screen screen{platform};
};

}  // namespace jackpot::testing
