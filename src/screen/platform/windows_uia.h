// The parts of UI Automation's provider side that the Windows bridge
// (windows_accessibility.cpp) needs and mingw-w64's headers lack, declared as
// Microsoft documents them: the text pattern's two interfaces (ITextProvider,
// ITextRangeProvider) with their IIDs and methods in their vtable order, the
// enumerations they take, and the numbers of the control type, events,
// properties and text attribute the bridge uses. mingw-w64's uiautomationcore.h
// brings IRawElementProviderSimple and uiautomationclient.h the property and
// pattern numbers it has; uiautomationcoreapi.h, with the functions, does not
// compile as C++, and uiautomationcore.dll has no import library there: the
// bridge looks its functions up at run time (UiaFunctions) with the types
// below, which also lets the program start where a function is missing (the
// notification of Windows 10 version 1709 on).
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <ole2.h>
#include <oleacc.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace jackpot::uia {

// UI Automation's numbers.
inline constexpr CONTROLTYPEID document_control_type = 50030;     // UIA_DocumentControlTypeId
inline constexpr EVENTID text_selection_changed_event = 20014;    // UIA_Text_TextSelectionChangedEventId
inline constexpr EVENTID text_changed_event = 20015;              // UIA_Text_TextChangedEventId
inline constexpr TEXTATTRIBUTEID is_read_only_attribute = 40015;  // UIA_IsReadOnlyAttributeId
inline constexpr LONG root_object_id = -25;                       // UiaRootObjectId
inline constexpr HRESULT element_not_available = static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE
inline constexpr HRESULT invalid_operation = static_cast<HRESULT>(0x80131509);      // UIA_E_INVALIDOPERATION

enum TextPatternRangeEndpoint { TextPatternRangeEndpoint_Start = 0, TextPatternRangeEndpoint_End = 1 };

enum TextUnit {
    TextUnit_Character = 0,
    TextUnit_Format = 1,
    TextUnit_Word = 2,
    TextUnit_Line = 3,
    TextUnit_Paragraph = 4,
    TextUnit_Page = 5,
    TextUnit_Document = 6
};

enum SupportedTextSelection {
    SupportedTextSelection_None = 0,
    SupportedTextSelection_Single = 1,
    SupportedTextSelection_Multiple = 2
};

enum NotificationKind {
    NotificationKind_ItemAdded = 0,
    NotificationKind_ItemRemoved = 1,
    NotificationKind_ActionCompleted = 2,
    NotificationKind_ActionAborted = 3,
    NotificationKind_Other = 4
};

enum NotificationProcessing {
    NotificationProcessing_ImportantAll = 0,
    NotificationProcessing_ImportantMostRecent = 1,
    NotificationProcessing_All = 2,
    NotificationProcessing_MostRecent = 3,
    NotificationProcessing_CurrentThenMostRecent = 4
};

struct UiaPoint {
    double x;
    double y;
};

}  // namespace jackpot::uia

// The text pattern's interfaces, in the global namespace as COM's are.
struct ITextRangeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(jackpot::uia::TextPatternRangeEndpoint endpoint,
                                                       ITextRangeProvider* target_range,
                                                       jackpot::uia::TextPatternRangeEndpoint target_endpoint,
                                                       int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(jackpot::uia::TextUnit unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL backward,
                                                    ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignore_case,
                                               ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(jackpot::uia::TextUnit unit, int count, int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(jackpot::uia::TextPatternRangeEndpoint endpoint,
                                                         jackpot::uia::TextUnit unit, int count, int* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(jackpot::uia::TextPatternRangeEndpoint endpoint,
                                                          ITextRangeProvider* target_range,
                                                          jackpot::uia::TextPatternRangeEndpoint target_endpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL align_to_top) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) = 0;
};
__CRT_UUID_DECL(ITextRangeProvider, 0x5347ad7b, 0xc355, 0x46f8, 0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63)

struct ITextProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child, ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(jackpot::uia::UiaPoint point, ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(jackpot::uia::SupportedTextSelection* result) = 0;
};
__CRT_UUID_DECL(ITextProvider, 0x3589c92c, 0x63f3, 0x4367, 0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2)

namespace jackpot::uia {

// uiautomationcore.dll's functions as the bridge calls them.
using ReturnRawElementProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using ClientsAreListening = BOOL(WINAPI*)();
using RaiseAutomationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, NotificationKind, NotificationProcessing,
                                                BSTR, BSTR);
using DisconnectProvider = HRESULT(WINAPI*)(IRawElementProviderSimple*);
using GetReservedNotSupportedValue = HRESULT(WINAPI*)(IUnknown**);

}  // namespace jackpot::uia
