// What a screen reader in another process learns of jackpot's window: a small
// Windows program that the end-to-end tests run under Wine beside jackpot.exe
// (wine_accessibility_test.cpp), and that asks as assistive technology asks.
//
//   accessibility_probe <title> uia <property id>   the window's UI Automation
//       property (UiaNodeFromHandle, UiaGetPropertyValue): a text as it is,
//       a number in decimal
//   accessibility_probe <title> msaa name|role|value   the client object's
//       name, role (a number) or value, through AccessibleObjectFromWindow
//   accessibility_probe <title> watch <text>   prints "watching" once its
//       hook is in place, then waits (20 s at most) until the client object
//       says its value changed (EVENT_OBJECT_VALUECHANGE, through
//       SetWinEventHook) and its value then holds <text>; prints the number
//       of changes seen and that value
//
// The window is the top-level window of that title, waited for 10 s at most.
// What it prints goes to stdout in UTF-8, lines apart as the window's text has
// them; a failure is one line on stderr and status 1. UI Automation's
// functions are looked up at run time: Wine has no import library for them,
// and calling one it lacks would end the program.
//
// The probe lets go of nothing it got from the window's process, and leaves
// COM running to its end: Wine 8 now and then deadlocks in the process that
// handed an object out when the last reference from another process goes
// (releasing the object's stub waits for the calls to its interface to end,
// and waits on), which would hang the probe's release and leave the program
// with a stuck thread. A process that ends releases nothing across processes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <ole2.h>
#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto window_wait = std::chrono::seconds(10);
constexpr auto change_wait = std::chrono::seconds(20);

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "accessibility_probe: %s\n", why.c_str());
    std::exit(1);
}

std::wstring wide(std::string_view utf8) {
    std::wstring text(utf8.size(), L'\0');
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                                         static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(size, 0)));
    return text;
}

std::string utf8(std::wstring_view text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                            nullptr);
    }
    return bytes;
}

std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

HWND find_window(const std::wstring& title) {
    const auto give_up = Clock::now() + window_wait;
    for (;;) {
        if (const HWND window = FindWindowW(nullptr, title.c_str())) return window;
        if (Clock::now() >= give_up) fail("no window titled " + utf8(title));
        Sleep(50);
    }
}

template <typename Function>
Function look_up(HMODULE library, const char* name) {
    auto* function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    if (function == nullptr) fail(std::string("uiautomationcore.dll has no ") + name);
    return function;
}

DECLARE_HANDLE(UiaNode);

void print_uia_property(HWND window, int property) {
    const HMODULE library = LoadLibraryW(L"uiautomationcore.dll");
    if (library == nullptr) fail("no uiautomationcore.dll");
    const auto node_from_handle = look_up<HRESULT(WINAPI*)(HWND, UiaNode*)>(library, "UiaNodeFromHandle");
    const auto property_value = look_up<HRESULT(WINAPI*)(UiaNode, int, VARIANT*)>(library, "UiaGetPropertyValue");
    UiaNode node = nullptr;
    if (const HRESULT found = node_from_handle(window, &node); FAILED(found) || node == nullptr) {
        fail("UiaNodeFromHandle: " + hex(found));
    }
    VARIANT value;
    VariantInit(&value);
    const HRESULT got = property_value(node, property, &value);
    if (FAILED(got)) fail("UiaGetPropertyValue: " + hex(got));
    if (value.vt == VT_BSTR) {
        print(utf8(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal))));
    } else if (value.vt == VT_I4) {
        print(std::to_string(value.lVal));
    } else {
        fail("property " + std::to_string(property) + " has the variant type " + std::to_string(value.vt));
    }
    VariantClear(&value);
}

// The window's client object, asked for once.
IAccessible* client_object(HWND window) {
    static IAccessible* object = nullptr;
    if (object != nullptr) return object;
    const HRESULT got =
        AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    if (FAILED(got) || object == nullptr) fail("AccessibleObjectFromWindow: " + hex(got));
    return object;
}

std::string msaa_text(HWND window, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), const char* what) {
    IAccessible* object = client_object(window);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    const HRESULT got = (object->*get)(self, &text);
    if (got != S_OK || text == nullptr) fail(std::string("no ") + what + ": " + hex(got));
    std::string bytes = utf8(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return bytes;
}

long msaa_role(HWND window) {
    IAccessible* object = client_object(window);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    const HRESULT got = object->get_accRole(self, &role);
    if (FAILED(got) || role.vt != VT_I4) fail("no role: " + hex(got));
    return role.lVal;
}

// The watch's state, for the hook's callback.
HWND watched = nullptr;
int value_changes = 0;

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (event == EVENT_OBJECT_VALUECHANGE && window == watched && object == OBJID_CLIENT && child == CHILDID_SELF) {
        ++value_changes;
    }
}

int watch(HWND window, const std::string& wanted) {
    watched = window;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, on_event,
                                               process, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr) fail("SetWinEventHook failed");
    print("watching\n");
    std::fflush(stdout);
    const auto give_up = Clock::now() + change_wait;
    int changes_read = 0;
    std::string value;
    bool found = false;
    while (!found && Clock::now() < give_up) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max<long long>(left, 0)), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (value_changes != changes_read) {
            changes_read = value_changes;
            value = msaa_text(window, &IAccessible::get_accValue, "value");
            found = value.find(wanted) != std::string::npos;
        }
    }
    UnhookWinEvent(hook);
    print("value changes " + std::to_string(value_changes) + "\n" + value);
    if (!found) {
        std::fprintf(stderr, "accessibility_probe: no value change brought \"%s\" within %lld s\n", wanted.c_str(),
                     static_cast<long long>(change_wait.count()));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The bytes as they are: no carriage return added before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 4) fail("usage: accessibility_probe <title> uia <property> | msaa name|role|value | watch <text>");
    const std::string command = argv[2];
    const std::string argument = argv[3];
    // UI Automation's client is best in the multithreaded apartment; the
    // hook's events come through a message loop.
    const bool multithreaded = command == "uia";
    if (FAILED(CoInitializeEx(nullptr, multithreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED))) {
        fail("COM does not start");
    }
    const HWND window = find_window(wide(argv[1]));
    int status = 0;
    if (command == "uia") {
        print_uia_property(window, std::atoi(argument.c_str()));
    } else if (command == "msaa" && argument == "name") {
        print(msaa_text(window, &IAccessible::get_accName, "name"));
    } else if (command == "msaa" && argument == "value") {
        print(msaa_text(window, &IAccessible::get_accValue, "value"));
    } else if (command == "msaa" && argument == "role") {
        print(std::to_string(msaa_role(window)));
    } else if (command == "watch") {
        status = watch(window, argument);
    } else {
        fail("no such question: " + command + " " + argument);
    }
    std::fflush(stdout);
    return status;
}
