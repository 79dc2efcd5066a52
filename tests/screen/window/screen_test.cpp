// The screen itself: opening, the palette and glyphs as painted pixels, the lock
// and its row marks, and the two threads drawing and showing at once.
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "base/keys.h"
#include "screen/text/vga_font.h"
#include "screen/window/key_reading.h"
#include "simulation/program.h"
#include "support/expected_colours.h"
#include "support/expected_glyphs.h"
#include "support/screen_fixture.h"

namespace jackpot::testing {
namespace {

using ScreenStateTest = ScreenTest;

RawEvent event_of(RawEventKind kind, std::string text = {}) {
    RawEvent event;
    event.kind = kind;
    event.text = std::move(text);
    return event;
}

TEST(ScreenOpenTest, OpensAWindowTitledAfterTheProgramAndBlank) {
    HeadlessPlatform platform;
    Screen screen(platform);
    EXPECT_EQ(open_program_screen(screen), 0);
    EXPECT_TRUE(screen.has_window());
    EXPECT_TRUE(platform.window_open());
    EXPECT_EQ(platform.title(), "jackpot_tests");
    EXPECT_EQ(platform.window_size(), std::pair(640, 480));
    EXPECT_EQ(get_grid_size(screen).columns, 80);
    EXPECT_EQ(get_grid_size(screen).rows, 30);
    EXPECT_EQ(screen.pages, 1);
    EXPECT_EQ(screen.depth, 8);
    for (std::uint8_t pixel : screen.frame_buffer) ASSERT_EQ(pixel, 0);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{1, 1}));
    EXPECT_EQ(screen.text.foreground, 15);
    EXPECT_EQ(screen.text.background, 0);
    screen.close();
    EXPECT_FALSE(platform.window_open());
}

// The display has the default colours before anything is shown, and the
// first band shown is the whole frame in colour 0: the window never flashes
// in other colours as it opens.
TEST(ScreenOpenTest, TheFirstFrameShownIsColourZeroInTheDefaultPalette) {
    HeadlessPlatform platform;
    Screen screen(platform);
    open_program_screen(screen);
    platform.wait_passes(2);
    const std::vector<ShownBand> bands = platform.shown_bands();
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().first_row, 0);
    EXPECT_EQ(bands.front().last_row, 479);
    EXPECT_TRUE(bands.front().palette == vga_default_palette());
    for (std::uint8_t pixel : platform.shown_frame()) ASSERT_EQ(pixel, 0);
}

// Ending the process from the window thread, as a display library does when
// it gives up, ends it with status 1 and a line on stderr: the exit handler
// does not wait for the thread it runs on, which would abort.
TEST(ScreenExitDeathTest, AnExitOnTheWindowThreadEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HeadlessPlatform platform;
            Screen screen(platform);
            open_program_screen(screen);
            platform.exit_on_next_poll(0);
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        ::testing::ExitedWithCode(1), "jackpot: the window system ended the program");
}

TEST(ScreenOpenTest, UnknownModeGivesOneAndOpensNothing) {
    HeadlessPlatform platform;
    Screen screen(platform);
    EXPECT_EQ(open_screen(screen, {.mode = 99}), 1);
    EXPECT_FALSE(screen.has_window());
    EXPECT_FALSE(platform.window_open());
}

TEST(ScreenOpenTest, DepthAndPagesFollowTheModeRules) {
    struct Case {
        int depth, pages, expected_depth, expected_pages;
    };
    for (const Case& c : {Case{32, 2, 32, 2}, Case{12, -1, 8, 1}, Case{16, 0, 16, 1}}) {
        HeadlessPlatform platform;
        Screen screen(platform);
        open_screen(screen, {.depth = c.depth, .pages = c.pages});
        EXPECT_EQ(screen.depth, c.expected_depth);
        EXPECT_EQ(screen.pages, c.expected_pages);
    }
}

TEST(ScreenOpenTest, WithoutADisplayStillReturnsZeroButHasNoWindow) {
    HeadlessPlatform platform(/*fail_open=*/true);
    Screen screen(platform);
    EXPECT_EQ(open_program_screen(screen), 0);
    EXPECT_FALSE(screen.has_window());
    EXPECT_FALSE(screen.open_error().empty());
    EXPECT_EQ(key_is_down(screen, set1::q), 0);
}

TEST(ProgramTitleTest, IsTheFileNameWithoutDirectoryAndExtension) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/usr/bin/jackpot", "jackpot"},
        {"C:\\Games\\jackpot.exe", "jackpot"},
        {"C:\\Program Files\\lotto/draws.v2.exe", "draws.v2"},
        {"jackpot", "jackpot"},
        {"/opt/odd.name/jackpot", "jackpot"},
        {"/home/a/.hidden", "jackpot"},
        {"", "jackpot"},
    };
    for (const auto& c : cases) EXPECT_EQ(title_from_path(c.path), c.title) << c.path;
    EXPECT_EQ(program_title(), "jackpot_tests");
}

TEST(PaletteTest, UsedIndicesHaveTheirVgaColours) {
    struct Case {
        int index;
        Rgb colour;
    };
    // clang-format off
    const Case cases[] = {
        {0, {0, 0, 0}},    {4, {170, 0, 0}},  {6, {170, 85, 0}},  {15, {255, 255, 255}},
        {19, {44, 44, 44}}, {20, {56, 56, 56}}, {21, {68, 68, 68}}, {40, {255, 0, 0}},
        {32, {0, 0, 255}}, {255, {0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(default_palette[c.index], c.colour) << "index " << c.index;
    }
}

TEST(PaletteTest, EveryIndexHasItsVgaDefaultColour) {
    const Palette vga = vga_default_palette();
    for (int index = 0; index < 256; ++index) {
        const Rgb& have = default_palette[static_cast<std::size_t>(index)];
        const Rgb& want = vga[static_cast<std::size_t>(index)];
        EXPECT_EQ(have, want) << "index " << index << ": (" << int(have.red) << ", " << int(have.green) << ", "
                              << int(have.blue) << "), the VGA's is (" << int(want.red) << ", " << int(want.green)
                              << ", " << int(want.blue) << ")";
    }
}

TEST(GlyphTest, BlankAndFullBlockGlyphs) {
    for (int code : {0, 32, 255}) {
        for (std::uint8_t bits : glyph_set[code]) EXPECT_EQ(bits, 0) << "code " << code;
    }
    for (std::uint8_t bits : glyph_set[219]) EXPECT_EQ(bits, 0xff);
}

// The half blocks pin the order of the pixels in a glyph row: 221 fills the
// left half of its cell, 222 the right half, on every pixel row.
TEST_F(ScreenStateTest, HalfBlocksPaintTheLeftAndTheRightHalfOfTheirCells) {
    print_text(screen, "\xdd\xde", false);
    ScreenLock hold(screen);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(screen.frame_buffer[y * 640 + x], x < 4 ? 15 : 0) << "221 at " << x << "," << y;
            EXPECT_EQ(screen.frame_buffer[y * 640 + 8 + x], x < 4 ? 0 : 15) << "222 at " << x << "," << y;
        }
    }
}

TEST_F(ScreenStateTest, LetterAIsPaintedPixelByPixelFromItsGlyph) {
    print_text(screen, "A", false);
    int set_pixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool set = sets(glyph_capital_a, x, y);
            set_pixels += set;
            EXPECT_EQ(screen.frame_buffer[y * 640 + x], set ? 15 : 0) << x << "," << y;
        }
    }
    EXPECT_GT(set_pixels, 20);
    // The leftmost pixel is the glyph's lowest bit: the A's crossbar row is
    // symmetric, its apex is not at the left edge.
    EXPECT_EQ(screen.frame_buffer[2 * 640 + 0], 0);
    // What the window shows is the same, in the VGA colours.
    platform.wait_passes(2);
    EXPECT_EQ(DecodedScreen(platform.shown_frame()).row_text(1), "A");
}

// The glyphs drawn out in expected_glyphs.h, each painted in its cell of row
// 2, in the text colour on the background, pixel by pixel as drawn out.
TEST_F(ScreenStateTest, GlyphsArePaintedAsTheVgaDrawsThem) {
    set_cursor(screen, 2, 1);
    for (const GlyphPicture& glyph : glyph_pictures) {
        print_text(screen, std::string(1, static_cast<char>(glyph.code)), false);
    }
    ScreenLock hold(screen);
    for (std::size_t cell = 0; cell < glyph_pictures.size(); ++cell) {
        const GlyphPicture& glyph = glyph_pictures[cell];
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::size_t pixel = static_cast<std::size_t>((16 + y) * 640 + x) + cell * 8;
                EXPECT_EQ(screen.frame_buffer[pixel], sets(glyph, x, y) ? 15 : 0)
                    << "character " << glyph.code << ", pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(ScreenStateTest, UnlockMarksTheRowsGiven) {
    platform.wait_passes(2);  // the marks of opening are shown and cleared
    struct Case {
        int first, last;
        int marked_first, marked_last;  // -1: nothing marked
    };
    const Case cases[] = {
        {10, 20, 10, 20}, {-5, 3, 0, 3}, {470, -1, 470, 479}, {5, 4, -1, -1}, {0, 480, -1, -1},
    };
    for (const Case& c : cases) {
        screen.lock();
        screen.changed_rows.reset();
        screen.lock();  // nested
        screen.unlock(c.first, c.last);
        std::bitset<480> expected;
        for (int row = c.marked_first; row >= 0 && row <= c.marked_last; ++row) expected.set(row);
        EXPECT_EQ(screen.changed_rows, expected) << c.first << ".." << c.last;
        screen.unlock_unchanged();
    }
}

bool shows_whole_frame(const std::vector<ShownBand>& bands) {
    return std::any_of(bands.begin(), bands.end(),
                       [](const ShownBand& band) { return band.first_row == 0 && band.last_row == 479; });
}

// Losing the focus clears the held-key table (and no refresh fills it while
// the window is inactive); losing and regaining it shows the whole frame.
TEST_F(ScreenStateTest, DeactivationClearsHeldKeysAndActivationChangesRedrawEverything) {
    platform.set_key_held(HidKey::q, true);
    platform.wait_passes(2);
    EXPECT_EQ(key_is_down(screen, set1::q), -1);

    platform.clear_shown_bands();
    platform.push_event(event_of(RawEventKind::deactivated));
    platform.wait_passes(2);
    EXPECT_EQ(key_is_down(screen, set1::q), 0);
    EXPECT_TRUE(shows_whole_frame(platform.shown_bands()));
    {
        ScreenLock hold(screen);
        EXPECT_FALSE(screen.window_active);
    }

    platform.clear_shown_bands();
    platform.push_event(event_of(RawEventKind::activated));
    platform.wait_passes(2);
    EXPECT_TRUE(shows_whole_frame(platform.shown_bands()));
    EXPECT_EQ(key_is_down(screen, set1::q), -1);  // refreshed again while active
    platform.set_key_held(HidKey::q, false);
}

TEST_F(ScreenStateTest, ARepaintRequestShowsTheWholeFrame) {
    platform.wait_passes(2);
    platform.clear_shown_bands();
    platform.wait_passes(2);
    EXPECT_TRUE(platform.shown_bands().empty());  // nothing changed, nothing shown
    platform.push_event(event_of(RawEventKind::repaint));
    platform.wait_passes(2);
    EXPECT_TRUE(shows_whole_frame(platform.shown_bands()));
}

TEST_F(ScreenStateTest, CloseBoxQueuesTheCloseRequestOnceAndTheWindowStays) {
    platform.push_event(event_of(RawEventKind::close_box));
    platform.wait_passes(2);
    EXPECT_EQ(poll_key(screen), std::string("\xff"
                                            "k"));
    EXPECT_EQ(poll_key(screen), "");
    EXPECT_TRUE(platform.window_open());
}

// Run under ThreadSanitizer: the program thread draws, scrolls and reads keys
// while the window thread shows frames and queues keys.
TEST_F(ScreenStateTest, DrawingWhileTheWindowThreadShowsFramesIsRaceFree) {
    std::thread typist([&] {
        for (int i = 0; i < 200; ++i) {
            platform.push_event(event_of(RawEventKind::text, "x"));
            if (i % 50 == 0) platform.push_event(event_of(RawEventKind::repaint));
            std::this_thread::yield();
        }
    });
    int taken = 0;
    for (int i = 0; i < 2000; ++i) {
        set_color(screen, i);
        print_text(screen, "draw while shown ", i % 7 == 0);
        if (!poll_key(screen).empty()) ++taken;
    }
    typist.join();
    platform.wait_passes(2);
    while (!poll_key(screen).empty()) ++taken;
    EXPECT_GT(taken, 0);
    // The display ends up showing exactly what was drawn.
    platform.wait_passes(2);
    std::vector<std::uint8_t> shown = platform.shown_frame();
    ScreenLock hold(screen);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), screen.frame_buffer.begin()));
}

}  // namespace
}  // namespace jackpot::testing
