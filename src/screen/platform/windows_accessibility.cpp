// The Windows bridge to assistive technology (windows_accessibility.h): three
// COM objects over one copy of the screen's text, and the window's subclass
// that hands them out.
//
// ScreenElement is the window's UI Automation element (a server-side
// IRawElementProviderSimple over the window's own, which UI Automation merges
// with it) and its text pattern (ITextProvider); ScreenRange is a range of the
// pattern (ITextRangeProvider), a pair of places that text_ranges.h moves and
// reads; ScreenClient is the MSAA client object (IAccessible), which leaves
// what it does not say itself (parent, state, place, hit test, navigation) to
// the standard client object Windows makes for the window. All three read the
// Document, the bridge's copy of the text, under its lock, and may be called
// on any thread. Once the window is gone they answer that their element is no
// longer available.
#include "screen/platform/windows_accessibility.h"

#include "screen/platform/windows_uia.h"

// After windows.h (windows_uia.h).
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/mutex.h"
#include "screen/platform/change_pacer.h"
#include "screen/platform/text_ranges.h"

namespace jackpot {

namespace {

// Text events at most ten times a second.
constexpr auto event_gap = std::chrono::milliseconds(100);
// The subclass's id, and its timer's, on the window.
constexpr UINT_PTR subclass_id = 1;
constexpr UINT_PTR event_timer_id = 0x6a61;

// uiautomationcore.dll's functions, looked up once; each is null where
// Windows (or Wine) lacks it. The library stays loaded for the program's
// life, as the elements it has been handed may outlive the window.
struct UiaFunctions {
    uia::ReturnRawElementProvider return_raw_element_provider = nullptr;
    uia::HostProviderFromHwnd host_provider_from_hwnd = nullptr;
    uia::ClientsAreListening clients_are_listening = nullptr;
    uia::RaiseAutomationEvent raise_automation_event = nullptr;
    uia::RaiseNotificationEvent raise_notification_event = nullptr;
    uia::DisconnectProvider disconnect_provider = nullptr;
    uia::GetReservedNotSupportedValue get_reserved_not_supported_value = nullptr;

    UiaFunctions() {
        const HMODULE library = LoadLibraryW(L"uiautomationcore.dll");
        if (library == nullptr) return;
        look_up(library, "UiaReturnRawElementProvider", return_raw_element_provider);
        look_up(library, "UiaHostProviderFromHwnd", host_provider_from_hwnd);
        look_up(library, "UiaClientsAreListening", clients_are_listening);
        look_up(library, "UiaRaiseAutomationEvent", raise_automation_event);
        look_up(library, "UiaRaiseNotificationEvent", raise_notification_event);
        look_up(library, "UiaDisconnectProvider", disconnect_provider);
        look_up(library, "UiaGetReservedNotSupportedValue", get_reserved_not_supported_value);
    }

    bool listening() const { return clients_are_listening != nullptr && clients_are_listening() != FALSE; }

private:
    template <typename Function>
    static void look_up(HMODULE library, const char* name, Function& function) {
        // Through the generic function pointer type, which converts to any
        // other without a warning about their signatures.
        function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    }
};

const UiaFunctions& uia_functions() {
    static const UiaFunctions functions;
    return functions;
}

// The bridge's copy of the screen's text and the window it is shown in.
struct Document {
    Mutex mutex;
    ScreenText text GUARDED_BY(mutex);
    std::wstring name GUARDED_BY(mutex);
    HWND window GUARDED_BY(mutex) = nullptr;
    bool gone GUARDED_BY(mutex) = false;  // the window was destroyed
};

std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// A BSTR of UTF-16 text (wchar_t is UTF-16 on Windows); null when out of
// memory.
BSTR bstr(std::u16string_view text) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

BSTR bstr(std::wstring_view text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// A SAFEARRAY of `count` elements of `type`, filled by `fill` with its data.
template <typename Fill>
HRESULT safe_array(VARTYPE type, std::size_t count, SAFEARRAY** result, Fill fill) {
    *result = SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
    if (*result == nullptr) return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(*result, &data))) {
        SafeArrayDestroy(*result);
        *result = nullptr;
        return E_FAIL;
    }
    fill(data);
    SafeArrayUnaccessData(*result);
    return S_OK;
}

// The window's client area on the screen, in device pixels; nothing where it
// has none (no window, or minimised).
std::optional<RECT> client_area_on_screen(HWND window) {
    RECT client{};
    if (window == nullptr || IsIconic(window) != FALSE || GetClientRect(window, &client) == FALSE) {
        return std::nullopt;
    }
    POINT origin{0, 0};
    if (ClientToScreen(window, &origin) == FALSE || client.right <= 0 || client.bottom <= 0) return std::nullopt;
    return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

bool valid_unit(uia::TextUnit unit) { return unit >= uia::TextUnit_Character && unit <= uia::TextUnit_Document; }

bool valid_end(uia::TextPatternRangeEndpoint end) {
    return end == uia::TextPatternRangeEndpoint_Start || end == uia::TextPatternRangeEndpoint_End;
}

TextUnit unit_of(uia::TextUnit unit) { return static_cast<TextUnit>(unit); }
RangeEnd end_of(uia::TextPatternRangeEndpoint end) { return static_cast<RangeEnd>(end); }

// The reference count that every object here keeps, on any thread.
class ReferenceCount {
public:
    ULONG add() { return references_.fetch_add(1) + 1; }
    ULONG release() { return references_.fetch_sub(1) - 1; }

private:
    std::atomic<ULONG> references_{1};
};

// {A9C9F6B4-2E3D-4C8A-9B51-6A1D0F7E2C43}: asked of a range to find out
// whether it is one of ours, which gives itself for it.
constexpr GUID screen_range_id = {0xa9c9f6b4, 0x2e3d, 0x4c8a, {0x9b, 0x51, 0x6a, 0x1d, 0x0f, 0x7e, 0x2c, 0x43}};

class ScreenElement;

class ScreenRange final : public ITextRangeProvider {
public:
    ScreenRange(std::shared_ptr<Document> document, ScreenElement* element, TextRange range);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (id == __uuidof(IUnknown) || id == __uuidof(ITextRangeProvider) || id == screen_range_id) {
            *object = static_cast<ITextRangeProvider*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return references_.add(); }
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextRangeProvider
    HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* other, BOOL* result) override;
    HRESULT STDMETHODCALLTYPE CompareEndpoints(uia::TextPatternRangeEndpoint end, ITextRangeProvider* other,
                                               uia::TextPatternRangeEndpoint other_end, int* result) override;
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(uia::TextUnit unit) override;
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignore_case,
                                       ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) override;
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) override;
    HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE Move(uia::TextUnit unit, int count, int* result) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(uia::TextPatternRangeEndpoint end, uia::TextUnit unit, int count,
                                                 int* result) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(uia::TextPatternRangeEndpoint end, ITextRangeProvider* other,
                                                  uia::TextPatternRangeEndpoint other_end) override;
    // The screen's only selection is the caret, which the program moves.
    HRESULT STDMETHODCALLTYPE Select() override { return uia::invalid_operation; }
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return uia::invalid_operation; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return uia::invalid_operation; }
    // The whole screen is always in view.
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) override {
        if (result == nullptr) return E_POINTER;
        return safe_array(VT_UNKNOWN, 0, result, [](void*) {});
    }

private:
    ~ScreenRange();

    // The range behind another range of the pattern; null when it is none
    // of ours.
    static ScreenRange* ours(ITextRangeProvider* range);

    ReferenceCount references_;
    std::shared_ptr<Document> document_;
    ScreenElement* element_;  // holds a reference
    TextRange range_ GUARDED_BY(document_->mutex);
};

// A new range, with its reference for the caller; null when out of memory.
ScreenRange* new_range(const std::shared_ptr<Document>& document, ScreenElement* element, TextRange range) {
    return new (std::nothrow) ScreenRange(document, element, range);
}

class ScreenElement final : public IRawElementProviderSimple, public ITextProvider {
public:
    explicit ScreenElement(std::shared_ptr<Document> document) : document_(std::move(document)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (id == __uuidof(IUnknown) || id == __uuidof(IRawElementProviderSimple)) {
            *object = static_cast<IRawElementProviderSimple*>(this);
        } else if (id == __uuidof(ITextProvider)) {
            *object = static_cast<ITextProvider*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return references_.add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = references_.release();
        if (left == 0) delete this;
        return left;
    }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* result) override {
        if (result == nullptr) return E_POINTER;
        *result = ProviderOptions_ServerSideProvider;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (pattern == UIA_TextPatternId) {
            *result = static_cast<ITextProvider*>(this);
            AddRef();
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* result) override {
        if (result == nullptr) return E_POINTER;
        VariantInit(result);
        MutexLock lock(document_->mutex);
        if (document_->gone) return uia::element_not_available;
        switch (property) {
        case UIA_NamePropertyId:
            result->vt = VT_BSTR;
            result->bstrVal = bstr(document_->name);
            if (result->bstrVal == nullptr) return E_OUTOFMEMORY;
            break;
        case UIA_ControlTypePropertyId:
            result->vt = VT_I4;
            result->lVal = uia::document_control_type;
            break;
        case UIA_IsKeyboardFocusablePropertyId:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            break;
        default:
            // The window's own element says the rest.
            break;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        HWND window = nullptr;
        {
            MutexLock lock(document_->mutex);
            if (document_->gone) return uia::element_not_available;
            window = document_->window;
        }
        const UiaFunctions& functions = uia_functions();
        if (window == nullptr || functions.host_provider_from_hwnd == nullptr) return S_OK;
        return functions.host_provider_from_hwnd(window, result);
    }

    // ITextProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        TextRange caret;
        {
            MutexLock lock(document_->mutex);
            if (document_->gone) return uia::element_not_available;
            caret = caret_range(document_->text);
        }
        return range_array(caret, result);
    }

    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (gone()) return uia::element_not_available;
        return range_array(whole_text(), result);
    }

    // The screen has no children to hold text.
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*, ITextRangeProvider** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        return E_INVALIDARG;
    }

    // The empty range before the cell under the point (screen coordinates),
    // or the nearest cell.
    HRESULT STDMETHODCALLTYPE RangeFromPoint(uia::UiaPoint point, ITextRangeProvider** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        HWND window = nullptr;
        {
            MutexLock lock(document_->mutex);
            if (document_->gone) return uia::element_not_available;
            window = document_->window;
        }
        TextRange place = range_at_cell(1, 1);
        if (const std::optional<RECT> area = client_area_on_screen(window)) {
            const double cell_width = static_cast<double>(area->right - area->left) / ScreenText::columns;
            const double cell_height = static_cast<double>(area->bottom - area->top) / ScreenText::rows;
            place = range_at_cell(static_cast<int>(std::floor((point.y - area->top) / cell_height)) + 1,
                                  static_cast<int>(std::floor((point.x - area->left) / cell_width)) + 1);
        }
        return give(new_range(document_, this, place), result);
    }

    HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (gone()) return uia::element_not_available;
        return give(new_range(document_, this, whole_text()), result);
    }

    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(uia::SupportedTextSelection* result) override {
        if (result == nullptr) return E_POINTER;
        // One: the caret, an empty selection where the cursor stands.
        *result = uia::SupportedTextSelection_Single;
        return S_OK;
    }

private:
    ~ScreenElement() = default;

    bool gone() {
        MutexLock lock(document_->mutex);
        return document_->gone;
    }

    static HRESULT give(ScreenRange* range, ITextRangeProvider** result) {
        if (range == nullptr) return E_OUTOFMEMORY;
        *result = range;
        return S_OK;
    }

    // An array of one range.
    HRESULT range_array(TextRange range, SAFEARRAY** result) {
        ScreenRange* element = new_range(document_, this, range);
        if (element == nullptr) return E_OUTOFMEMORY;
        const HRESULT made = safe_array(VT_UNKNOWN, 1, result, [&](void* data) {
            static_cast<IUnknown**>(data)[0] = element;
            element = nullptr;  // the array holds the reference now
        });
        if (element != nullptr) element->Release();
        return made;
    }

    ReferenceCount references_;
    std::shared_ptr<Document> document_;
};

ScreenRange::ScreenRange(std::shared_ptr<Document> document, ScreenElement* element, TextRange range)
    : document_(std::move(document)), element_(element), range_(range) {
    element_->AddRef();
}

ScreenRange::~ScreenRange() { element_->Release(); }

ULONG STDMETHODCALLTYPE ScreenRange::Release() {
    const ULONG left = references_.release();
    if (left == 0) delete this;
    return left;
}

ScreenRange* ScreenRange::ours(ITextRangeProvider* range) {
    if (range == nullptr) return nullptr;
    void* object = nullptr;
    if (FAILED(range->QueryInterface(screen_range_id, &object)) || object == nullptr) return nullptr;
    auto* ours = static_cast<ScreenRange*>(static_cast<ITextRangeProvider*>(object));
    // The caller holds a reference of its own for as long as it asks.
    ours->Release();
    return ours;
}

HRESULT STDMETHODCALLTYPE ScreenRange::Clone(ITextRangeProvider** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    TextRange range;
    {
        MutexLock lock(document_->mutex);
        if (document_->gone) return uia::element_not_available;
        range = range_;
    }
    ScreenRange* clone = new_range(document_, element_, range);
    if (clone == nullptr) return E_OUTOFMEMORY;
    *result = clone;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::Compare(ITextRangeProvider* other, BOOL* result) {
    if (result == nullptr) return E_POINTER;
    *result = FALSE;
    ScreenRange* range = ours(other);
    if (range == nullptr) return E_INVALIDARG;
    // A range of another screen's text is never the same.
    if (range->document_ != document_) return S_OK;
    MutexLock lock(document_->mutex);
    if (document_->gone) return uia::element_not_available;
    *result = range->range_ == range_ ? TRUE : FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::CompareEndpoints(uia::TextPatternRangeEndpoint end, ITextRangeProvider* other,
                                                        uia::TextPatternRangeEndpoint other_end, int* result) {
    if (result == nullptr) return E_POINTER;
    *result = 0;
    ScreenRange* range = ours(other);
    if (range == nullptr || range->document_ != document_ || !valid_end(end) || !valid_end(other_end)) {
        return E_INVALIDARG;
    }
    MutexLock lock(document_->mutex);
    if (document_->gone) return uia::element_not_available;
    *result = range_end(range_, end_of(end)) - range_end(range->range_, end_of(other_end));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::ExpandToEnclosingUnit(uia::TextUnit unit) {
    if (!valid_unit(unit)) return E_INVALIDARG;
    MutexLock lock(document_->mutex);
    if (document_->gone) return uia::element_not_available;
    range_ = enclosing_unit(document_->text, range_, unit_of(unit));
    return S_OK;
}

// No range differs from the rest in its attributes.
HRESULT STDMETHODCALLTYPE ScreenRange::FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, ITextRangeProvider** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::FindText(BSTR text, BOOL backward, BOOL ignore_case,
                                                ITextRangeProvider** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    if (text == nullptr) return E_INVALIDARG;
    const std::u16string_view wanted(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
    std::optional<TextRange> found;
    {
        MutexLock lock(document_->mutex);
        if (document_->gone) return uia::element_not_available;
        found = find_text(document_->text, range_, wanted, backward != FALSE, ignore_case != FALSE);
    }
    if (!found) return S_OK;
    ScreenRange* range = new_range(document_, element_, *found);
    if (range == nullptr) return E_OUTOFMEMORY;
    *result = range;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) {
    if (result == nullptr) return E_POINTER;
    VariantInit(result);
    if (attribute == uia::is_read_only_attribute) {
        // Typing goes to the program, which writes the screen.
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }
    const UiaFunctions& functions = uia_functions();
    if (functions.get_reserved_not_supported_value == nullptr) return S_OK;
    IUnknown* not_supported = nullptr;
    const HRESULT got = functions.get_reserved_not_supported_value(&not_supported);
    if (FAILED(got)) return got;
    result->vt = VT_UNKNOWN;
    result->punkVal = not_supported;
    return S_OK;
}

// Each row's part of the range, in screen coordinates: left, top, width and
// height one after the other; none while the window shows nothing.
HRESULT STDMETHODCALLTYPE ScreenRange::GetBoundingRectangles(SAFEARRAY** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    std::vector<RowSpan> spans;
    HWND window = nullptr;
    {
        MutexLock lock(document_->mutex);
        if (document_->gone) return uia::element_not_available;
        spans = row_spans(range_);
        window = document_->window;
    }
    const std::optional<RECT> area = client_area_on_screen(window);
    if (!area) spans.clear();
    const double cell_width = area ? static_cast<double>(area->right - area->left) / ScreenText::columns : 0;
    const double cell_height = area ? static_cast<double>(area->bottom - area->top) / ScreenText::rows : 0;
    const auto fill = [&](void* data) {
        auto* values = static_cast<double*>(data);
        for (const RowSpan& span : spans) {
            *values++ = area->left + (span.first_column - 1) * cell_width;
            *values++ = area->top + (span.row - 1) * cell_height;
            *values++ = (span.last_column - span.first_column + 1) * cell_width;
            *values++ = cell_height;
        }
    };
    return safe_array(VT_R8, spans.size() * 4, result, fill);
}

HRESULT STDMETHODCALLTYPE ScreenRange::GetEnclosingElement(IRawElementProviderSimple** result) {
    if (result == nullptr) return E_POINTER;
    *result = element_;
    element_->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::GetText(int max_length, BSTR* result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    if (max_length < -1) return E_INVALIDARG;
    std::u16string text;
    {
        MutexLock lock(document_->mutex);
        if (document_->gone) return uia::element_not_available;
        text = range_text(document_->text, range_, max_length);
    }
    *result = bstr(text);
    return *result != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE ScreenRange::Move(uia::TextUnit unit, int count, int* result) {
    if (result == nullptr) return E_POINTER;
    *result = 0;
    if (!valid_unit(unit)) return E_INVALIDARG;
    MutexLock lock(document_->mutex);
    if (document_->gone) return uia::element_not_available;
    *result = move_range(document_->text, range_, unit_of(unit), count);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::MoveEndpointByUnit(uia::TextPatternRangeEndpoint end, uia::TextUnit unit,
                                                          int count, int* result) {
    if (result == nullptr) return E_POINTER;
    *result = 0;
    if (!valid_end(end) || !valid_unit(unit)) return E_INVALIDARG;
    MutexLock lock(document_->mutex);
    if (document_->gone) return uia::element_not_available;
    *result = move_range_end(document_->text, range_, end_of(end), unit_of(unit), count);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ScreenRange::MoveEndpointByRange(uia::TextPatternRangeEndpoint end, ITextRangeProvider* other,
                                                           uia::TextPatternRangeEndpoint other_end) {
    ScreenRange* range = ours(other);
    if (range == nullptr || range->document_ != document_ || !valid_end(end) || !valid_end(other_end)) {
        return E_INVALIDARG;
    }
    MutexLock lock(document_->mutex);
    if (document_->gone) return uia::element_not_available;
    set_range_end(range_, end_of(end), range_end(range->range_, end_of(other_end)));
    return S_OK;
}

// The MSAA client object: a document named after the program, the screen's
// text its value.
class ScreenClient final : public IAccessible {
public:
    explicit ScreenClient(std::shared_ptr<Document> document) : document_(std::move(document)) {}

    // The standard client object Windows made for the window, which says
    // what this one leaves to it; none without a window.
    void set_standard(IAccessible* standard) {
        MutexLock lock(mutex_);
        if (standard_ != nullptr) standard_->Release();
        standard_ = standard;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return references_.add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = references_.release();
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: the object is reached through its IAccessible methods alone.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible: the object itself, without children.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        return with_standard([&](IAccessible* standard) { return standard->get_accParent(parent); });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return gone() ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        if (child == nullptr) return E_POINTER;
        *child = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return text_of(child, name, [](const Document& document) REQUIRES(document.mutex) {
            return std::u16string(document.name.begin(), document.name.end());
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return text_of(child, value, [](const Document& document) REQUIRES(document.mutex) {
            return range_text(document.text, whole_text());
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return nothing(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        VariantInit(role);
        if (!self(child)) return E_INVALIDARG;
        if (gone()) return E_FAIL;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_DOCUMENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        VariantInit(state);
        if (!self(child)) return E_INVALIDARG;
        // The standard object's (focusable, focused, ...); read-only, as
        // typing goes to the program, which writes the screen.
        const HRESULT got = with_standard([&](IAccessible* standard) { return standard->get_accState(child, state); });
        if (FAILED(got)) return got;
        if (state->vt != VT_I4) {
            VariantClear(state);
            state->vt = VT_I4;
            state->lVal = STATE_SYSTEM_FOCUSABLE;
        }
        state->lVal |= STATE_SYSTEM_READONLY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return nothing(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        if (topic != nullptr) *topic = 0;
        return nothing(child, file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return nothing(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        VariantInit(focus);
        return with_standard([&](IAccessible* standard) { return standard->get_accFocus(focus); });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) return E_POINTER;
        VariantInit(selection);
        return gone() ? E_FAIL : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return nothing(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        if (!self(child)) return E_INVALIDARG;
        return with_standard([&](IAccessible* standard) { return standard->accSelect(flags, child); });
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        *left = *top = *width = *height = 0;
        if (!self(child)) return E_INVALIDARG;
        return with_standard(
            [&](IAccessible* standard) { return standard->accLocation(left, top, width, height, child); });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        VariantInit(end);
        return with_standard([&](IAccessible* standard) { return standard->accNavigate(direction, start, end); });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        VariantInit(child);
        return with_standard([&](IAccessible* standard) { return standard->accHitTest(x, y, child); });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~ScreenClient() { set_standard(nullptr); }

    static bool self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    bool gone() {
        MutexLock lock(document_->mutex);
        return document_->gone;
    }

    // A text of the object itself, made by `make` from the document under its
    // lock.
    template <typename Make>
    HRESULT text_of(const VARIANT& child, BSTR* result, Make make) {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (!self(child)) return E_INVALIDARG;
        std::u16string text;
        {
            MutexLock lock(document_->mutex);
            if (document_->gone) return E_FAIL;
            text = make(*document_);
        }
        *result = bstr(text);
        return *result != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // A text the object does not have.
    HRESULT nothing(const VARIANT& child, BSTR* result) {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (!self(child)) return E_INVALIDARG;
        return gone() ? E_FAIL : S_FALSE;
    }

    // What the standard object answers, called outside the lock; S_FALSE
    // (nothing to say) without a window.
    template <typename Ask>
    HRESULT with_standard(Ask ask) {
        if (gone()) return E_FAIL;
        IAccessible* standard = nullptr;
        {
            MutexLock lock(mutex_);
            standard = standard_;
            if (standard != nullptr) standard->AddRef();
        }
        if (standard == nullptr) return S_FALSE;
        const HRESULT answer = ask(standard);
        standard->Release();
        return answer;
    }

    ReferenceCount references_;
    std::shared_ptr<Document> document_;
    Mutex mutex_;
    IAccessible* standard_ GUARDED_BY(mutex_) = nullptr;
};

}  // namespace

struct WindowsAccessibility::State {
    std::shared_ptr<Document> document = std::make_shared<Document>();
    ScreenElement* element = nullptr;  // each holds a reference
    ScreenClient* client = nullptr;
    // On the window's thread only.
    HWND window = nullptr;
    bool com_started = false;
    ChangePacer pacer{event_gap};
    TextRange told_caret;  // the caret when the last text event went out
    bool timer_set = false;

    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                             DWORD_PTR state) {
        return reinterpret_cast<State*>(state)->handle(window, message, wparam, lparam);
    }

    LRESULT handle(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
        const UiaFunctions& functions = uia_functions();
        switch (message) {
        case WM_GETOBJECT: {
            // The object's id is 32 bits, whichever way they are widened.
            const auto object = static_cast<LONG>(static_cast<DWORD>(lparam));
            if (object == uia::root_object_id && functions.return_raw_element_provider != nullptr) {
                return functions.return_raw_element_provider(handle, wparam, lparam, element);
            }
            if (object == OBJID_CLIENT) return LresultFromObject(__uuidof(IAccessible), wparam, client);
            break;
        }
        case WM_TIMER:
            if (wparam != event_timer_id) break;
            tick();
            return 0;
        case WM_DESTROY:
            // UI Automation lets go of what it holds for the window.
            if (functions.return_raw_element_provider != nullptr) {
                functions.return_raw_element_provider(handle, 0, 0, nullptr);
            }
            break;
        case WM_NCDESTROY:
            detach();
            break;
        default:
            break;
        }
        return DefSubclassProc(handle, message, wparam, lparam);
    }

    // Stops answering for the window: the subclass out, the timer off, the
    // objects told that their element is gone, and every other process's
    // references to them cut.
    void detach() {
        if (window == nullptr) return;
        RemoveWindowSubclass(window, window_procedure, subclass_id);
        if (timer_set) KillTimer(window, event_timer_id);
        timer_set = false;
        {
            MutexLock lock(document->mutex);
            document->window = nullptr;
            document->gone = true;
        }
        client->set_standard(nullptr);
        const UiaFunctions& functions = uia_functions();
        if (functions.disconnect_provider != nullptr) functions.disconnect_provider(element);
        CoDisconnectObject(static_cast<IAccessible*>(client), 0);
        window = nullptr;
    }

    // A change now: its events at once, or at the gap's end.
    void changed() {
        const auto now = ChangePacer::Clock::now();
        if (pacer.changed(now)) {
            tell_text_changed();
        } else {
            schedule(now);
        }
    }

    void tick() {
        const auto now = ChangePacer::Clock::now();
        if (timer_set) KillTimer(window, event_timer_id);
        timer_set = false;
        if (pacer.tick(now)) {
            tell_text_changed();
        } else {
            schedule(now);
        }
    }

    // The timer for the changes that wait, when it is not set already.
    void schedule(ChangePacer::Clock::time_point now) {
        const auto due = pacer.due();
        if (!due || timer_set || window == nullptr) return;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
        timer_set = SetTimer(window, event_timer_id, static_cast<UINT>(std::max<long long>(wait, USER_TIMER_MINIMUM)),
                             nullptr) != 0;
    }

    // The events for the text as it is now, to those who listen; never under
    // the document's lock, as a listener in this process may call back at
    // once.
    void tell_text_changed() {
        if (window == nullptr) return;
        TextRange caret;
        {
            MutexLock lock(document->mutex);
            caret = caret_range(document->text);
        }
        const bool caret_moved = caret != told_caret;
        told_caret = caret;
        if (IsWinEventHookInstalled(EVENT_OBJECT_VALUECHANGE) != FALSE) {
            NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
        }
        const UiaFunctions& functions = uia_functions();
        if (functions.raise_automation_event == nullptr || !functions.listening()) return;
        functions.raise_automation_event(element, uia::text_changed_event);
        if (caret_moved) functions.raise_automation_event(element, uia::text_selection_changed_event);
    }
};

WindowsAccessibility::WindowsAccessibility(const std::string& name) : state_(std::make_unique<State>()) {
    {
        MutexLock lock(state_->document->mutex);
        state_->document->name = wide(name);
    }
    state_->element = new ScreenElement(state_->document);
    state_->client = new ScreenClient(state_->document);
}

WindowsAccessibility::~WindowsAccessibility() {
    State& s = *state_;
    s.detach();
    s.element->Release();
    s.client->Release();
    if (s.com_started) CoUninitialize();
}

bool WindowsAccessibility::attach(HWND window) {
    State& s = *state_;
    if (s.window != nullptr) return false;
    // The objects handed out live in the window thread's apartment, where
    // SDL has most likely started COM already.
    if (!s.com_started) s.com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (SetWindowSubclass(window, State::window_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(&s)) == FALSE) {
        return false;
    }
    s.window = window;
    {
        MutexLock lock(s.document->mutex);
        s.document->window = window;
    }
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard)))) {
        standard = nullptr;
    }
    s.client->set_standard(standard);
    return true;
}

void WindowsAccessibility::show_text(const ScreenText& text) {
    State& s = *state_;
    {
        MutexLock lock(s.document->mutex);
        if (s.document->text == text) return;
        s.document->text = text;
    }
    s.changed();
}

void WindowsAccessibility::announce(const std::string& text) {
    State& s = *state_;
    const UiaFunctions& functions = uia_functions();
    if (s.window == nullptr || functions.raise_notification_event == nullptr || !functions.listening()) return;
    const BSTR words = bstr(wide(text));
    const BSTR activity = SysAllocString(L"jackpot.announcement");
    if (words != nullptr && activity != nullptr) {
        // Each said in full, after what the reader is saying.
        functions.raise_notification_event(s.element, uia::NotificationKind_Other,
                                           uia::NotificationProcessing_ImportantAll, words, activity);
    }
    SysFreeString(words);
    SysFreeString(activity);
}

IRawElementProviderSimple* WindowsAccessibility::element() const {
    state_->element->AddRef();
    return state_->element;
}

IAccessible* WindowsAccessibility::client_object() const {
    state_->client->AddRef();
    return state_->client;
}

}  // namespace jackpot
