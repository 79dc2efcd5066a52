// The screen's text to Windows' assistive technology. Screen readers (NVDA,
// JAWS, Narrator) ask the window for its UI Automation element: a document
// named after the program, whose text pattern reads the screen's 30 rows by
// character, word and line, with the caret at the cursor (text_ranges.h holds
// those rules); older ones, and Wine across processes, ask for its client
// object through Active Accessibility (MSAA): a document of the same name
// whose value is the screen's text. As the text changes, both hear of it, at
// most ten times a second and always of the last state; an announcement
// (a rejected entry, a search's report) goes out as a UI Automation
// notification where Windows has one (Windows 10 version 1709 on).
//
// The window answers WM_GETOBJECT through a subclass of the window procedure
// SDL gave it, put in place by attach and taken out when the window is
// destroyed; everything else goes on to SDL. The answers come from the
// bridge's own copy of the text under its own lock, never the screen's lock:
// a request can arrive on the window thread in the middle of a pass that
// holds the screen lock, or on a thread of UI Automation's own. No event is
// raised for a listener that is not there (UiaClientsAreListening, and for
// MSAA IsWinEventHookInstalled).
#pragma once

#include <memory>
#include <string>

#include "base/screen_text.h"

struct HWND__;
struct IRawElementProviderSimple;
struct IAccessible;

namespace jackpot {

class WindowsAccessibility {
public:
    // `name` (UTF-8) names the window's element and client object: the
    // window's title.
    explicit WindowsAccessibility(const std::string& name);
    ~WindowsAccessibility();
    WindowsAccessibility(const WindowsAccessibility&) = delete;
    WindowsAccessibility& operator=(const WindowsAccessibility&) = delete;

    // On the window's thread, once the window is made: answers WM_GETOBJECT
    // from now until the window is destroyed. False, with nothing changed,
    // when the window cannot be subclassed.
    bool attach(HWND__* window);

    // On the window's thread: the text the screen shows now, and text to
    // speak whole.
    void show_text(const ScreenText& text);
    void announce(const std::string& text);

    // The window's UI Automation element and its MSAA client object, each with
    // a reference of the caller's own, for tests that call them in-process
    // without a window.
    IRawElementProviderSimple* element() const;
    IAccessible* client_object() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace jackpot
