// The Windows bridge's objects called in-process, as UI Automation and MSAA
// call them for a screen reader, over a screen's text handed to the bridge as
// the window thread hands it over: the window's element (its name, control
// type and text pattern), the ranges of the pattern (their text, units,
// moves, the caret) and the MSAA client object (name, role, value). Built for
// Windows alone and run under Wine; without a window, so the events and what
// needs one (the host element, bounding rectangles) are left to the
// end-to-end tests (wine_accessibility_test.cpp), and what Wine lacks to real
// Windows.
#include "screen/platform/windows_accessibility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/platform/windows_uia.h"

namespace jackpot {
namespace {

void write(ScreenText& text, int row, int column, const std::string& characters) {
    for (char c : characters) text.put(row, column++, static_cast<std::uint8_t>(c));
}

// The program's choice prompt, answered so far with "ab", the cursor after it.
ScreenText prompt_screen() {
    ScreenText text;
    write(text, 8, 20, "How many draws away might be the jackpot?");
    write(text, 14, 4, "Use your own numbers (y or n) ? ab");
    text.move_cursor(14, 38);
    return text;
}

std::wstring screen_text(const ScreenText& text) {
    std::wstring whole;
    for (int row = 1; row <= ScreenText::rows; ++row) {
        std::string line = text.row_utf8(row);
        line.erase(line.find_last_not_of(' ') + 1);
        whole += std::wstring(line.begin(), line.end());
        if (row < ScreenText::rows) whole += L"\r\n";
    }
    return whole;
}

// Takes a reference that a call handed over, and lets it go at the end.
template <typename Interface>
class Held {
public:
    Held() = default;
    explicit Held(Interface* object) : object_(object) {}
    ~Held() {
        if (object_ != nullptr) object_->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    Interface* operator->() const { return object_; }
    Interface* get() const { return object_; }
    Interface** out() { return &object_; }

private:
    Interface* object_ = nullptr;
};

std::wstring taken(BSTR text) {
    std::wstring characters = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return characters;
}

std::wstring text_of(ITextRangeProvider* range, int max_length = -1) {
    BSTR text = nullptr;
    EXPECT_EQ(range->GetText(max_length, &text), S_OK);
    return taken(text);
}

class WindowsAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge.show_text(prompt_screen());
        ASSERT_EQ(element->GetPatternProvider(UIA_TextPatternId, pattern_object.out()), S_OK);
        ASSERT_NE(pattern_object.get(), nullptr);
        ASSERT_EQ(pattern_object->QueryInterface(__uuidof(ITextProvider), reinterpret_cast<void**>(pattern.out())),
                  S_OK);
    }

    // The pattern's one selection: the caret.
    ITextRangeProvider* caret() {
        SAFEARRAY* ranges = nullptr;
        EXPECT_EQ(pattern->GetSelection(&ranges), S_OK);
        if (ranges == nullptr) return nullptr;
        LONG last = -1;
        SafeArrayGetUBound(ranges, 1, &last);
        EXPECT_EQ(last, 0) << "one range";
        IUnknown* range = nullptr;
        LONG first = 0;
        SafeArrayGetElement(ranges, &first, &range);
        SafeArrayDestroy(ranges);
        ITextRangeProvider* caret = nullptr;
        if (range != nullptr) {
            range->QueryInterface(__uuidof(ITextRangeProvider), reinterpret_cast<void**>(&caret));
            range->Release();
        }
        return caret;
    }

    ITextRangeProvider* document() {
        ITextRangeProvider* range = nullptr;
        EXPECT_EQ(pattern->get_DocumentRange(&range), S_OK);
        return range;
    }

    WindowsAccessibility bridge{"jackpot"};
    Held<IRawElementProviderSimple> element{bridge.element()};
    Held<IAccessible> client{bridge.client_object()};
    Held<IUnknown> pattern_object;
    Held<ITextProvider> pattern;
};

TEST_F(WindowsAccessibilityTest, TheElementIsADocumentNamedAfterTheProgramWithTheTextPattern) {
    VARIANT name;
    ASSERT_EQ(element->GetPropertyValue(UIA_NamePropertyId, &name), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(name.bstrVal), L"jackpot");
    VariantClear(&name);
    VARIANT type;
    ASSERT_EQ(element->GetPropertyValue(UIA_ControlTypePropertyId, &type), S_OK);
    ASSERT_EQ(type.vt, VT_I4);
    EXPECT_EQ(type.lVal, uia::document_control_type);
    // What the window's own element says, the element leaves to it.
    VARIANT other;
    ASSERT_EQ(element->GetPropertyValue(UIA_HelpTextPropertyId, &other), S_OK);
    EXPECT_EQ(other.vt, VT_EMPTY);
    ProviderOptions options{};
    ASSERT_EQ(element->get_ProviderOptions(&options), S_OK);
    EXPECT_EQ(options & ProviderOptions_ServerSideProvider, ProviderOptions_ServerSideProvider);
    // No other pattern.
    Held<IUnknown> value_pattern;
    EXPECT_EQ(element->GetPatternProvider(UIA_ValuePatternId, value_pattern.out()), S_OK);
    EXPECT_EQ(value_pattern.get(), nullptr);
    // Without a window there is no window's element to stand on.
    Held<IRawElementProviderSimple> host;
    EXPECT_EQ(element->get_HostRawElementProvider(host.out()), S_OK);
    EXPECT_EQ(host.get(), nullptr);
}

TEST_F(WindowsAccessibilityTest, TheDocumentReadsAsTheScreensRowsAndFollowsTheScreen) {
    Held<ITextRangeProvider> whole(document());
    EXPECT_EQ(text_of(whole.get()), screen_text(prompt_screen()));
    EXPECT_EQ(text_of(whole.get(), 6), L"\r\n\r\n\r\n");
    BSTR text = nullptr;
    EXPECT_EQ(whole->GetText(-2, &text), E_INVALIDARG);
    // A range reads the screen as it is now.
    ScreenText next = prompt_screen();
    write(next, 14, 38, "c");
    next.move_cursor(14, 39);
    bridge.show_text(next);
    EXPECT_EQ(text_of(whole.get()), screen_text(next));
}

TEST_F(WindowsAccessibilityTest, TheCaretIsAnEmptyRangeAtTheCursorThatExpandsToItsUnits) {
    struct Case {
        uia::TextUnit unit;
        std::wstring reads;
    };
    const Case cases[] = {
        {uia::TextUnit_Character, L" "},
        // The word the caret stands after, and the blanks to the row's end.
        {uia::TextUnit_Word, L"ab"},
        {uia::TextUnit_Line, L"   Use your own numbers (y or n) ? ab"},
        {uia::TextUnit_Paragraph, L"   Use your own numbers (y or n) ? ab"},
        {uia::TextUnit_Document, screen_text(prompt_screen())},
    };
    for (const auto& [unit, reads] : cases) {
        Held<ITextRangeProvider> range(caret());
        ASSERT_NE(range.get(), nullptr);
        EXPECT_EQ(text_of(range.get()), L"");
        EXPECT_EQ(range->ExpandToEnclosingUnit(unit), S_OK);
        EXPECT_EQ(text_of(range.get()), reads) << "unit " << unit;
    }
    Held<ITextRangeProvider> range(caret());
    EXPECT_EQ(range->ExpandToEnclosingUnit(static_cast<uia::TextUnit>(7)), E_INVALIDARG);
}

TEST_F(WindowsAccessibilityTest, ARangeMovesByUnitsAndByItsEnds) {
    Held<ITextRangeProvider> range(caret());
    int moved = 0;
    // Two words back from the caret, which stands after "ab": before "?".
    ASSERT_EQ(range->Move(uia::TextUnit_Word, -2, &moved), S_OK);
    EXPECT_EQ(moved, -2);
    ASSERT_EQ(range->MoveEndpointByUnit(uia::TextPatternRangeEndpoint_End, uia::TextUnit_Character, 3, &moved), S_OK);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(text_of(range.get()), L"? a");
    // A whole line at a time: from the prompt's line up to the question.
    ASSERT_EQ(range->Move(uia::TextUnit_Line, -6, &moved), S_OK);
    EXPECT_EQ(moved, -6);
    EXPECT_EQ(text_of(range.get()), L"                   How many draws away might be the jackpot?");
    // Past the text's start it goes only as far as the first line.
    ASSERT_EQ(range->Move(uia::TextUnit_Line, -10, &moved), S_OK);
    EXPECT_EQ(moved, -7);
    EXPECT_EQ(range->Move(uia::TextUnit_Line, 1, nullptr), E_POINTER);
    EXPECT_EQ(range->Move(static_cast<uia::TextUnit>(-1), 1, &moved), E_INVALIDARG);
}

TEST_F(WindowsAccessibilityTest, RangesCompareAndTakeTheirEndsFromEachOther) {
    Held<ITextRangeProvider> at_caret(caret());
    Held<ITextRangeProvider> whole(document());
    Held<ITextRangeProvider> copy;
    ASSERT_EQ(at_caret->Clone(copy.out()), S_OK);
    BOOL same = FALSE;
    EXPECT_EQ(at_caret->Compare(copy.get(), &same), S_OK);
    EXPECT_TRUE(same);
    EXPECT_EQ(at_caret->Compare(whole.get(), &same), S_OK);
    EXPECT_FALSE(same);
    // The clone moves alone.
    int moved = 0;
    ASSERT_EQ(copy->MoveEndpointByUnit(uia::TextPatternRangeEndpoint_Start, uia::TextUnit_Line, -1, &moved), S_OK);
    EXPECT_EQ(at_caret->Compare(copy.get(), &same), S_OK);
    EXPECT_FALSE(same);
    int order = 0;
    EXPECT_EQ(at_caret->CompareEndpoints(uia::TextPatternRangeEndpoint_Start, copy.get(),
                                         uia::TextPatternRangeEndpoint_Start, &order),
              S_OK);
    EXPECT_GT(order, 0);
    EXPECT_EQ(at_caret->CompareEndpoints(uia::TextPatternRangeEndpoint_End, copy.get(),
                                         uia::TextPatternRangeEndpoint_End, &order),
              S_OK);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(whole->CompareEndpoints(uia::TextPatternRangeEndpoint_Start, copy.get(),
                                      uia::TextPatternRangeEndpoint_End, &order),
              S_OK);
    EXPECT_LT(order, 0);
    // From the start of the whole text to the caret: the text before it.
    ASSERT_EQ(whole->MoveEndpointByRange(uia::TextPatternRangeEndpoint_End, at_caret.get(),
                                         uia::TextPatternRangeEndpoint_Start),
              S_OK);
    const std::wstring before = text_of(whole.get());
    EXPECT_EQ(before.substr(before.size() - 10), L"or n) ? ab");
    EXPECT_EQ(whole->Compare(nullptr, &same), E_INVALIDARG);
}

TEST_F(WindowsAccessibilityTest, TextIsFoundInARangeAndEveryRangeLiesInTheElement) {
    Held<ITextRangeProvider> whole(document());
    const BSTR wanted = SysAllocString(L"JACKPOT");
    Held<ITextRangeProvider> found;
    ASSERT_EQ(whole->FindText(wanted, FALSE, TRUE, found.out()), S_OK);
    ASSERT_NE(found.get(), nullptr);
    EXPECT_EQ(text_of(found.get()), L"jackpot");
    Held<ITextRangeProvider> not_found;
    ASSERT_EQ(whole->FindText(wanted, FALSE, FALSE, not_found.out()), S_OK);
    EXPECT_EQ(not_found.get(), nullptr);
    SysFreeString(wanted);
    Held<IRawElementProviderSimple> enclosing;
    ASSERT_EQ(found->GetEnclosingElement(enclosing.out()), S_OK);
    EXPECT_EQ(enclosing.get(), element.get());
    // Read-only, whatever else it is.
    VARIANT read_only;
    ASSERT_EQ(found->GetAttributeValue(uia::is_read_only_attribute, &read_only), S_OK);
    ASSERT_EQ(read_only.vt, VT_BOOL);
    EXPECT_EQ(read_only.boolVal, VARIANT_TRUE);
    // Without a window it lies nowhere on the screen.
    SAFEARRAY* rectangles = nullptr;
    ASSERT_EQ(found->GetBoundingRectangles(&rectangles), S_OK);
    ASSERT_NE(rectangles, nullptr);
    LONG last = 0;
    SafeArrayGetUBound(rectangles, 1, &last);
    EXPECT_EQ(last, -1);
    SafeArrayDestroy(rectangles);
    // The caret cannot be moved from outside.
    EXPECT_EQ(found->Select(), uia::invalid_operation);
}

TEST_F(WindowsAccessibilityTest, TheClientObjectIsADocumentNamedAfterTheProgramWithTheScreenAsItsValue) {
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    ASSERT_EQ(client->get_accName(self, &text), S_OK);
    EXPECT_EQ(taken(text), L"jackpot");
    ASSERT_EQ(client->get_accValue(self, &text), S_OK);
    EXPECT_EQ(taken(text), screen_text(prompt_screen()));
    VARIANT role;
    ASSERT_EQ(client->get_accRole(self, &role), S_OK);
    ASSERT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_DOCUMENT);
    VARIANT state;
    ASSERT_EQ(client->get_accState(self, &state), S_OK);
    ASSERT_EQ(state.vt, VT_I4);
    EXPECT_NE(state.lVal & STATE_SYSTEM_READONLY, 0);
    LONG children = -1;
    ASSERT_EQ(client->get_accChildCount(&children), S_OK);
    EXPECT_EQ(children, 0);
    // It has no children to ask about.
    VARIANT first_child;
    first_child.vt = VT_I4;
    first_child.lVal = 1;
    EXPECT_EQ(client->get_accName(first_child, &text), E_INVALIDARG);
    // Its value follows the screen.
    ScreenText next = prompt_screen();
    write(next, 15, 4, "Please answer y or n");
    bridge.show_text(next);
    ASSERT_EQ(client->get_accValue(self, &text), S_OK);
    EXPECT_EQ(taken(text), screen_text(next));
}

}  // namespace
}  // namespace jackpot
