// The program's accessible objects as ATK has them, in the module of the ATK
// bridge (atk_screen.h); made, changed and read on the bridge's GLib thread
// only:
//
//   the application "jackpot", the root that ATK's utility class hands out,
//     its frame "jackpot", a window that is active while it has the focus,
//       the terminal: the screen's text (AtkText, laid out as terminal_text.h
//         says), the caret on the cursor's cell, focusable, and focused while
//         the window has the focus;
//       the notification: the text of the last announcement as its name,
//         shown (so that a screen reader speaks it) as each one comes.
//
// The terminal rather than a document: the screen is a grid of characters
// that the program writes line after line, scrolling, with input typed at a
// cursor; screen readers read a terminal's new text as it comes and follow its
// caret, where a document is a page to browse.
#pragma once

#include <atk/atk.h>

#include <string>

#include "base/screen_text.h"
#include "screen/platform/terminal_text.h"

namespace jackpot {

struct AccessibleTree {
    AtkObject* application = nullptr;
    AtkObject* frame = nullptr;
    AtkObject* terminal = nullptr;
    AtkObject* notification = nullptr;
};

// Called when ATK's bridge hooks up its listeners to the objects' events,
// which it does once assistive technology listens to it: events told before
// went nowhere.
using ListenersAdded = void (*)(void* data);

// Makes the tree, named `name`, with the terminal reading `text` (which must
// outlive it), and makes its application the root ATK hands out, with `name`
// and `version` for the toolkit's name and version; `added` (with `data`) is
// called as the bridge hooks up each of its listeners, until the tree goes.
AccessibleTree make_accessible_tree(const ScreenText* text, const char* name, const char* version, ListenersAdded added,
                                    void* data);
// Lets the tree go; ATK hands out no root after it.
void drop_accessible_tree(AccessibleTree& tree);

// The window has or has not the focus: the frame active or not (and its
// window events), the terminal focused or not, told also where they already
// were.
void show_focus(const AccessibleTree& tree, bool focused);

// The text events of an edit of the terminal's text (text-remove,
// text-insert), and of the caret's move.
void tell_text_edit(const AccessibleTree& tree, const TextEdit& edit);
void tell_caret_moved(const AccessibleTree& tree, int offset);

// An announcement: the notification, hidden if it showed, takes the text for
// its name and shows.
void show_notification(const AccessibleTree& tree, const std::string& text);

}  // namespace jackpot
