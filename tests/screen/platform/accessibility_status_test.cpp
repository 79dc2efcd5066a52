// The session's accessibility status read from the messages of the session
// bus: the reply to the request for all of it, and the signals of its changes.
#include "screen/platform/accessibility_status.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jackpot {
namespace {

// Releases the reference each built message holds, so every Message below frees its message when
// it goes out of scope; unique_ptr never calls this for a null pointer.
struct MessageDeleter {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

// A property's name and value: a boolean, or a string where a test needs a
// value of another type.
struct Property {
    const char* name;
    // When set, the value goes in as a boolean variant; when empty, text goes in as a string
    // variant instead, which is how a case gives IsEnabled the string "true" rather than a
    // boolean.
    std::optional<bool> flag;
    const char* text = "";
};

// Appends a dictionary of properties (a{sv}).
void append_properties(DBusMessageIter* arguments, const std::vector<Property>& properties) {
    DBusMessageIter dictionary;
    // Containers must be closed innermost first: each variant, then its entry, then the
    // dictionary. An empty vector still yields a valid empty array, the reply with no properties.
    dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, "{sv}", &dictionary);
    for (const Property& property : properties) {
        DBusMessageIter entry;
        DBusMessageIter value;
        dbus_message_iter_open_container(&dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        // append_basic takes the address of the string pointer, not the string itself.
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &property.name);
        if (property.flag) {
            // dbus_bool_t is a 32-bit integer, so the bool is converted into one before its
            // address is passed.
            const dbus_bool_t flag = *property.flag ? TRUE : FALSE;
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &value);
            dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &flag);
        } else {
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
            dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &property.text);
        }
        dbus_message_iter_close_container(&entry, &value);
        dbus_message_iter_close_container(&dictionary, &entry);
    }
    dbus_message_iter_close_container(arguments, &dictionary);
}

// The request as sent, with the serial the connection gives it.
Message sent_request() {
    Message request(status_request());
    // A message that has not been sent has no serial. Setting one lets the replies and errors
    // built from this request carry a reply serial, as they do on a real bus.
    dbus_message_set_serial(request.get(), 7);
    return request;
}

// The reply the status service gives to the request for all properties.
Message reply_with(const std::vector<Property>& properties) {
    Message request = sent_request();
    // The method return copies its reply serial from the request, so status_of_reply sees a reply
    // like the bus would deliver.
    Message reply(dbus_message_new_method_return(request.get()));
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply.get(), &arguments);
    append_properties(&arguments, properties);
    return reply;
}

// A PropertiesChanged signal from `path`, of `interface`.
Message change_of(const char* path, const char* interface, const std::vector<Property>& properties) {
    // PropertiesChanged carries three arguments in order: the interface name, the changed
    // properties, and the names of invalidated properties.
    Message signal(dbus_message_new_signal(path, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged"));
    DBusMessageIter arguments;
    dbus_message_iter_init_append(signal.get(), &arguments);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &interface);
    append_properties(&arguments, properties);
    DBusMessageIter invalidated;
    // The invalidated list is left empty but still appended, so the signal has the full sa{sv}as
    // signature.
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &invalidated);
    dbus_message_iter_close_container(&arguments, &invalidated);
    return signal;
}

TEST(AccessibilityStatusTest, TheRequestAsksTheStatusServiceForAllItsProperties) {
    Message request(status_request());
    ASSERT_NE(request, nullptr);
    EXPECT_STREQ(dbus_message_get_destination(request.get()), "org.a11y.Bus");
    EXPECT_STREQ(dbus_message_get_path(request.get()), "/org/a11y/bus");
    EXPECT_STREQ(dbus_message_get_interface(request.get()), "org.freedesktop.DBus.Properties");
    EXPECT_STREQ(dbus_message_get_member(request.get()), "GetAll");
    const char* interface = nullptr;
    // With no error argument, get_args just returns false if the first argument is missing or is
    // not a string.
    ASSERT_TRUE(dbus_message_get_args(request.get(), nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID));
    EXPECT_STREQ(interface, "org.a11y.Status");
}

TEST(AccessibilityStatusTest, AReplySaysWhetherAssistiveTechnologyRuns) {
    struct Case {
        const char* what;
        std::vector<Property> properties;
        AccessibilityStatus status;
        bool runs;
    };
    // "both" lists its properties in the other order, to show that order does not matter. Unknown
    // names such as "Enabled" are skipped, and a string value leaves its flag false. Per the
    // table, runs is true when either flag is true.
    const Case cases[] = {
        {"neither", {{"IsEnabled", false}, {"ScreenReaderEnabled", false}}, {false, false}, false},
        {"accessibility on", {{"IsEnabled", true}, {"ScreenReaderEnabled", false}}, {true, false}, true},
        {"a screen reader on", {{"IsEnabled", false}, {"ScreenReaderEnabled", true}}, {false, true}, true},
        {"both", {{"ScreenReaderEnabled", true}, {"IsEnabled", true}}, {true, true}, true},
        {"no properties", {}, {false, false}, false},
        {"others passed over", {{"Enabled", true}, {"IsEnabled", true}}, {true, false}, true},
        {"a value that is no boolean", {{"IsEnabled", std::nullopt, "true"}}, {false, false}, false},
    };
    for (const Case& c : cases) {
        // The temporary Message lives until the end of the full expression, so the pointer from
        // get() stays valid for the whole call.
        const AccessibilityStatus status = status_of_reply(reply_with(c.properties).get());
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(status.assistive_technology_runs(), c.runs) << c.what;
    }
}

TEST(AccessibilityStatusTest, AnErrorForAReplySaysNothingRuns) {
    Message request = sent_request();
    // An error reply built from the request must come back as the default status, which the signal
    // cases show equals both flags false.
    Message error(dbus_message_new_error(request.get(), DBUS_ERROR_SERVICE_UNKNOWN, "no org.a11y.Bus"));
    EXPECT_EQ(status_of_reply(error.get()), AccessibilityStatus{});
}

TEST(AccessibilityStatusTest, ASignalOfTheStatusChangesThePropertiesItNames) {
    struct Case {
        const char* what;
        AccessibilityStatus before;
        const char* path;
        const char* interface;
        std::vector<Property> properties;
        bool taken;
        AccessibilityStatus after;
    };
    const Case cases[] = {
        {"turned on", {}, "/org/a11y/bus", "org.a11y.Status", {{"IsEnabled", true}}, true, {true, false}},
        {"a screen reader started",
         {true, false},
         "/org/a11y/bus",
         "org.a11y.Status",
         {{"ScreenReaderEnabled", true}},
         true,
         {true, true}},
        {"turned off, the screen reader's left as it was",
         {true, true},
         "/org/a11y/bus",
         "org.a11y.Status",
         {{"IsEnabled", false}},
         true,
         {false, true}},
        {"another interface's properties",
         {},
         "/org/a11y/bus",
         "org.a11y.Bus",
         {{"IsEnabled", true}},
         false,
         {false, false}},
        {"another object's", {}, "/org/a11y/other", "org.a11y.Status", {{"IsEnabled", true}}, false, {false, false}},
    };
    for (const Case& c : cases) {
        AccessibilityStatus status = c.before;
        // The status is updated in place. Properties the signal does not name keep their earlier
        // values, as in "turned off". A signal from another path or interface returns false and
        // leaves the status as it was.
        EXPECT_EQ(take_status_change(change_of(c.path, c.interface, c.properties).get(), status), c.taken) << c.what;
        EXPECT_EQ(status, c.after) << c.what;
    }
}

TEST(AccessibilityStatusTest, AnotherSignalIsNoChange) {
    // The path and interface match, but the member is not PropertiesChanged and the signal has no
    // arguments, so it must be ignored.
    Message signal(dbus_message_new_signal("/org/a11y/bus", "org.a11y.Status", "Changed"));
    AccessibilityStatus status{true, false};
    EXPECT_FALSE(take_status_change(signal.get(), status));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(status, (AccessibilityStatus{true, false}));
}

}  // namespace
}  // namespace jackpot
