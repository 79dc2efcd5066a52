// Prompted line input: read_line shows a prompt and runs the line editor, whose
// result becomes the InputLine that the item readers (line_items.h) take apart.
//
// The editor echoes what is typed through text output at the cursor, wraps at
// the right edge and scrolls at the bottom like any text, and marks where typing
// goes with the cursor mark (the single byte 255 written alone). It takes its
// keys from the key queue, checking every 25 ms. All of this runs on the
// program's thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "screen/text/line_items.h"

namespace jackpot {

class Screen;

// Settles a pending line end, prints prompt (and "? " after it when
// add_question is set), lets the user type and edit one line, ends the screen
// line when end_line is set, and makes line the typed text, read from its start.
void read_line(Screen& screen, InputLine& line, std::string_view prompt, bool add_question, bool end_line);
// The add_question of read_line, by name.
inline constexpr bool with_question = true;
inline constexpr bool without_question = false;

// The line editor: returns the typed line when Enter or Ctrl+Enter is pressed,
// with the cursor left just after its last character. The text has no length
// limit; the close request and keys that edit nothing are taken and ignored.
std::string edit_line(Screen& screen);

// The same editor, calling idle in place of each 25 ms pause while no key waits.
// Lets a test or fuzzer feed keys as the editor takes them.
std::string edit_line(Screen& screen, const std::function<void()>& idle);

}  // namespace jackpot
