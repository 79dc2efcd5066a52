// The accessible objects: GObject types of ATK objects, one for the
// application and the notification, one for the frame (a window), one for the
// terminal (text), and what the bridge's thread does with them.
#include "screen/platform/atk_objects.h"

#include <cstdint>

namespace jackpot {

namespace {

static_assert(ATK_STATE_LAST_DEFINED <= 64, "every ATK state has a bit of JackpotAccessible::states");

// An accessible object with a fixed role and name, up to two children, and
// its states as bits by AtkStateType.
struct JackpotAccessible {
    AtkObject parent_instance;
    AtkObject* children[2];
    int child_count;
    std::uint64_t states;
};

struct JackpotAccessibleClass {
    AtkObjectClass parent_class;
};

// The frame: an accessible object that is a window.
struct JackpotFrame {
    JackpotAccessible parent_instance;
};

struct JackpotFrameClass {
    JackpotAccessibleClass parent_class;
};

// The terminal: an accessible object with the screen's text.
struct JackpotTerminal {
    JackpotAccessible parent_instance;
    const ScreenText* text;
};

struct JackpotTerminalClass {
    JackpotAccessibleClass parent_class;
};

GType jackpot_accessible_get_type();
GType jackpot_terminal_get_type();

JackpotAccessible* accessible_of(AtkObject* object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, jackpot_accessible_get_type(), JackpotAccessible);
}

const ScreenText& text_of(AtkText* text) {
    return *G_TYPE_CHECK_INSTANCE_CAST(text, jackpot_terminal_get_type(), JackpotTerminal)->text;
}

gint accessible_n_children(AtkObject* object) { return accessible_of(object)->child_count; }

AtkObject* accessible_ref_child(AtkObject* object, gint index) {
    JackpotAccessible* self = accessible_of(object);
    if (index < 0 || index >= self->child_count) return nullptr;
    return ATK_OBJECT(g_object_ref(self->children[index]));
}

gint accessible_index_in_parent(AtkObject* object) {
    AtkObject* parent = atk_object_get_parent(object);
    if (parent == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(parent, jackpot_accessible_get_type())) return -1;
    const JackpotAccessible* siblings = accessible_of(parent);
    for (int i = 0; i < siblings->child_count; ++i) {
        if (siblings->children[i] == object) return i;
    }
    return -1;
}

AtkStateSet* accessible_ref_state_set(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    const std::uint64_t states = accessible_of(object)->states;
    for (int state = 0; state < ATK_STATE_LAST_DEFINED; ++state) {
        if ((states >> state & 1) != 0) atk_state_set_add_state(set, static_cast<AtkStateType>(state));
    }
    return set;
}

G_DEFINE_TYPE(JackpotAccessible, jackpot_accessible, ATK_TYPE_OBJECT)

void accessible_finalize(GObject* object) {
    JackpotAccessible* self = accessible_of(ATK_OBJECT(object));
    for (int i = 0; i < self->child_count; ++i) g_object_unref(self->children[i]);
    self->child_count = 0;
    G_OBJECT_CLASS(jackpot_accessible_parent_class)->finalize(object);
}

void jackpot_accessible_class_init(JackpotAccessibleClass* klass) {
    AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
    atk_class->get_n_children = accessible_n_children;
    atk_class->ref_child = accessible_ref_child;
    atk_class->get_index_in_parent = accessible_index_in_parent;
    atk_class->ref_state_set = accessible_ref_state_set;
    G_OBJECT_CLASS(klass)->finalize = accessible_finalize;
}

void jackpot_accessible_init(JackpotAccessible* self) {
    self->child_count = 0;
    self->states = 0;
}

// A window has no functions of its own in ATK, only its events.
void frame_window_init(AtkWindowIface*) {}

G_DEFINE_TYPE_WITH_CODE(JackpotFrame, jackpot_frame, jackpot_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, frame_window_init))

void jackpot_frame_class_init(JackpotFrameClass*) {}
void jackpot_frame_init(JackpotFrame*) {}

// AtkText over the terminal's text (terminal_text.h). Offsets count
// characters; every string handed out is a copy the caller frees.

gchar* copy_of(const std::string& text) { return g_strdup(text.c_str()); }

gchar* terminal_get_text(AtkText* text, gint start, gint end) {
    return copy_of(terminal_text(text_of(text), start, end));
}

gint terminal_character_count(AtkText*) { return terminal_length; }

gint terminal_caret_offset(AtkText* text) { return caret_offset(text_of(text)); }

gunichar terminal_character_at(AtkText* text, gint offset) { return terminal_character(text_of(text), offset); }

// A unit's text, with where it starts and ends.
gchar* unit_text(AtkText* text, TextSpan span, gint* start, gint* end) {
    *start = span.start;
    *end = span.end;
    return copy_of(terminal_text(text_of(text), span.start, span.end));
}

TextUnit unit_of_granularity(AtkTextGranularity granularity) {
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
        return TextUnit::character;
    case ATK_TEXT_GRANULARITY_WORD:
        return TextUnit::word;
    case ATK_TEXT_GRANULARITY_PARAGRAPH:
        return TextUnit::paragraph;
    // A sentence is a line: the screen's lines each stand alone.
    case ATK_TEXT_GRANULARITY_SENTENCE:
    case ATK_TEXT_GRANULARITY_LINE:
        break;
    }
    return TextUnit::line;
}

TextUnit unit_of_boundary(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        return TextUnit::character;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
        return TextUnit::word;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
    case ATK_TEXT_BOUNDARY_LINE_START:
    case ATK_TEXT_BOUNDARY_LINE_END:
        break;
    }
    return TextUnit::line;
}

gchar* terminal_string_at(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    return unit_text(text, unit_at(text_of(text), offset, unit_of_granularity(granularity)), start, end);
}

gchar* terminal_text_at(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return unit_text(text, unit_at(text_of(text), offset, unit_of_boundary(boundary)), start, end);
}

// The unit before the one at the offset; an empty span at the start when
// there is none.
gchar* terminal_text_before(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const TextUnit unit = unit_of_boundary(boundary);
    const TextSpan here = unit_at(text_of(text), offset, unit);
    const TextSpan before = here.start > 0 ? unit_at(text_of(text), here.start - 1, unit) : TextSpan{0, 0};
    return unit_text(text, before, start, end);
}

// The unit after the one at the offset; an empty span at the end when there
// is none.
gchar* terminal_text_after(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const TextUnit unit = unit_of_boundary(boundary);
    const TextSpan here = unit_at(text_of(text), offset, unit);
    return unit_text(text, unit_at(text_of(text), here.end, unit), start, end);
}

gint terminal_selection_count(AtkText*) { return 0; }

// The caret is the program's: a screen reader reads where it is, and does
// not move it.
gboolean terminal_set_caret(AtkText*, gint) { return FALSE; }

void terminal_text_init(AtkTextIface* iface) {
    iface->get_text = terminal_get_text;
    iface->get_character_count = terminal_character_count;
    iface->get_caret_offset = terminal_caret_offset;
    iface->get_character_at_offset = terminal_character_at;
    iface->get_string_at_offset = terminal_string_at;
    iface->get_text_at_offset = terminal_text_at;
    iface->get_text_before_offset = terminal_text_before;
    iface->get_text_after_offset = terminal_text_after;
    iface->get_n_selections = terminal_selection_count;
    iface->set_caret_offset = terminal_set_caret;
}

G_DEFINE_TYPE_WITH_CODE(JackpotTerminal, jackpot_terminal, jackpot_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, terminal_text_init))

void jackpot_terminal_class_init(JackpotTerminalClass*) {}
void jackpot_terminal_init(JackpotTerminal* self) { self->text = nullptr; }

// The root and the toolkit, as ATK's utility class hands them out to the
// bridge, and who hears of the bridge's listeners: the GLib thread's alone.
AtkObject* root_object = nullptr;
const char* toolkit_name = "";
const char* toolkit_version = "";
ListenersAdded listeners_added = nullptr;
void* listeners_added_data = nullptr;

using AddListener = guint (*)(GSignalEmissionHook, const gchar*);
AddListener atk_add_listener = nullptr;  // ATK's own, which hooks the signal's emissions

AtkObject* util_root() { return root_object; }
const gchar* util_toolkit_name() { return toolkit_name; }
const gchar* util_toolkit_version() { return toolkit_version; }

guint util_add_listener(GSignalEmissionHook listener, const gchar* event_type) {
    const guint id = atk_add_listener(listener, event_type);
    if (id != 0 && listeners_added != nullptr) listeners_added(listeners_added_data);
    return id;
}

void install_root(AtkObject* root, const char* name, const char* version) {
    root_object = root;
    toolkit_name = name;
    toolkit_version = version;
    auto* util_class = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util_class->get_root = util_root;
    util_class->get_toolkit_name = util_toolkit_name;
    util_class->get_toolkit_version = util_toolkit_version;
    if (util_class->add_global_event_listener != util_add_listener) {
        atk_add_listener = util_class->add_global_event_listener;
        util_class->add_global_event_listener = util_add_listener;
    }
    g_type_class_unref(util_class);
}

constexpr std::uint64_t bit(AtkStateType state) { return std::uint64_t{1} << state; }

constexpr std::uint64_t shown = bit(ATK_STATE_VISIBLE) | bit(ATK_STATE_SHOWING);
constexpr std::uint64_t usable = shown | bit(ATK_STATE_ENABLED) | bit(ATK_STATE_SENSITIVE);

AtkObject* make_object(GType type, AtkRole role, const char* name, std::uint64_t states) {
    auto* object = ATK_OBJECT(g_object_new(type, nullptr));
    atk_object_set_role(object, role);
    if (name != nullptr) atk_object_set_name(object, name);
    accessible_of(object)->states = states;
    return object;
}

// Makes `child` the next child of `parent`, which takes the reference.
void adopt(AtkObject* parent, AtkObject* child) {
    JackpotAccessible* self = accessible_of(parent);
    self->children[self->child_count++] = child;
    atk_object_set_parent(child, parent);
}

// Sets or clears a state, with its event when it changes, or always when
// `tell_always`.
void set_state(AtkObject* object, AtkStateType state, bool on, bool tell_always = false) {
    std::uint64_t& states = accessible_of(object)->states;
    const bool was = (states & bit(state)) != 0;
    states = on ? states | bit(state) : states & ~bit(state);
    if (was != on || tell_always) atk_object_notify_state_change(object, state, on ? TRUE : FALSE);
}

}  // namespace

AccessibleTree make_accessible_tree(const ScreenText* text, const char* name, const char* version, ListenersAdded added,
                                    void* data) {
    AccessibleTree tree;
    tree.application = make_object(jackpot_accessible_get_type(), ATK_ROLE_APPLICATION, name, 0);
    tree.frame = make_object(jackpot_frame_get_type(), ATK_ROLE_FRAME, name, usable);
    tree.terminal = make_object(jackpot_terminal_get_type(), ATK_ROLE_TERMINAL, nullptr,
                                usable | bit(ATK_STATE_FOCUSABLE) | bit(ATK_STATE_MULTI_LINE));
    G_TYPE_CHECK_INSTANCE_CAST(tree.terminal, jackpot_terminal_get_type(), JackpotTerminal)->text = text;
    tree.notification = make_object(jackpot_accessible_get_type(), ATK_ROLE_NOTIFICATION, nullptr,
                                    bit(ATK_STATE_ENABLED) | bit(ATK_STATE_SENSITIVE));
    adopt(tree.application, tree.frame);
    adopt(tree.frame, tree.terminal);
    adopt(tree.frame, tree.notification);
    install_root(tree.application, name, version);
    listeners_added = added;
    listeners_added_data = data;
    return tree;
}

void drop_accessible_tree(AccessibleTree& tree) {
    if (root_object == tree.application) {
        root_object = nullptr;
        listeners_added = nullptr;
        listeners_added_data = nullptr;
    }
    // The application holds the frame, which holds the others.
    if (tree.application != nullptr) g_object_unref(tree.application);
    tree = AccessibleTree{};
}

void show_focus(const AccessibleTree& tree, bool focused) {
    if (focused) {
        set_state(tree.frame, ATK_STATE_ACTIVE, true, true);
        g_signal_emit_by_name(tree.frame, "activate");
        set_state(tree.terminal, ATK_STATE_FOCUSED, true, true);
    } else {
        set_state(tree.terminal, ATK_STATE_FOCUSED, false, true);
        set_state(tree.frame, ATK_STATE_ACTIVE, false, true);
        g_signal_emit_by_name(tree.frame, "deactivate");
    }
}

void tell_text_edit(const AccessibleTree& tree, const TextEdit& edit) {
    const char* signal = edit.kind == TextEdit::Kind::insert ? "text-insert" : "text-remove";
    g_signal_emit_by_name(tree.terminal, signal, edit.offset, edit.length, edit.text.c_str());
}

void tell_caret_moved(const AccessibleTree& tree, int offset) {
    g_signal_emit_by_name(tree.terminal, "text-caret-moved", offset);
}

void show_notification(const AccessibleTree& tree, const std::string& text) {
    set_state(tree.notification, ATK_STATE_SHOWING, false);
    set_state(tree.notification, ATK_STATE_VISIBLE, false);
    atk_object_set_name(tree.notification, text.c_str());
    set_state(tree.notification, ATK_STATE_VISIBLE, true);
    set_state(tree.notification, ATK_STATE_SHOWING, true);
}

}  // namespace jackpot
