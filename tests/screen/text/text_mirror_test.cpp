// The text mirror through text output and the line editor: what a screen
// reader is handed, row by row in UTF-8, with the cursor; and the rows handed
// over to be spoken whole. (Every screen test also checks the mirror against
// the pixels, in ScreenTest.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/text/line_input.h"
#include "support/expected_keys.h"
#include "support/screen_fixture.h"

namespace jackpot::testing {
namespace {

using namespace expected_key;

class TextMirrorTest : public ScreenTest {
protected:
    // A row of the mirror without its trailing blanks.
    std::string row(int number) {
        ScreenLock hold(screen);
        std::string text = screen.mirror.row_utf8(number);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    CursorPosition cursor() {
        ScreenLock hold(screen);
        const ScreenText& text = screen.shown_text();
        return {text.cursor_row(), text.cursor_column()};
    }
    // Runs the line editor on keys queued before it starts.
    std::string edit(const std::vector<int>& codes) {
        {
            ScreenLock hold(screen);
            for (int code : codes) screen.key_queue.put_key(code);
        }
        return edit_line(screen, [] {});
    }
};

std::vector<int> typed(const std::string& text) {
    std::vector<int> codes;
    for (char c : text) codes.push_back(static_cast<unsigned char>(c));
    return codes;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(TextMirrorTest, HoldsWhatTextOutputShowsAndTheCursor) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> draw;
        // Rows 1, 2 and 30, without trailing blanks.
        std::string first;
        std::string second;
        std::string last;
        CursorPosition cursor;
    };
    const std::string eighty_five = std::string(80, 'x') + "abcde";
    const std::vector<Case> cases = {
        {"a line and a line end", [](Screen& s) { print_text(s, "Hello", with_line_end); }, "Hello", "", "", {2, 1}},
        {"text without a line end leaves the cursor after it",
         [](Screen& s) { print_text(s, "Draws", without_line_end); },
         "Draws",
         "",
         "",
         {1, 6}},
        {"wraps at column 80",
         [&](Screen& s) { print_text(s, eighty_five, without_line_end); },
         std::string(80, 'x'),
         "abcde",
         "",
         {2, 6}},
        {"a tab and a carriage return",
         [](Screen& s) {
             print_text(s, "ab\tc", without_line_end);
             print_text(s, "\rZ", without_line_end);
         },
         "Zb      c",
         "",
         "",
         {1, 2}},
        {"a backspace moves back without erasing",
         [](Screen& s) { print_text(s, "abc\x08", without_line_end); },
         "abc",
         "",
         "",
         {1, 3}},
        {"31 lines scroll the first one away",
         [](Screen& s) {
             for (int i = 1; i <= 31; ++i) print_text(s, "line " + std::to_string(i), with_line_end);
         },
         "line 3",
         "line 4",
         "",
         {30, 1}},
        {"a full bottom row does not scroll until more comes",
         [](Screen& s) {
             set_cursor(s, 30, 1);
             print_text(s, std::string(80, 'z'), without_line_end);
         },
         "",
         "",
         std::string(80, 'z'),
         {30, 80}},
        {"clearing empties every row and sends the cursor home",
         [](Screen& s) {
             print_text(s, "gone", with_line_end);
             clear_screen(s);
         },
         "",
         "",
         "",
         {1, 1}},
        {"characters above 127 and the symbols of the control bytes",
         [](Screen& s) { print_text(s, "\x80\xB0\xE1\xFB \x01\x03\x7F", without_line_end); },
         "Ç░ß√ ☺♥⌂",
         "",
         "",
         {1, 9}},
        {"print_tab moves to its column",
         [](Screen& s) {
             print_tab(s, 4);
             print_text(s, "3.", without_line_end);
         },
         "   3.",
         "",
         "",
         {1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_screen(screen);
        c.draw(screen);
        EXPECT_EQ(row(1), c.first);
        EXPECT_EQ(row(2), c.second);
        EXPECT_EQ(row(30), c.last);
        EXPECT_EQ(cursor(), c.cursor);
        expect_mirror_shows(decoded());
    }
}

TEST_F(TextMirrorTest, FollowsTheLineEditor) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        // Row 5 once the editor has returned, and the cursor.
        std::string row;
        int column;
    };
    const std::vector<Case> cases = {
        {"typing", typed("12 7") + std::vector<int>{enter}, "? 12 7", 7},
        {"an insertion in the middle",
         typed("abcd") + std::vector<int>{left, left} + typed("X") + std::vector<int>{enter}, "? abXcd", 8},
        {"Delete and Backspace", typed("abcd") + std::vector<int>{left, left, delete_key, backspace, enter}, "? ad", 5},
        {"Home, End and Esc", typed("abc") + std::vector<int>{home, escape} + typed("z") + std::vector<int>{end, enter},
         "? z", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_screen(screen);
        set_cursor(screen, 5, 1);
        print_text(screen, "? ", without_line_end);
        edit(c.keys);
        EXPECT_EQ(row(5), c.row);
        EXPECT_EQ(cursor(), (CursorPosition{5, c.column}));
        expect_mirror_shows(decoded());
    }
}

TEST_F(TextMirrorTest, TheCursorStandsAtTheEditorsInsertionPointWhileItWaits) {
    set_cursor(screen, 14, 1);
    print_text(screen, "Choice? ", without_line_end);
    {
        ScreenLock hold(screen);
        for (int code : typed("abc") + std::vector<int>{left}) screen.key_queue.put_key(code);
    }
    // The editor asks for more keys once it has acted on the four: the cursor
    // then stands on the c, where the next character goes.
    int asked = 0;
    edit_line(screen, [&] {
        if (++asked == 1) {
            EXPECT_EQ(cursor(), (CursorPosition{14, 11}));
            EXPECT_EQ(row(14), "Choice? abc");
        }
        ScreenLock hold(screen);
        screen.key_queue.put_key(enter);
    });
}

TEST_F(TextMirrorTest, AnnouncedRowsAreHandedOverOnceAsTheyShow) {
    print_text(screen, "Draws until match = ", without_line_end);
    print_text(screen, "1234", with_line_end);
    print_newline(screen);
    print_text(screen, "   Press Q to quit  ", without_line_end);
    // The last four rows up to the cursor's: the blank one is left out, and
    // each row loses its leading and trailing blanks.
    announce_rows(screen, 4);
    platform.wait_passes(2);
    EXPECT_EQ(platform.announcements(), (std::vector<std::string>{"Draws until match = 1234\nPress Q to quit"}));
    // After a line end the rows end with the one above the cursor.
    print_newline(screen);
    announce_rows(screen, 1);
    platform.wait_passes(2);
    EXPECT_EQ(platform.announcements().back(), "Press Q to quit");
    EXPECT_EQ(platform.announcements().size(), 2u);
}

TEST_F(TextMirrorTest, AssistiveTechnologyIsHandedTheTextOnlyWhenItChanged) {
    print_text(screen, "once", without_line_end);
    platform.wait_passes(2);
    const int shows = platform.text_shows();
    platform.wait_passes(3);
    EXPECT_EQ(platform.text_shows(), shows) << "passes without a change hand nothing over";
    set_cursor(screen, 3, 3);
    platform.wait_passes(2);
    EXPECT_EQ(platform.text_shows(), shows + 1) << "a cursor move is a change";
    EXPECT_EQ(platform.shown_text().cursor_row(), 3);
    EXPECT_EQ(platform.shown_text().cursor_column(), 3);
}

}  // namespace
}  // namespace jackpot::testing
