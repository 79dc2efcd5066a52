// The program's own screens, each written once, for the unit tests (the
// program on the headless platform) and the end-to-end tests (the real window)
// alike: the title screen, the choice prompt, the number entry with its two
// message pairs, the random pick and the ticket, the search's progress lines
// and report, and the closing prompt. A run is written as a ScreenTranscript,
// part by part, as the program prints it:
//
//     ScreenTranscript run = answered("y");
//     add_number_entry(run, {"15", "17", "27", "32", "37", "48"});
//     add_ticket(run, " 15 17 27 32 37 48");
//     add_search(run, 1, " 0.25");
//     EXPECT_TRUE(shows(screen, run.screen()));
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/ticket.h"
#include "support/doubles/screen_decoder.h"
#include "support/expected_screen.h"

namespace jackpot::testing {

// The title screen, rows 1 to 13 (row 14 on belongs to the play dialogue).
// The credit line on row 4 is "  demo by " and the maker's web address, the
// program's own choice of 15 characters (columns 38 to 52). The unit tests
// know the address; the end-to-end tests read it from the window and check
// its form.
inline constexpr char credit_prefix[] = "  demo by ";
inline constexpr int credit_row = 4;
inline constexpr int web_address_first_column = 38;
inline constexpr int web_address_last_column = 52;
inline constexpr char program_web_address[] = "www.example.org";
ExpectedScreen title_screen(const std::string& web_address = program_web_address);

// The choice prompt as it stands on row 14, the question mark included; the
// answer is typed from column 36.
inline constexpr char choice_prompt_text[] = "   Use your own numbers (y or n) ? ";
inline constexpr int choice_row = 14;
inline constexpr int choice_input_column = 36;

// The first screen of every run, all 30 rows: the title screen, the choice
// prompt on row 14 with the editor's cursor mark at column 36, nothing else.
ExpectedScreen choice_screen(const std::string& web_address = program_web_address);

// Rows 14 to 30 while the choice prompt waits with `text` typed and the
// editor's cursor before character `cursor` of it (at its end when `cursor`
// is the text's length). The text runs on from column 36 and wraps at column
// 80 onto the rows below.
ExpectedScreen choice_input(const std::string& text, std::size_t cursor);

// Rows 14 to 30 once the answer `text` has been rejected: the answer as typed,
// without the cursor mark, and the choice prompt back at the start of the row
// below its last row, waiting with the cursor mark at column 36.
ExpectedScreen choice_asked_again(const std::string& text);

// The number entry: its header, an empty line, then a prompt for each number,
// typed from column 8.
inline constexpr char entry_header_text[] = "   Please enter 6 numbers (1 to 49) -";
std::string number_prompt(int k);
inline constexpr int number_input_column = 8;

// The two message pairs of a rejected entry; the first line in the error
// colour, the second in the text colour, both from column 4.
struct MessagePair {
    const char* first;
    const char* second;
};
inline constexpr MessagePair duplicate_message{"Number duplication or non-numbers present!",
                                               "6 unique numbers required."};
inline constexpr MessagePair range_message{"Incorrect number range used!", "Numbers must be in the range 1 to 49."};

// The random pick's row starts with this label.
inline constexpr char lucky_dip_label[] = "   'Lucky Dip' = ";

// Six numbers as the program prints them, each after a blank: " 3 12 17 25 33 41".
std::string shown_numbers(const Ticket& numbers);

// The lines of the search and its report. The count follows its label as
// print_int writes it, after a blank; the time follows its label as
// print_fixed writes it with the pattern "##.##", and " seconds" follows.
std::string progress_line(std::int64_t draws);  // "   1000000 draws"
inline constexpr char win_line[] = "  Numbers matched - JACKPOT WON!";
inline constexpr char draws_label[] = "  Draws until match = ";
std::string draws_line(std::int64_t draws);  // "  Draws until match =  1"
inline constexpr char time_label[] = "  Time taken = ";
inline constexpr char time_unit[] = " seconds";
std::string time_line(const std::string& shown_time);  // "  Time taken =  0.25 seconds"

// The closing prompt that ends every run's report, the Q in the highlight
// colour.
inline constexpr char closing_prompt_text[] = "  Press Q to quit or any other key to re-run... ";

// The row that shows the closing prompt (the whole row), if one does.
std::optional<int> closing_prompt_row(const DecodedScreen& screen);

// A run as the program prints it, part by part.
//
// The title screen and the choice prompt with `answer` typed.
ScreenTranscript answered(const std::string& answer, const std::string& web_address = program_web_address);
// The header of the number entry, its empty line, and one prompt for each of
// `entries`, with what was typed at it.
void add_number_entry(ScreenTranscript& run, const std::vector<std::string>& entries);
// A rejected entry: an empty line, the message pair, and the entry again with
// its header and first prompt.
void add_rejection(ScreenTranscript& run, const MessagePair& message);
// The random pick, `numbers` as shown_numbers gives them, and the two empty
// lines after it.
void add_lucky_dip(ScreenTranscript& run, const std::string& numbers);
// The accepted entry shown sorted, `numbers` as shown_numbers gives them: an
// empty line, the numbers from column 3 and an empty line. Returns the index
// of the numbers' line.
int add_ticket(ScreenTranscript& run, const std::string& numbers);
// The search that matched after `draws` draws in `shown_time` seconds (as
// print_fixed shows them): a progress line for each million draws, the
// report, the closing prompt, and the empty line the cursor waits on.
void add_search(ScreenTranscript& run, std::int64_t draws, const std::string& shown_time);

}  // namespace jackpot::testing
