// The play dialogue. Every line is in the text colour except the first line of
// each error message, in the error colour. Each error message is also handed
// to assistive technology to be spoken whole.
#include "simulation/play_dialogue.h"

#include <string>

#include "screen/text/line_input.h"
#include "screen/text/line_items.h"
#include "screen/text/number_format.h"
#include "screen/text/text_output.h"
#include "search/draw_generator.h"
#include "simulation/colours.h"
#include "simulation/program.h"

namespace jackpot {

namespace {

// Prints a blank line, then the first line in the error colour and the second in the text colour,
// both from column 4. Because the text colour is restored before the second line, later prompts
// need no colour reset of their own.
void print_message_pair(Screen& screen, const char* first_line, const char* second_line) {
    print_newline(screen);
    set_color(screen, colours::error);
    print_tab(screen, 4);
    print_text(screen, first_line, with_line_end);
    set_color(screen, colours::text);
    print_tab(screen, 4);
    print_text(screen, second_line, with_line_end);
    // Spoken whole by a screen reader, as the two lines show them.
    announce_rows(screen, 2);
}

// Compares every pair once: for six numbers that is 15 comparisons, and it stops at the first
// equal pair.
bool has_duplicate(const Ticket& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        for (std::size_t j = i + 1; j < numbers.size(); ++j) {
            if (numbers[i] == numbers[j]) return true;
        }
    }
    return false;
}

// The bounds are inclusive, so 1 and 49 pass while 0 and 50 fail.
bool out_of_range(const Ticket& numbers) {
    for (std::int32_t number : numbers) {
        if (number < 1 || number > 49) return true;
    }
    return false;
}

// Both branches of choose_ticket end here, so the caller gets the same blank lines and colour
// either way.
void print_closing_lines(Screen& screen) {
    print_newline(screen);
    print_newline(screen);
    set_color(screen, colours::text);
}

}  // namespace

// Each failed check re-asks for all six numbers, not just the faulty one.
Ticket read_own_numbers(Program& program) {
    Screen& screen = program.screen;
    for (;;) {
        print_tab(screen, 3);
        print_text(screen, " Please enter 6 numbers (1 to 49) -", with_line_end);
        print_newline(screen);
        for (int k = 1; k <= 6; ++k) {
            // For k = 3 the prompt is "    3: ".
            const std::string prompt = "    " + std::to_string(k) + ": ";
            read_line(screen, program.input_line, prompt, without_question, with_line_end);
            // k counts from 1 for the prompt, so the slot index is k - 1.
            program.entered_numbers[k - 1] = read_int(program.input_line);
        }
        // The duplicate test runs first, so an entry with both faults, such as 0 and 0, gets only
        // the duplication message.
        if (has_duplicate(program.entered_numbers)) {
            print_message_pair(screen, "Number duplication or non-numbers present!", "6 unique numbers required.");
            continue;
        }
        if (out_of_range(program.entered_numbers)) {
            print_message_pair(screen, "Incorrect number range used!", "Numbers must be in the range 1 to 49.");
            continue;
        }
        // Sorting a copy leaves entered_numbers in the order typed.
        Ticket ticket = program.entered_numbers;
        sort_numbers(ticket);
        print_newline(screen);
        print_tab(screen, 3);
        // The line is not ended here; the caller's closing lines follow.
        for (std::int32_t number : ticket) print_int(screen, number, int_flags_none);
        return ticket;
    }
}

Ticket choose_ticket(Program& program) {
    Screen& screen = program.screen;
    for (;;) {
        read_line(screen, program.input_line, "   Use your own numbers (y or n) ", with_question, with_line_end);
        // The answer is lowercased, so Y, N and Q are accepted too.
        program.answer = to_lower(read_text_item(program.input_line));
        // end_program does not return, so q never reaches the other tests.
        if (compare_strings(program.answer, "q") == 0) end_program(program);
        if (compare_strings(program.answer, "n") == 0) {
            program.lucky_pick = lucky_dip(program.random);
            print_tab(screen, 3);
            print_text(screen, " 'Lucky Dip' = ", without_line_end);
            for (std::size_t i = 0; i < program.lucky_pick.size(); ++i) {
                // Only the last number carries int_flag_end_line, so all six print on one line
                // before it ends.
                const bool last = i + 1 == program.lucky_pick.size();
                print_int(screen, program.lucky_pick[i], last ? int_flag_end_line : int_flags_none);
            }
            const Ticket ticket = program.lucky_pick;
            print_closing_lines(screen);
            return ticket;
        }
        if (compare_strings(program.answer, "y") == 0) {
            const Ticket ticket = read_own_numbers(program);
            print_closing_lines(screen);
            return ticket;
        }
        // Any other answer, the empty one included: ask again on the next line.
    }
}

}  // namespace jackpot
