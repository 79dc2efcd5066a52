// The line editor and read_line on the headless screen: keys go into the key
// queue, and each case checks the returned line and the screen decoded from its
// pixels (characters, blanks, the cursor mark).
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "screen/keyboard/key_queue.h"
#include "screen/text/line_input.h"
#include "support/expected_keys.h"
#include "support/screen_fixture.h"

namespace jackpot::testing {
namespace {

// The editing keys by their names: enter, home, delete_key and the rest, as
// the keyboard queues them (expected_keys.h).
using namespace expected_key;

// A piece of a key sequence: the characters of a text, or one key code.
struct KeyPiece {
    // Needed so that a string literal inside keys({...}) converts in one step. Going from const
    // char* through std::string to KeyPiece would take two user-defined conversions, and an
    // implicit conversion cannot chain them.
    KeyPiece(const char* text) : KeyPiece(std::string(text)) {}
    KeyPiece(const std::string& text) {
        // Each char goes through unsigned char so that bytes above 127 become codes 128 to 255,
        // not negative numbers. "\xff" gives 255, the same code the tests pass as a plain int.
        for (char c : text) codes.push_back(static_cast<unsigned char>(c));
    }
    // One key code, such as home or 255. A lone int in the list picks this constructor, so
    // keys({"a", 255}) yields {97, 255}.
    KeyPiece(int code) : codes{code} {}
    std::vector<int> codes;
};

// Joins the pieces in the order given: keys({"ab", left, "c"}) gives the codes of a and b, then
// left, then c.
std::vector<int> keys(std::initializer_list<KeyPiece> pieces) {
    std::vector<int> codes;
    for (const KeyPiece& piece : pieces) codes.insert(codes.end(), piece.codes.begin(), piece.codes.end());
    return codes;
}

// Cycles through the alphabet, starting offset letters after 'a'. letters(3, 25) is "zab", and
// letters(30) runs from a to z and then from a to d, so any length past 26 repeats.
std::string letters(int count, int offset = 0) {
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + (i + offset) % 26));
    return text;
}

// Scans the whole 30 by 80 grid. The tests use it to require exactly one mark while the editor
// waits for keys, and none once Enter has ended the line.
int count_cursor_marks(const DecodedScreen& shown) {
    int marks = 0;
    for (int row = 1; row <= 30; ++row) {
        for (int column = 1; column <= 80; ++column) marks += shown.cell(row, column).cursor_mark ? 1 : 0;
    }
    return marks;
}

class LineInputTest : public ScreenTest {
protected:
    // Runs edit_line on batches of keys. The first batch is queued before the
    // editor starts; each later one once the editor has acted on every key
    // before it and waits for more, right after between(its index) has run.
    // Returns the typed line.
    std::string edit(const std::vector<std::vector<int>>& batches,
                     const std::function<void(std::size_t)>& between = {}) {
        // batch is the batch being fed and next is the index of its next key. Both outlive each
        // call, because feed is handed to edit_line and runs again each time the editor wants
        // keys.
        std::size_t batch = 0;
        std::size_t next = 0;
        auto feed = [&] {
            // Skips every batch whose keys are all queued. between runs only on entering a later
            // batch, so it sees indexes from 1 up and never 0. It also runs before the lock below
            // is taken, so it can draw on the screen itself.
            while (batch < batches.size() && next == batches[batch].size()) {
                ++batch;
                next = 0;
                if (batch < batches.size() && between) between(batch);
            }
            ScreenLock hold(screen);
            // Keys that lack a final Enter are recorded as a failure, and an Enter is queued so
            // that edit_line can still end the line.
            if (batch == batches.size()) {
                ADD_FAILURE() << "the editor wants keys after the last one";
                screen.key_queue.put_key(enter);
                return;
            }
            // At most 15 keys go in per call, so a long batch such as letters(30000) is fed over
            // many calls, with next keeping the place.
            for (int i = 0; i < 15 && next < batches[batch].size(); ++i) {
                screen.key_queue.put_key(batches[batch][next++]);
            }
        };
        // The first call queues the first batch, or up to 15 of its keys, before edit_line starts.
        feed();
        return edit_line(screen, feed);
    }

    // One batch with no between step: its keys are fed as the editor asks for them.
    std::string edit(const std::vector<int>& codes) { return edit(std::vector<std::vector<int>>{codes}); }

    // Puts the cursor at row, column with a prompt-like text before it.
    void start_at(int row, int column) {
        // Writes column - 1 '>' signs from column 1, so the line starts right after them.
        // start_at(4, 11) leaves ten signs and the cursor at (4, 11).
        set_cursor(screen, row, 1);
        print_text(screen, std::string(static_cast<std::size_t>(column - 1), '>'), false);
        ASSERT_EQ(get_cursor(screen), (CursorPosition{row, column}));
    }
};

TEST_F(LineInputTest, EditingKeysChangeTheLineAndItsEcho) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::string line;
    };
    // Tab pads to the next multiple of 8 from p: at p = 3, five blanks reach 8; at p = 8, eight
    // blanks reach 16; at p = 7, one blank reaches 8. Code 127 is not one of the ignored keys,
    // since it comes back in the line. "a\x7f" "b" is split in two because a b right after \x7f
    // would be read as another hex digit.
    const std::vector<Case> cases = {
        {"Home then a character inserts at the start", keys({"abc", home, "x", enter}), "xabc"},
        {"Delete removes the character at the cursor", keys({"abc", left, left, delete_key, enter}), "ac"},
        {"Backspace removes the one before it", keys({"abc", left, backspace, enter}), "ac"},
        {"Backspace at the end", keys({"abc", backspace, backspace, "z", enter}), "az"},
        {"Backspace on an empty line does nothing", keys({backspace, "a", enter}), "a"},
        {"Left at the start does nothing", keys({left, left, "ab", home, left, "x", enter}), "xab"},
        {"Right at the end does nothing", keys({"ab", right, "c", enter}), "abc"},
        {"Right and Left move within the text", keys({"abcd", home, right, right, "-", left, left, "+", enter}),
         "a+b-cd"},
        {"End goes after the last character", keys({"abc", home, end, "d", enter}), "abcd"},
        {"Insertions in the middle keep the cursor after them", keys({"abcd", left, left, "X", "Y", enter}), "abXYcd"},
        {"Ctrl+Enter ends the input", keys({"ok", ctrl_enter}), "ok"},
        {"Enter in the middle returns the whole line", keys({" a b ", home, right, enter}), " a b "},
        {"Esc empties the line", keys({"abc", left, escape, "z", enter}), "z"},
        {"Esc on an empty line", keys({escape, escape, "z", enter}), "z"},
        {"Tab at p = 3 inserts five blanks", keys({"abc", tab, "x", enter}), "abc     x"},
        {"Tab at p = 8 inserts eight blanks", keys({"abcdefgh", tab, "x", enter}), "abcdefgh        x"},
        {"Tab at p = 0 in front of text", keys({"ab", home, tab, "x", enter}), "        xab"},
        {"Tab at p = 7 inserts one blank", keys({"abcdefg", tab, "x", enter}), "abcdefg x"},
        {"Keys that edit nothing are ignored",
         keys({"a", 1, 0, 7, 11, 31, 127, extended_key(59), extended_key(73), extended_key(15),
               expected_key::close_request, "b", enter}),
         "a\x7f"
         "b"},
        {"Up and Down on a line shorter than a row do nothing", keys({"abc", up, "x", down, "y", enter}), "abcxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a cleared screen, so the previous case's line cannot show in row
        // 4.
        clear_screen(screen);
        start_at(4, 11);
        const std::string line = edit(c.keys);
        EXPECT_EQ(line, c.line);
        const DecodedScreen shown = decoded();
        // Row 4 should read the ten '>' signs and then the line, without trailing blanks. For " a
        // b " the expected row is ten signs followed by " a b".
        std::string row = std::string(10, '>') + c.line;
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown.row_text(4), row) << shown.dump();
        EXPECT_EQ(count_cursor_marks(shown), 0) << "no mark is left after Enter";
        // Enter leaves the cursor right after the text rather than on a new row: "xabc" puts it at
        // (4, 15).
        EXPECT_EQ(get_cursor(screen), (CursorPosition{4, 11 + static_cast<int>(line.size())}));
        expect_mirror_shows(shown);
    }
    // No case deletes at the end of the line, so no case should beep.
    EXPECT_TRUE(platform.beeps().empty());
}

TEST_F(LineInputTest, TheCursorMarkShowsWhereTypingGoes) {
    start_at(2, 5);
    std::vector<std::optional<CursorPosition>> marks;
    std::vector<int> mark_counts;
    const std::string line =
        edit({keys({"abcd"}), keys({left, left}), keys({home}), keys({end}), keys({enter})}, [&](std::size_t) {
            const DecodedScreen shown = decoded();
            marks.push_back(shown.cursor_mark());
            mark_counts.push_back(count_cursor_marks(shown));
        });
    EXPECT_EQ(line, "abcd");
    const std::vector<std::optional<CursorPosition>> expected = {CursorPosition{2, 9}, CursorPosition{2, 7},
                                                                 CursorPosition{2, 5}, CursorPosition{2, 9}};
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(mark_counts, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(LineInputTest, DeleteAtTheEndBeepsAndChangesNothing) {
    start_at(3, 1);
    // Of the four Deletes, only the one after Left finds a character ("b"), which leaves "a".
    EXPECT_EQ(edit(keys({delete_key, "ab", delete_key, left, delete_key, delete_key, enter})), "a");
    const std::vector<Beep> beeps = platform.beeps();
    ASSERT_EQ(beeps.size(), 3u);  // on the empty line, after "ab", and after the last character went
    for (const Beep& beep : beeps) {
        EXPECT_EQ(beep.frequency_hz, 1000);
        EXPECT_EQ(beep.duration_ms, 250);
    }
    EXPECT_EQ(decoded().row_text(3), "a");
}

TEST_F(LineInputTest, DeletingFromAWrappedLinePullsTheRestBackAcrossRows) {
    start_at(5, 71);
    const std::string typed = letters(30);  // 10 on row 5, 20 on row 6
    DecodedScreen during = decoded();
    const std::string line =
        edit({keys({typed, home}), keys({delete_key, right, backspace}), keys({enter})}, [&](std::size_t batch) {
            if (batch == 2) during = decoded();
        });
    const std::string expected = typed.substr(2);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(during.text(5, 71, 80), expected.substr(0, 10));
    EXPECT_EQ(during.row_text(6), expected.substr(10));
    EXPECT_EQ(during.cursor_mark(), (CursorPosition{5, 71}));
    EXPECT_EQ(during.cell(6, 19).character, ' ');  // the two freed cells are blank
    EXPECT_EQ(during.cell(6, 20).character, ' ');
}

TEST_F(LineInputTest, OnlyTheCellsFromThePointOfChangeAreWrittenAgain) {
    start_at(7, 1);
    // Before the insertion the test paints the cells of "ab" in colour 40; the
    // insertion at p = 2 must leave them alone and redraw what follows.
    const std::string line = edit({keys({"abcd", left, left}), keys({"X", enter})}, [&](std::size_t) {
        // This runs after "abcd" and the two Lefts and before "X", while the editor is at p = 2.
        set_color(screen, 40);
        set_cursor(screen, 7, 1);
        write_text(screen, "ab");
        // The cursor and colour are put back, so only the painted colour differs from what the
        // editor drew. If "ab" is still in colour 40 afterwards, the insertion redrew only from p
        // = 2 on.
        set_cursor(screen, 7, 3);
        set_color(screen, 15);
    });
    EXPECT_EQ(line, "abXcd");
    EXPECT_TRUE(shows(decoded(),
                      ExpectedScreen{.first_row = 7, .last_row = 7, .texts = {{7, 1, "ab", 40}, {7, 3, "Xcd", 15}}}));
}

TEST_F(LineInputTest, EscAfterALongWrappedLineBlanksItsCellsAndReturnsToItsStart) {
    start_at(5, 30);
    print_text(screen, "", false);
    set_cursor(screen, 8, 1);
    print_text(screen, "below", false);
    set_cursor(screen, 5, 30);
    const std::string typed = letters(200);  // 51 on row 5, 80 on row 6, 69 on row 7
    DecodedScreen before = decoded();
    DecodedScreen after = decoded();
    const std::string line = edit({keys({typed}), keys({escape}), keys({enter})}, [&](std::size_t batch) {
        // before is taken once the 200 letters are on screen, and after once Esc has acted. Esc
        // must blank rows 5 to 7 back to the prompt but leave "below" on row 8.
        if (batch == 1) before = decoded();
        if (batch == 2) after = decoded();
    });
    EXPECT_EQ(line, "");
    EXPECT_EQ(before.text(5, 30, 80), typed.substr(0, 51));
    // Row 7 starts at index 51 + 80 = 131 of the text.
    EXPECT_EQ(before.row_text(7), typed.substr(131));

    EXPECT_TRUE(shows(after, ExpectedScreen{.first_row = 5,
                                            .last_row = 8,
                                            .texts = {{5, 1, std::string(29, '>'), 15}, {8, 1, "below", 15}},
                                            .cursor_mark = CursorPosition{5, 30}}));
    EXPECT_EQ(count_cursor_marks(after), 1);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{5, 30}));
}

TEST_F(LineInputTest, TypingPastColumnEightyWrapsToTheNextRow) {
    start_at(3, 75);
    const std::string typed = letters(10);
    EXPECT_EQ(edit(keys({typed, enter})), typed);
    const DecodedScreen shown = decoded();
    // Columns 75 to 80 hold six letters and the other four start row 4, so the cursor ends at (4,
    // 5).
    EXPECT_EQ(shown.text(3, 75, 80), typed.substr(0, 6));
    EXPECT_EQ(shown.row_text(4), typed.substr(6));
    EXPECT_EQ(get_cursor(screen), (CursorPosition{4, 5}));
}

TEST_F(LineInputTest, CursorMovesCrossRowsBothWays) {
    start_at(3, 79);
    // "abcd": a, b on row 3; c, d on row 4. Left from c goes to b at column 80;
    // Right from b goes to c at column 1.
    const std::string line = edit(keys({"abcd", left, left, left, "X", home, right, right, "Y", enter}));
    // Three Lefts from p = 4 reach p = 1, so X goes after a. Home and two Rights then reach p = 2,
    // after X, where Y goes.
    EXPECT_EQ(line, "aXYbcd");
    const DecodedScreen shown = decoded();
    EXPECT_EQ(shown.text(3, 79, 80), "aX");
    EXPECT_EQ(shown.row_text(4), "Ybcd");
}

TEST_F(LineInputTest, TypingPastTheBottomRightCellScrollsTheScreen) {
    set_cursor(screen, 1, 1);
    print_text(screen, "first row", false);
    set_cursor(screen, 2, 1);
    print_text(screen, "second row", false);
    // The '>' signs fill columns 1 to 74 of row 30. The seventh letter has no row below it, so the
    // screen scrolls one row: "first row" leaves the top, "second row" moves to row 1, and the
    // prompt row becomes row 29.
    start_at(30, 75);
    const std::string typed = letters(10);
    EXPECT_EQ(edit(keys({typed, enter})), typed);
    const DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(1), "second row") << shown.dump();
    EXPECT_EQ(shown.row_text(29), std::string(74, '>') + typed.substr(0, 6));
    EXPECT_EQ(shown.row_text(30), typed.substr(6));
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 5}));
}

TEST_F(LineInputTest, TypingIntoTheBottomRightCellScrollsAtOnce) {
    start_at(30, 78);
    std::optional<CursorPosition> mark;
    // The mark is sampled before Enter. "xyz" fills columns 78 to 80, and the cursor is already at
    // the start of a fresh bottom row.
    const std::string line = edit({keys({"xyz"}), keys({enter})}, [&](std::size_t) { mark = decoded().cursor_mark(); });
    EXPECT_EQ(line, "xyz");
    const DecodedScreen shown = decoded();
    EXPECT_EQ(shown.row_text(29), std::string(77, '>') + "xyz");
    EXPECT_EQ(shown.row_text(30), "");
    EXPECT_EQ(mark, (CursorPosition{30, 1}));
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 1}));
}

TEST_F(LineInputTest, InsertingBeforeTextThatFillsTheBottomRowScrollsAndKeepsTheCursorAfterTheInsertion) {
    start_at(30, 1);
    const std::string typed = letters(79);
    std::vector<std::optional<CursorPosition>> marks;
    // "X" makes the text fill row 30 exactly (no scroll yet); "Y" pushes its
    // last character onto a new row, and the cursor moves up with the text.
    const std::string line = edit({keys({typed, home}), keys({"X"}), keys({"Y"}), keys({"Z", enter})},
                                  [&](std::size_t) { marks.push_back(decoded().cursor_mark()); });
    EXPECT_EQ(line, std::string("XYZ") + typed);
    // The samples come before "X", "Y" and "Z Enter": p = 0 at (30, 1), p = 1 at (30, 2), then p =
    // 2 one row higher after the scroll.
    const std::vector<std::optional<CursorPosition>> expected = {CursorPosition{30, 1}, CursorPosition{30, 2},
                                                                 CursorPosition{29, 3}};
    EXPECT_EQ(marks, expected);
    const DecodedScreen shown = decoded();
    // The final 82 characters fill row 29 and two cells of row 30, so Enter leaves the cursor at
    // (30, 3).
    EXPECT_EQ(shown.row_text(29), std::string("XYZ") + typed.substr(0, 77)) << shown.dump();
    EXPECT_EQ(shown.row_text(30), typed.substr(77));
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 3}));
}

TEST_F(LineInputTest, UpAndDownMoveARowWithinTheText) {
    start_at(10, 1);
    const std::string typed = letters(200);
    std::vector<std::optional<CursorPosition>> marks;
    const std::string line =
        edit({keys({typed}), keys({up}), keys({up}), keys({up}), keys({down}), keys({down}), keys({"X", enter})},
             [&](std::size_t) { marks.push_back(decoded().cursor_mark()); });
    // p goes 200, 120, 40, 40 (less than a row to go up), 120, 200.
    EXPECT_EQ(line, typed + "X");
    // Each mark is at row 10 + p / 80 and column p % 80 + 1. For example, p = 120 gives (11, 41).
    const std::vector<std::optional<CursorPosition>> expected_marks = {CursorPosition{12, 41}, CursorPosition{11, 41},
                                                                       CursorPosition{10, 41}, CursorPosition{10, 41},
                                                                       CursorPosition{11, 41}, CursorPosition{12, 41}};
    EXPECT_EQ(marks, expected_marks);
}

TEST_F(LineInputTest, DownStopsShortOfTheEnd) {
    start_at(10, 1);
    const std::string typed = letters(150);
    const std::string line = edit(keys({typed, home, right, down, "X", down, "Y", enter}));
    // Down from 1 to 81; from 82 (after X) 82 + 80 > 151: nothing.
    std::string expected = typed;
    // X goes in at 81 after the first Down. The second Down does nothing, so Y follows X.
    expected.insert(81, "XY");
    EXPECT_EQ(line, expected);
}

TEST_F(LineInputTest, CharacterTwoFiftyFiveIsTypedAsAnOrdinaryCharacter) {
    start_at(6, 1);
    std::vector<int> mark_counts;
    const std::string line = edit({keys({"a", 255}), keys({"b", left, left}), keys({255, enter})},
                                  [&](std::size_t) { mark_counts.push_back(count_cursor_marks(decoded())); });
    // The literal is split so that the b is not read as part of the \xff hex escape. The line
    // holds a, two 255s and b.
    EXPECT_EQ(line,
              "a\xff\xff"
              "b");
    // Two samples, taken before "b Left Left" and before "255 Enter", each show one mark.
    EXPECT_EQ(mark_counts, (std::vector<int>{1, 1}));
    const DecodedScreen shown = decoded();
    EXPECT_EQ(count_cursor_marks(shown), 0) << shown.dump();
    EXPECT_EQ(shown.row_text(6), "a  b");  // character 255 shows a blank glyph
}

TEST_F(LineInputTest, TheCloseRequestFromTheWindowIsDroppedWhileTyping) {
    start_at(2, 1);
    // The editor waits in its own 25 ms rhythm; the keys come from this thread
    // and the close box through the window thread.
    std::future<std::string> typed = std::async(std::launch::async, [&] { return edit_line(screen); });
    auto put = [&](int code) {
        ScreenLock hold(screen);
        screen.key_queue.put_key(code);
    };
    // edit_line gets no feed function here and runs on its own thread, while this thread puts keys
    // under the screen lock.
    put('o');
    RawEvent close_box;
    close_box.kind = RawEventKind::close_box;
    // The close box arrives between 'o' and 'k', and the test waits on the platform before putting
    // 'k'. A close request that ended or changed the line would therefore show in the result.
    platform.push_event(close_box);
    platform.wait_passes();
    put('k');
    put(enter);
    EXPECT_EQ(typed.get(), "ok");
    EXPECT_EQ(decoded().row_text(2), "ok");
}

TEST_F(LineInputTest, AVeryLongLineEditsAndReadsBackExactly) {
    start_at(1, 1);
    const std::string typed = letters(30000);
    std::string expected = typed;
    // Edits near the end stay on the screen; the screen shows the end of the text.
    const std::vector<int> edits = keys({left, left, left, backspace, "XY", end, tab, "Z"});
    // Three Lefts take p from 30000 to 29997. Backspace removes index 29996, and "XY" goes in
    // there, giving 30001 characters.
    expected.erase(29996, 1);
    expected.insert(29996, "XY");
    // After End, Tab is at p = 30001. 30001 % 8 is 1, so seven blanks reach 30008, and Z makes
    // 30009 characters.
    expected += std::string(8 - expected.size() % 8, ' ') + "Z";
    DecodedScreen shown = decoded();
    const std::string line = edit({keys({typed}), edits, keys({enter})}, [&](std::size_t batch) {
        // shown is sampled after the edits, before Enter.
        if (batch == 2) shown = decoded();
    });
    EXPECT_EQ(line, expected);
    // The text began at row 1, column 1, so each row holds 80 of its characters.
    const std::size_t last_row_start = (expected.size() / 80) * 80;
    EXPECT_EQ(shown.row_text(30), expected.substr(last_row_start)) << shown.dump();
    EXPECT_EQ(shown.row_text(29), expected.substr(last_row_start - 80, 80));
    EXPECT_EQ(shown.row_text(1), expected.substr(last_row_start - 29 * 80, 80));
}

TEST_F(LineInputTest, AVeryLongLineKeepsItsTextWhenEditedAwayFromTheScreen) {
    start_at(1, 1);
    const std::string typed = letters(20000);
    const std::string line = edit(
        keys({typed, home, "X", right, delete_key, up, up, "Y", end, backspace, escape, "after", home, "<", enter}));
    // Esc discards the whole text, including the parts edited off screen by Home, Delete and
    // Backspace. Only "after" and the "<" put before it remain.
    EXPECT_EQ(line, "<after");
}

TEST_F(LineInputTest, ReadLineAddsTheQuestionOnlyWhenAsked) {
    struct Case {
        const char* prompt;
        bool add_question;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"Play", true, "Play? y"},
        {"Number 1 ", false, "Number 1 y"},
        {"", true, "? y"},
        {"", false, "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        clear_screen(screen);
        set_cursor(screen, 14, 1);
        {
            ScreenLock hold(screen);
            screen.key_queue.put_key('y');
            screen.key_queue.put_key(enter);
        }
        // The old text and position 5 must be replaced: the read line is "y" with position 0.
        InputLine line{"old, unread", 5};
        read_line(screen, line, c.prompt, c.add_question, true);
        EXPECT_EQ(line.text, "y");
        EXPECT_EQ(line.position, 0u);
        // With add_question the prompt gets "? " even when it is empty. Without it, the typed text
        // follows the prompt directly.
        EXPECT_EQ(decoded().row_text(14), c.shown);
        // The line end moves the cursor to the start of row 15.
        EXPECT_EQ(get_cursor(screen), (CursorPosition{15, 1}));
    }
}

TEST_F(LineInputTest, ReadLineWithoutLineEndLeavesTheCursorAfterTheText) {
    set_cursor(screen, 3, 1);
    {
        ScreenLock hold(screen);
        for (char c : std::string(" 7, x\r")) screen.key_queue.put_key(static_cast<unsigned char>(c));
    }
    InputLine line;
    // With the line end off, "Go" fills columns 1 and 2 and " 7, x" fills columns 3 to 7, so the
    // cursor stays at (3, 8).
    read_line(screen, line, "Go", false, false);
    EXPECT_EQ(line.text, " 7, x");
    EXPECT_EQ(get_cursor(screen), (CursorPosition{3, 8}));
    // read_int and read_text_item take the items in turn, starting from the line's position.
    EXPECT_EQ(read_int(line), 7);
    EXPECT_EQ(read_text_item(line), "x");
}

TEST_F(LineInputTest, ReadLineCarriesOutAPendingLineEndFirst) {
    set_cursor(screen, 1, 1);
    print_text(screen, "top", false);
    set_cursor(screen, 30, 1);
    print_text(screen, std::string(80, '='), false);  // leaves the line end pending
    {
        ScreenLock hold(screen);
        screen.key_queue.put_key('n');
        screen.key_queue.put_key(enter);
    }
    InputLine line;
    // The pending line end scrolls first, which puts the '=' row on row 29 and the prompt on row
    // 30. The line end after "n" scrolls again, which gives rows 28 and 29.
    read_line(screen, line, "Again", true, true);
    EXPECT_EQ(line.text, "n");
    EXPECT_TRUE(
        shows(decoded(),
              ExpectedScreen{.first_row = 28, .texts = {{28, 1, std::string(80, '='), 15}, {29, 1, "Again? n", 15}}}));
}

TEST_F(LineInputTest, APromptEndingInTheBottomRightCellStartsTheInputOnANewRow) {
    set_cursor(screen, 30, 75);
    {
        ScreenLock hold(screen);
        for (char c : std::string("yes\r")) screen.key_queue.put_key(static_cast<unsigned char>(c));
    }
    InputLine line;
    read_line(screen, line, "Play", true, false);  // "Play? " fills columns 75 to 80
    EXPECT_EQ(line.text, "yes");
    const DecodedScreen shown = decoded();
    // The prompt moves to row 29 with the scroll, and "yes" starts at column 1 of row 30. With no
    // line end, the cursor stays right after it at (30, 4).
    EXPECT_TRUE(shows(shown, ExpectedScreen{.first_row = 29, .texts = {{29, 75, "Play? ", 15}, {30, 1, "yes", 15}}}));
    EXPECT_EQ(count_cursor_marks(shown), 0);
    EXPECT_EQ(get_cursor(screen), (CursorPosition{30, 4}));
}

}  // namespace
}  // namespace jackpot::testing
