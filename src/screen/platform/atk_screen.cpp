// The module of the ATK bridge (atk_screen.h): a GLib main loop on a thread of
// its own, with the accessible objects (atk_objects.h) and ATK's bridge to
// AT-SPI on it.
//
// The program's calls (from the window thread, under the screen lock) leave
// the screen, the announcements and the focus in a slot guarded by the
// module's own mutex and wake the loop; they never wait for it. The loop takes
// the news and tells assistive technology: the focus at once, each
// announcement at once (the text it speaks of first), the changed screen as
// text events paced by a ChangePacer, at most one set each tenth of a second,
// and always the last. A screen reader's questions are answered from the
// screen as the events told of it, on the loop's thread, without the screen
// lock, so that they are answered within milliseconds also while a search
// runs.
//
// The loop runs GLib's default main context, where ATK's bridge does its
// work, as in every toolkit (moved to a context of its own, the bridge would
// still remove some of its sources from the default one). Nothing else in the
// program uses GLib; this thread is the one that runs the context, and it
// takes away what it attached there before it ends, so that a bridge started
// again later in the process meets nothing of this one.
#include "screen/platform/atk_screen.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/mutex.h"
#include "base/thread_annotations.h"
#include "screen/platform/atk_objects.h"
#include "screen/platform/change_pacer.h"
#include "screen/platform/terminal_text.h"

#ifndef JACKPOT_TITLE
#error "JACKPOT_TITLE must name the program, as its window title does"
#endif
#ifndef JACKPOT_VERSION
#error "JACKPOT_VERSION must be the program's version"
#endif

namespace jackpot {

namespace {

// The least time between two sets of text events.
constexpr auto text_event_gap = std::chrono::milliseconds(100);

// One line on stderr, for what keeps assistive technology from the program.
void report(const std::string& cause) {
    const std::string line = std::string(JACKPOT_TITLE) + ": assistive technology: " + cause + "\n";
    std::fputs(line.c_str(), stderr);
}

class GlibAtkScreen final : public AtkScreen {
public:
    GlibAtkScreen(const ScreenText& text, bool focused);
    ~GlibAtkScreen() override;
    GlibAtkScreen(const GlibAtkScreen&) = delete;
    GlibAtkScreen& operator=(const GlibAtkScreen&) = delete;

    void show_text(const ScreenText& text) override;
    void announce(const std::string& text) override;
    void set_focused(bool focused) override;
    void set_listening(bool listening) override;

private:
    // Runs `function` on the loop's thread, at its next turn; the source.
    GSource* call_on_loop(GSourceFunc function);
    // Wakes the loop for the news, unless a wake is on its way.
    void wake() REQUIRES(mutex_);

    // On the loop's thread.
    void run();
    static gboolean on_news(gpointer self);
    static gboolean on_timer(gpointer self);
    static gboolean on_stop(gpointer self);
    static void on_listeners_added(void* self);
    void take_news();
    void set_timer();
    // Tells of the changes from the screen heard of to the newest one.
    void tell_text();

    Mutex mutex_;
    ScreenText newest_ GUARDED_BY(mutex_);
    std::vector<std::string> announcements_ GUARDED_BY(mutex_);
    bool focused_ GUARDED_BY(mutex_) = false;
    bool listening_ GUARDED_BY(mutex_) = true;
    GSource* wake_ GUARDED_BY(mutex_) = nullptr;  // the wake on its way, if one is
    bool stopping_ GUARDED_BY(mutex_) = false;

    // Taken before the thread starts, let go after it ends.
    GMainContext* context_;
    GMainLoop* loop_;

    // The loop thread's own.
    ScreenText heard_;  // the screen as the events told of it; the terminal reads it
    ScreenText latest_;
    bool heard_focused_ = false;
    bool listening_now_ = true;
    bool bridge_started_ = false;
    ChangePacer pacer_{text_event_gap};
    GSource* timer_ = nullptr;
    AccessibleTree tree_;

    std::thread thread_;
};

GlibAtkScreen::GlibAtkScreen(const ScreenText& text, bool focused)
    : context_(g_main_context_ref(g_main_context_default())),
      loop_(g_main_loop_new(context_, FALSE)),
      heard_(text),
      latest_(text) {
    {
        MutexLock hold(mutex_);
        newest_ = text;
        focused_ = focused;
        // The first turn tells of the focus.
        wake();
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        {
            MutexLock hold(mutex_);
            g_source_destroy(wake_);
            g_source_unref(wake_);
            wake_ = nullptr;
        }
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        throw;
    }
}

GlibAtkScreen::~GlibAtkScreen() {
    {
        MutexLock hold(mutex_);
        stopping_ = true;
    }
    g_source_unref(call_on_loop(on_stop));
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

GSource* GlibAtkScreen::call_on_loop(GSourceFunc function) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, function, this, nullptr);
    g_source_attach(source, context_);
    return source;
}

void GlibAtkScreen::wake() {
    if (wake_ != nullptr || stopping_) return;
    wake_ = call_on_loop(on_news);
}

void GlibAtkScreen::show_text(const ScreenText& text) {
    MutexLock hold(mutex_);
    newest_ = text;
    wake();
}

void GlibAtkScreen::announce(const std::string& text) {
    MutexLock hold(mutex_);
    announcements_.push_back(text);
    wake();
}

void GlibAtkScreen::set_focused(bool focused) {
    MutexLock hold(mutex_);
    focused_ = focused;
    wake();
}

void GlibAtkScreen::set_listening(bool listening) {
    MutexLock hold(mutex_);
    listening_ = listening;
    wake();
}

void GlibAtkScreen::run() {
    tree_ = make_accessible_tree(&heard_, JACKPOT_TITLE, JACKPOT_VERSION, on_listeners_added, this);
    bridge_started_ = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    if (!bridge_started_) report("ATK's bridge to AT-SPI did not start (NO_AT_BRIDGE set, or no accessibility bus)");
    g_main_loop_run(loop_);
    if (bridge_started_) atk_bridge_adaptor_cleanup();
    if (timer_ != nullptr) {
        g_source_destroy(timer_);
        g_source_unref(timer_);
        timer_ = nullptr;
    }
    {
        // A wake attached before the stop, not yet run.
        MutexLock hold(mutex_);
        if (wake_ != nullptr) {
            g_source_destroy(wake_);
            g_source_unref(wake_);
            wake_ = nullptr;
        }
    }
    drop_accessible_tree(tree_);
}

gboolean GlibAtkScreen::on_stop(gpointer self) {
    g_main_loop_quit(static_cast<GlibAtkScreen*>(self)->loop_);
    return G_SOURCE_REMOVE;
}

// ATK's bridge hooks up its listeners once assistive technology listens to
// it, which may be after the window got the focus: the focus is told again
// at the next turn, once every listener is there.
void GlibAtkScreen::on_listeners_added(void* self) {
    auto* screen = static_cast<GlibAtkScreen*>(self);
    screen->heard_focused_ = false;
    MutexLock hold(screen->mutex_);
    screen->wake();
}

gboolean GlibAtkScreen::on_news(gpointer self) {
    static_cast<GlibAtkScreen*>(self)->take_news();
    return G_SOURCE_REMOVE;
}

void GlibAtkScreen::take_news() {
    std::vector<std::string> announcements;
    bool focused = false;
    {
        MutexLock hold(mutex_);
        g_source_unref(wake_);
        wake_ = nullptr;
        latest_ = newest_;
        announcements.swap(announcements_);
        focused = focused_;
        listening_now_ = listening_;
    }
    // While no assistive technology listens, nothing goes out, and the
    // announcements of that time are gone; the screen and the focus go out
    // when one listens again.
    if (!bridge_started_ || !listening_now_) return;
    if (focused != heard_focused_) {
        heard_focused_ = focused;
        show_focus(tree_, focused);
    }
    const auto now = ChangePacer::Clock::now();
    if (!(latest_ == heard_)) {
        if (pacer_.changed(now)) {
            tell_text();
        } else {
            set_timer();
        }
    }
    for (const std::string& text : announcements) {
        // The screen the announcement speaks of goes out before it, at once;
        // the pacer's next turn then finds nothing more to tell.
        tell_text();
        show_notification(tree_, text);
    }
}

void GlibAtkScreen::set_timer() {
    const std::optional<ChangePacer::Clock::time_point> due = pacer_.due();
    if (timer_ != nullptr || !due) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - ChangePacer::Clock::now());
    timer_ = g_timeout_source_new(static_cast<guint>(std::max<long long>(wait.count(), 0)));
    g_source_set_callback(timer_, on_timer, this, nullptr);
    g_source_attach(timer_, context_);
}

gboolean GlibAtkScreen::on_timer(gpointer self) {
    auto* screen = static_cast<GlibAtkScreen*>(self);
    g_source_unref(screen->timer_);
    screen->timer_ = nullptr;
    if (screen->listening_now_) {
        if (screen->pacer_.tick(ChangePacer::Clock::now())) {
            screen->tell_text();
        } else {
            screen->set_timer();
        }
    }
    return G_SOURCE_REMOVE;
}

void GlibAtkScreen::tell_text() {
    if (latest_ == heard_) return;
    const std::vector<TextEdit> edits = text_edits(heard_, latest_);
    const int caret = caret_offset(heard_);
    heard_ = latest_;
    for (const TextEdit& edit : edits) tell_text_edit(tree_, edit);
    if (caret_offset(heard_) != caret) tell_caret_moved(tree_, caret_offset(heard_));
}

}  // namespace

}  // namespace jackpot

jackpot::AtkScreen* jackpot_start_atk_screen(const jackpot::ScreenText& text, bool focused, std::string& error) {
    try {
        return new jackpot::GlibAtkScreen(text, focused);
    } catch (const std::exception& failure) {
        error = std::string("the ATK bridge's thread did not start: ") + failure.what();
        return nullptr;
    }
}
