#include "toolkit/windows/accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <new>

#include "core/utf.h"

namespace libvexa {

namespace {

// IID_IAccessible. mingw's static libraries give it as an import of oleacc.dll, which
// does not hold such data, so it is defined here.
const IID accessibleIid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Windows identifies a subclass by its procedure together with this number, so installing and
// removing must both pass the same one.
const UINT_PTR subclassId = 0x7661;

// Any other child id means an element inside the window, which the overrides must not rename.
bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The UTF-8 text as a BSTR (owned by the caller); null for an empty text.
BSTR wideText(const core::string& text) {
    // Null doubles as the mark for "no override": the getters test the pointer and go to the
    // standard object when it is null.
    if (text.length() == 0) return nullptr;
    core::utf16_copy wide(text.data());
    return SysAllocStringLen(wide, wide.length());
}

VARIANT selfChild() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// The child window of parent at position index (from 1) in the order of Tab; null when
// there is none.
HWND childWindow(HWND parent, long index) {
    if (index < 1) return nullptr;
    HWND child = GetWindow(parent, GW_CHILD);
    for (long i = 1; child && i < index; i++) child = GetWindow(child, GW_HWNDNEXT);
    return child;
}

long childWindowCount(HWND parent) {
    long count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) count++;
    return count;
}

// Releases object once the result of its call is taken.
HRESULT released(IAccessible* object, HRESULT result) {
    object->Release();
    return result;
}

// The accessible object Windows makes for a window's client area, with a name, a role
// and a description of the toolkit's own in place of its. For a window of controls
// (childWindows) the children are its child windows' client objects; everything else is
// the standard object's, the children of any other control among it.
class Overridden final : public IAccessible {
public:
    // Takes over the reference to standard; name and description are copied.
    Overridden(IAccessible* standard, const core::string& name, const core::string& description, long role,
               HWND window, bool childWindows)
        : standard(standard),
          name(wideText(name)),
          description(wideText(description)),
          role(role),
          window(window),
          childWindows(childWindows) {}
    Overridden(const Overridden&) = delete;
    Overridden& operator=(const Overridden&) = delete;

    // One pointer serves all three interfaces because IAccessible derives from IDispatch and that
    // from IUnknown. The question is not passed on to the standard object, since a caller would
    // then get that object and bypass the overrides.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, accessibleIid)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references));
    }
    // The count is kept in a local because the member no longer exists once the object has deleted
    // itself.
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* wrong) override {
        return standard->Invoke(id, iid, locale, flags, parameters, result, exception, wrong);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* text) override {
        if (isSelf(child) && name) return copy(name, text);
        if (IAccessible* object = childObject(child))
            return released(object, object->get_accName(selfChild(), text));
        return standard->get_accName(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        if (isSelf(child) && description) return copy(description, text);
        if (IAccessible* object = childObject(child))
            return released(object, object->get_accDescription(selfChild(), text));
        return standard->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* result) override {
        if (IAccessible* object = childObject(child))
            return released(object, object->get_accRole(selfChild(), result));
        if (!isSelf(child) || role == 0) return standard->get_accRole(child, result);
        if (!result) return E_POINTER;
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = role;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!childWindows) return standard->get_accChildCount(count);
        if (!count) return E_POINTER;
        *count = childWindowCount(window);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!childWindows) return standard->get_accChild(child, object);
        if (!object) return E_POINTER;
        *object = nullptr;
        HWND found = child.vt == VT_I4 ? childWindow(window, child.lVal) : nullptr;
        if (!found) return E_INVALIDARG;
        return AccessibleObjectFromWindow(found, DWORD(OBJID_CLIENT), IID_IDispatch,
                                          reinterpret_cast<void**>(object));
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* text) override {
        if (isSelf(child) && role == ROLE_SYSTEM_PROGRESSBAR) return barValue(text);
        return standard->get_accValue(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (IAccessible* object = childObject(child))
            return released(object, object->get_accState(selfChild(), state));
        HRESULT result = standard->get_accState(child, state);
        if (SUCCEEDED(result) && state && state->vt == VT_I4 && isSelf(child) &&
            (role == ROLE_SYSTEM_CHECKBUTTON || role == ROLE_SYSTEM_RADIOBUTTON) &&
            SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED)
            state->lVal |= STATE_SYSTEM_CHECKED;
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
        return standard->get_accHelp(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return standard->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override {
        return standard->get_accDefaultAction(child, text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR text) override {
        return standard->put_accName(child, text);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR text) override {
        return standard->put_accValue(child, text);
    }

private:
    // A bar's value as Windows' own bars tell it: how full it is, "40%", which not every
    // system's standard object answers.
    HRESULT barValue(BSTR* text) {
        if (!text) return E_POINTER;
        LRESULT whole = SendMessageW(window, PBM_GETRANGE, FALSE, 0);
        LRESULT at = SendMessageW(window, PBM_GETPOS, 0, 0);
        long percent = whole > 0 && at > 0 ? long((at >= whole ? whole : at) * 100 / whole) : 0;
        wchar_t shown[8];
        wsprintfW(shown, L"%ld%%", percent);
        *text = SysAllocString(shown);
        return *text ? S_OK : E_OUTOFMEMORY;
    }

    // Released by the last Release only.
    ~Overridden() {
        // Gives back the reference taken over in the constructor.
        standard->Release();
        SysFreeString(name);
        SysFreeString(description);
    }

    // The object of the child window that child names, for a window of controls; null
    // for the object itself and any other child. The caller releases it.
    IAccessible* childObject(const VARIANT& child) const {
        HWND found = childWindows && child.vt == VT_I4 ? childWindow(window, child.lVal) : nullptr;
        IAccessible* object = nullptr;
        if (!found || FAILED(AccessibleObjectFromWindow(found, DWORD(OBJID_CLIENT), accessibleIid,
                                                        reinterpret_cast<void**>(&object))))
            return nullptr;
        return object;
    }

    // Callers pass a source that is not null. A null result from the allocation can therefore only
    // mean that memory ran out.
    static HRESULT copy(BSTR source, BSTR* target) {
        if (!target) return E_POINTER;
        *target = SysAllocStringLen(source, SysStringLen(source));
        return *target ? S_OK : E_OUTOFMEMORY;
    }

    LONG references = 1;
    IAccessible* standard;
    BSTR name;
    BSTR description;
    long role;
    HWND window;        // the native window answered for
    bool childWindows;  // its children are its child windows (a window of controls)
};

}  // namespace

Accessible::~Accessible() {
    // The subclass holds a plain pointer to this object, which the procedure would still follow
    // after the object is gone.
    if (answered) RemoveWindowSubclass(answered, procedure, subclassId);
}

void Accessible::setName(HWND hwnd, const char* text) {
    // Stored before the window is looked at, so a text given with a null hwnd is kept and shows
    // once a later setter brings a window.
    name = text ? text : "";
    answerFor(hwnd);
}

void Accessible::setDescription(HWND hwnd, const char* text) {
    description = text ? text : "";
    answerFor(hwnd);
}

// Once the window is subclassed, a new value needs no further call to Windows: the next question
// reads it from the member.
void Accessible::setRole(HWND hwnd, long value) {
    role = value;
    answerFor(hwnd);
}

void Accessible::answerForChildWindows(HWND hwnd) {
    childWindows = true;
    answerFor(hwnd);
}

// The window is remembered only when subclassing succeeded, so after a failure the next setter
// tries again.
void Accessible::answerFor(HWND hwnd) {
    if (!hwnd || answered == hwnd) return;
    if (SetWindowSubclass(hwnd, procedure, subclassId, reinterpret_cast<DWORD_PTR>(this))) answered = hwnd;
}

// WM_GETOBJECT asks for the client area's object (OBJID_CLIENT, given as a 32-bit value
// in lParam) or for others (the frame, the caret ...), which stay the system's. The
// object is made anew for each question, with the overrides as they are then.
LRESULT CALLBACK Accessible::procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
    if (msg == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
        const Accessible& self = *reinterpret_cast<const Accessible*>(data);
        IAccessible* standard = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, accessibleIid,
                                                reinterpret_cast<void**>(&standard)))) {
            auto* object = new (std::nothrow)
                Overridden(standard, self.name, self.description, self.role, hwnd, self.childWindows);
            if (!object) {
                standard->Release();
            } else {
                LRESULT result = LresultFromObject(accessibleIid, wParam, object);
                object->Release();
                if (result > 0) return result;
            }
        }
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace libvexa
