// Reading the accessibility status from its messages.
#include "screen/platform/accessibility_status.h"

#include <cstring>

namespace jackpot {

namespace {

// Takes the status properties of the dictionary (a{sv}) at `iterator` into
// `status`; others, and values that are not booleans, are passed over.
void take_properties(DBusMessageIter* iterator, AccessibilityStatus& status) {
    // Anything but an array of dict entries changes nothing, so a reply of another shape leaves
    // the status false, as status_of_reply starts it.
    if (dbus_message_iter_get_arg_type(iterator) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(iterator) != DBUS_TYPE_DICT_ENTRY) {
        return;
    }
    DBusMessageIter entries;
    dbus_message_iter_recurse(iterator, &entries);
    // The loop ends at the first argument that is not a dict entry, which is the array's end; a
    // skipped entry still advances through the loop's step.
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* name = nullptr;
        dbus_message_iter_get_basic(&entry, &name);
        dbus_message_iter_next(&entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
        DBusMessageIter value;
        dbus_message_iter_recurse(&entry, &value);
        // Only booleans are taken: a property sent as another type keeps its earlier value.
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
        dbus_bool_t flag = FALSE;
        dbus_message_iter_get_basic(&value, &flag);
        // Unknown names are passed over, and properties a PropertiesChanged signal does not name
        // keep their values.
        if (std::strcmp(name, "IsEnabled") == 0) status.is_enabled = flag != FALSE;
        if (std::strcmp(name, "ScreenReaderEnabled") == 0) status.screen_reader_enabled = flag != FALSE;
    }
}

}  // namespace

DBusMessage* status_request() {
    // The caller owns the new message and must unref it, as ask_status does; null when it cannot
    // be made.
    DBusMessage* call = dbus_message_new_method_call(status_service, status_path, DBUS_INTERFACE_PROPERTIES, "GetAll");
    if (call == nullptr) return nullptr;
    const char* interface = status_interface;
    // append_args reads a pointer to the string's pointer, hence the local copy.
    if (!dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID)) {
        dbus_message_unref(call);
        return nullptr;
    }
    return call;
}

AccessibilityStatus status_of_reply(DBusMessage* reply) {
    AccessibilityStatus status;
    DBusMessageIter arguments;
    // An error reply yields both flags false, which listen takes as no assistive technology.
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && dbus_message_iter_init(reply, &arguments)) {
        take_properties(&arguments, status);
    }
    return status;
}

bool take_status_change(DBusMessage* message, AccessibilityStatus& status) {
    if (!dbus_message_is_signal(message, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged") ||
        !dbus_message_has_path(message, status_path)) {
        return false;
    }
    DBusMessageIter arguments;
    if (!dbus_message_iter_init(message, &arguments) ||
        dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_STRING) {
        return false;
    }
    const char* interface = nullptr;
    dbus_message_iter_get_basic(&arguments, &interface);
    // Another interface's change on that path leaves `status` untouched and returns false.
    if (std::strcmp(interface, status_interface) != 0) return false;
    // The next argument is the changed-properties dictionary; the invalidated names after it are
    // not read.
    dbus_message_iter_next(&arguments);
    take_properties(&arguments, status);
    return true;
}

}  // namespace jackpot
