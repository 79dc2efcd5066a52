// The title screen as a layout table: rows 1 and 2 empty, the title in white,
// the credit line in dark grey, rows 5 to 7 empty, the question in white and
// the lifetime note in grey, rows 10 to 13 empty, all on black. Below it the
// choice prompt, and the closing prompt that ends a run's report.
#include "program_screens.h"

#include <algorithm>

#include "screen/window/screen.h"

namespace jackpot::e2e {

// Each entry is row, column, text and colour. The credit text starts with two blanks, so "  demo
// by " fills columns 28 to 37 and the 15-character address fills columns 38 to 52.
ExpectedScreen title_screen(const std::string& web_address) {
    ExpectedScreen title;
    title.first_row = 1;
    title.last_row = 13;
    title.texts = {
        {3, 30, "KESTRAVELLONIMBURQUADE", 15},
        {4, 28, "  demo by " + web_address, 19},
        {8, 20, "How many draws away might be the jackpot?", 15},
        {9, 19, "(4,000 weekly draws in an average lifetime)", 20},
    };
    return title;
}

::testing::AssertionResult wait_for_title_screen(JackpotApp& app) {
    // Waits only for the fixed part of the credit line first, because the address is not known
    // ahead and the full layout cannot be built until it is read from the window.
    const auto credit = app.wait_for_screen(
        [](const testing::DecodedScreen& s) { return s.text(4, 28, 37) == "  demo by "; }, "the credit line on row 4");
    if (!credit) return credit;
    const std::string address = app.screen().text(4, 38, 52);
    // An address with a blank or without a dot fails here, naming what was read, instead of
    // becoming part of a layout that is then waited on.
    if (address.find(' ') != std::string::npos || address.find('.') == std::string::npos) {
        return ::testing::AssertionFailure() << "the credit line's web address, columns 38 to 52, reads \"" << address
                                             << "\": 15 characters without blanks, with a dot, were expected";
    }
    return app.wait_for(title_screen(address));
}

ExpectedScreen choice_screen(const std::string& web_address) {
    // Reuses the title layout and widens its band from rows 1–13 to every text row, so the rows
    // from 14 down are part of what is compared.
    ExpectedScreen screen = title_screen(web_address);
    screen.first_row = 1;
    screen.last_row = text_rows;
    screen.texts.push_back({choice_row, 1, choice_prompt_text, 15});
    screen.cursor_mark = CursorPosition{choice_row, choice_input_column};
    return screen;
}

ExpectedScreen choice_input(const std::string& text, std::size_t cursor) {
    ExpectedScreen screen;
    screen.first_row = choice_row;
    screen.last_row = text_rows;
    const std::string line = choice_prompt_text + text;
    // Cuts the prompt plus the typed text into pieces text_columns wide, one per row from
    // choice_row. With 80 columns, the 35-character prompt and 50 typed characters make 85: 80 go
    // on row 14 and 5 on row 15.
    for (std::size_t start = 0; start < line.size(); start += text_columns) {
        screen.texts.push_back(
            {choice_row + static_cast<int>(start / text_columns), 1, line.substr(start, text_columns), 15});
    }
    // The sizeof count includes the terminating zero, so subtracting 1 gives the prompt's 35
    // characters. For cursor 3 after "abc", at is 38, which gives row 14, column 39.
    const std::size_t at = (sizeof choice_prompt_text - 1) + cursor;
    screen.cursor_mark =
        CursorPosition{choice_row + static_cast<int>(at / text_columns), 1 + static_cast<int>(at % text_columns)};
    return screen;
}

std::string shown_web_address(JackpotApp& app) { return app.screen().text(4, 38, 52); }

::testing::AssertionResult wait_for_choice_screen(JackpotApp& app) {
    const auto title = wait_for_title_screen(app);
    if (!title) return title;
    // Reads the address back from the window, so the choice layout uses exactly the address the
    // title wait accepted.
    return app.wait_for(choice_screen(shown_web_address(app)));
}

ScreenTranscript::ScreenTranscript(const ExpectedScreen& start) {
    // An empty start leaves no lines, so the first line() call lands on row 1.
    if (start.texts.empty()) return;
    // Keeps one line per band row, even when the row is empty, so later lines keep their spacing.
    // Texts outside the band are left out.
    lines_.resize(static_cast<std::size_t>(start.last_row - start.first_row + 1));
    for (const ExpectedText& text : start.texts) {
        if (text.row >= start.first_row && text.row <= start.last_row) {
            lines_[static_cast<std::size_t>(text.row - start.first_row)].push_back(text);
        }
    }
}

ScreenTranscript& ScreenTranscript::line(int column, const std::string& text, int foreground) {
    lines_.emplace_back();
    return this->text(column, text, foreground);
}

ScreenTranscript& ScreenTranscript::text(int column, const std::string& text, int foreground) {
    if (lines_.empty()) lines_.emplace_back();
    // Row 0 is a placeholder; screen() overwrites it with the row that row_of gives the line.
    lines_.back().push_back({0, column, text, foreground});
    return *this;
}

ScreenTranscript& ScreenTranscript::empty_lines(int count) {
    for (int i = 0; i < count; ++i) lines_.emplace_back();
    return *this;
}

int ScreenTranscript::row_of(int index) const {
    const int scrolled_off = std::max(0, line_count() - text_rows);
    return index - scrolled_off + 1;
}

ExpectedScreen ScreenTranscript::screen(std::optional<int> cursor_column) const {
    ExpectedScreen screen;
    screen.first_row = 1;
    screen.last_row = text_rows;
    for (int index = 0; index < line_count(); ++index) {
        const int row = row_of(index);
        if (row < 1) continue;
        for (ExpectedText text : lines_[static_cast<std::size_t>(index)]) {
            text.row = row;
            screen.texts.push_back(text);
        }
    }
    // With no lines, row_of(-1) gives 0, so the max puts the cursor mark on row 1.
    if (cursor_column) screen.cursor_mark = CursorPosition{std::max(1, row_of(line_count() - 1)), *cursor_column};
    return screen;
}

ExpectedScreen scrolled(const ExpectedScreen& screen, int rows) {
    ExpectedScreen moved = screen;
    moved.texts.clear();
    for (ExpectedText text : screen.texts) {
        text.row -= rows;
        // Texts moved above first_row, or below last_row, leave the band and are dropped.
        if (text.row >= moved.first_row && text.row <= moved.last_row) moved.texts.push_back(text);
    }
    if (screen.cursor_mark) moved.cursor_mark = CursorPosition{screen.cursor_mark->row - rows, screen.cursor_mark->column};
    return moved;
}

std::optional<int> closing_prompt_row(const testing::DecodedScreen& screen) {
    // Pads the prompt with blanks to the full width, so a row matches only when nothing else
    // follows the prompt on it.
    const std::string wanted = std::string(closing_prompt_text) +
                               std::string(text_columns - (sizeof closing_prompt_text - 1), ' ');
    for (int row = 1; row <= text_rows; ++row) {
        if (screen.text(row, 1, text_columns) == wanted) return row;
    }
    return std::nullopt;
}

::testing::AssertionResult wait_for_closing_prompt(JackpotApp& app, std::chrono::milliseconds timeout) {
    return app.wait_for_screen([](const testing::DecodedScreen& s) { return closing_prompt_row(s).has_value(); },
                               "the closing prompt", timeout);
}

}  // namespace jackpot::e2e
