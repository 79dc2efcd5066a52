// The program's screens as layout tables and transcripts. The title screen:
// rows 1 and 2 empty, the title in the text colour, the credit line in the
// credit colour, rows 5 to 7 empty, the question in the text colour and the
// lifetime note in the note colour, rows 10 to 13 empty, all on the background
// colour. Below it the play dialogue, the search and the report.
#include "support/program_screens.h"

#include <algorithm>

#include "support/expected_colours.h"

namespace jackpot::testing {

// The band ends at row 13, so rows below it are not checked. The credit text starts at column 28,
// and its 10-character prefix puts the address at columns 38 to 52 for a 15-character address.
ExpectedScreen title_screen(const std::string& web_address) {
    ExpectedScreen title;
    title.first_row = 1;
    title.last_row = 13;
    title.texts = {
        {3, 30, "KESTRAVELLONIMBURQUADE", expected_colour::text},
        {credit_row, 28, credit_prefix + web_address, expected_colour::credit},
        {8, 20, "How many draws away might be the jackpot?", expected_colour::text},
        {9, 19, "(4,000 weekly draws in an average lifetime)", expected_colour::note},
    };
    return title;
}

// Widening the band to all 30 rows makes rows 15 to 30 required to be blank on the background.
ExpectedScreen choice_screen(const std::string& web_address) {
    ExpectedScreen screen = title_screen(web_address);
    screen.first_row = 1;
    screen.last_row = screen_rows;
    screen.texts.push_back({choice_row, 1, choice_prompt_text, expected_colour::text});
    screen.cursor_mark = CursorPosition{choice_row, choice_input_column};
    return screen;
}

namespace {

// Rows 14 to 30 with the choice prompt and `text` after it, wrapped at column
// 80; returns the band and the number of rows the line takes.
ExpectedScreen choice_line(const std::string& text, int& rows) {
    ExpectedScreen screen;
    screen.first_row = choice_row;
    screen.last_row = screen_rows;
    const std::string line = choice_prompt_text + text;
    rows = 0;
    // Cuts the line into 80-column pieces, one row each. The prompt is 35 characters long, so a
    // 50-character answer makes an 85-character line: 80 characters on row 14 and 5 on row 15,
    // giving rows = 2. An empty answer still takes one row.
    for (std::size_t start = 0; start < line.size(); start += screen_columns, ++rows) {
        screen.texts.push_back({choice_row + rows, 1, line.substr(start, screen_columns), expected_colour::text});
    }
    return screen;
}

}  // namespace

ExpectedScreen choice_input(const std::string& text, std::size_t cursor) {
    int rows = 0;
    ExpectedScreen screen = choice_line(text, rows);
    // at counts from the start of the prompt: the prompt's 35 characters plus cursor. Cursor 0
    // gives row 14, column 36; cursor 45 gives at 80, which is row 15, column 1.
    const std::size_t at = (sizeof choice_prompt_text - 1) + cursor;
    screen.cursor_mark =
        CursorPosition{choice_row + static_cast<int>(at / screen_columns), 1 + static_cast<int>(at % screen_columns)};
    return screen;
}

ExpectedScreen choice_asked_again(const std::string& text) {
    int rows = 0;
    ExpectedScreen screen = choice_line(text, rows);
    // The prompt returns on the first row after the wrapped answer. A one-row answer such as
    // "maybe" puts it on row 15, with the cursor mark at column 36.
    screen.texts.push_back({choice_row + rows, 1, choice_prompt_text, expected_colour::text});
    screen.cursor_mark = CursorPosition{choice_row + rows, choice_input_column};
    return screen;
}

// For k from 1 to 9 the prompt is 7 characters long ("    1: "), so typing starts at column 8.
std::string number_prompt(int k) { return "    " + std::to_string(k) + ": "; }

// Puts a blank before each number; an empty ticket gives an empty string.
std::string shown_numbers(const Ticket& numbers) {
    std::string text;
    for (std::int32_t number : numbers) text += ' ' + std::to_string(number);
    return text;
}

std::string progress_line(std::int64_t draws) { return "   " + std::to_string(draws) + " draws"; }

// The label already ends in a blank and one more is added, so the count follows two blanks, as in
// "=  1".
std::string draws_line(std::int64_t draws) { return draws_label + (' ' + std::to_string(draws)); }

std::string time_line(const std::string& shown_time) { return time_label + shown_time + time_unit; }

// The prompt is padded with blanks to 80 columns, so the whole row must match; the first such row
// from the top is returned.
std::optional<int> closing_prompt_row(const DecodedScreen& screen) {
    const std::string wanted =
        std::string(closing_prompt_text) + std::string(screen_columns - (sizeof closing_prompt_text - 1), ' ');
    for (int row = 1; row <= screen_rows; ++row) {
        if (screen.text(row, 1, screen_columns) == wanted) return row;
    }
    return std::nullopt;
}

// The transcript starts with title rows 1 to 13 as its lines, so the answer's line lands on row
// 14.
ScreenTranscript answered(const std::string& answer, const std::string& web_address) {
    ScreenTranscript run(title_screen(web_address));
    run.line(1, choice_prompt_text + answer);
    return run;
}

void add_number_entry(ScreenTranscript& run, const std::vector<std::string>& entries) {
    run.line(1, entry_header_text).empty_lines(1);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        run.line(1, number_prompt(static_cast<int>(k) + 1) + entries[k]);
    }
}

// The repeated entry shows only the header, its empty line and an empty first prompt.
void add_rejection(ScreenTranscript& run, const MessagePair& message) {
    run.empty_lines(1).line(4, message.first, expected_colour::error).line(4, message.second, expected_colour::text);
    run.line(1, entry_header_text).empty_lines(1).line(1, number_prompt(1));
}

void add_lucky_dip(ScreenTranscript& run, const std::string& numbers) {
    run.line(1, lucky_dip_label + numbers).empty_lines(2);
}

// The index is taken before the trailing empty line is added, so it points at the numbers
// themselves.
int add_ticket(ScreenTranscript& run, const std::string& numbers) {
    run.empty_lines(1).line(3, numbers);
    const int ticket_line = run.line_count() - 1;
    run.empty_lines(1);
    return ticket_line;
}

void add_search(ScreenTranscript& run, std::int64_t draws, const std::string& shown_time) {
    constexpr std::int64_t progress_step = 1000000;
    // Adds one line at each whole million up to and including draws: 2,500,000 draws give two
    // lines, and 999,999 give none.
    for (std::int64_t count = progress_step; count <= draws; count += progress_step) run.line(1, progress_line(count));
    run.empty_lines(1);
    run.line(1, win_line, expected_colour::highlight);
    run.line(1, draws_line(draws), expected_colour::text);
    run.empty_lines(1);
    run.line(1, time_line(shown_time), expected_colour::time_taken);
    run.empty_lines(2);
    const std::string prompt = closing_prompt_text;
    // In "  Press Q ..." the Q sits at index 8. The text before it fills columns 1 to 8, the Q is
    // at column 9 in the highlight colour, and the rest starts at column 10.
    const std::size_t q = prompt.find('Q');
    run.line(1, prompt.substr(0, q), expected_colour::text)
        .text(static_cast<int>(q) + 1, "Q", expected_colour::highlight)
        .text(static_cast<int>(q) + 2, prompt.substr(q + 1), expected_colour::text);
    run.empty_lines(1);
}

}  // namespace jackpot::testing
