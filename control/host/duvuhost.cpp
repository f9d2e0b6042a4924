// duvuhost: a small host that shows a page with Duovue controls the way a browser or a form
// designer would, creating each control through the per-user registry and its class factory,
// and that runs the steps of its command line against them for scripts and tests.
#include <gdk/gdk.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <strings.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "control/X11Support.h"
#include "control/host/Flow.h"
#include "control/host/Page.h"
#include "control/host/Steps.h"
#include "control/runtime/Duvu.h"

namespace {

using host::FormatError;
using host::FormatValue;

// The params of one object as the control's property bag; saving fills it again. Every value
// is the page's text: a font travels as "face,points", which the control reads itself.
class HostBag final : public IPropertyBag {
  public:
    std::vector<host::PageParam> values;

    // No references are counted: the bag lives on the stack of Create or Save, so a control must
    // not keep a pointer to it after the call it was passed to returns.
    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        if (!iid || !out) return E_POINTER;
        *out = nullptr;
        if (!DuvuGuidEqual(iid, &IID_IUnknown) && !DuvuGuidEqual(iid, &IID_IPropertyBag))
            return E_NOINTERFACE;
        *out = static_cast<IPropertyBag*>(this);
        return S_OK;
    }
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }

    HRESULT Read(const char* name, VARIANT* value, void*) override {
        if (!name || !value) return E_POINTER;
        for (const host::PageParam& p : values) {
            if (strcasecmp(p.name.c_str(), name) != 0) continue;
            value->vt = VT_BSTR;
            value->u.strVal = DuvuStrDup(p.value.c_str());
            return S_OK;
        }
        return E_INVALIDARG;
    }
    HRESULT Write(const char* name, const VARIANT* value) override {
        if (!name || !value) return E_POINTER;
        std::string text =
            value->vt == VT_DISPATCH ? FontText(value->u.pdispVal) : FormatValue(*value);
        for (host::PageParam& p : values)
            if (strcasecmp(p.name.c_str(), name) == 0) {
                p.value = text;
                return S_OK;
            }
        values.push_back({name, text});
        return S_OK;
    }

  private:
    static std::string Property(IDispatch* object, const char* name) {
        DISPID id = DISPID_UNKNOWN;
        if (!object || FAILED(object->GetIDsOfNames(nullptr, &name, 1, 0, &id))) return "";
        VARIANT result;
        DuvuVariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (FAILED(object->Invoke(id, nullptr, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                  nullptr)))
            return "";
        std::string text = FormatValue(result);
        DuvuVariantClear(&result);
        return text;
    }
    static std::string FontText(IDispatch* font) {
        return Property(font, "Name") + "," + Property(font, "Size");
    }
};

class HostFrame;

// One object of the page: its control, the control's event sink and its in-place site.
struct ObjectSite final : IDispatch, IDuvuInPlaceSite {
    host::PageObject object;
    std::size_t item = 0;  // of the page
    HostFrame* host = nullptr;
    wxWindow* window = nullptr;
    // This and the next two are references that CloseControls releases; each stays null when the
    // control could not be created or does not offer that interface.
    IDispatch* control = nullptr;
    IDuvuInPlaceObject* inPlace = nullptr;
    IConnectionPoint* events = nullptr;
    std::uint32_t cookie = 0;
    DuvuRect rect{};  // the control's place in its box

    // Both faces live as long as the host: references only show balance.
    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        if (!iid || !out) return E_POINTER;
        *out = nullptr;
        // The two bases sit at different addresses inside the object, so each interface needs its
        // own cast. IUnknown is answered with the IDispatch face, which gives one identity
        // whichever face is asked.
        if (DuvuGuidEqual(iid, &IID_IDuvuInPlaceSite)) {
            *out = static_cast<IDuvuInPlaceSite*>(this);
            return S_OK;
        }
        if (DuvuGuidEqual(iid, &IID_IUnknown) || DuvuGuidEqual(iid, &IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(unsigned* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const DuvuGuid*, const char* const*, unsigned, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    // The control's events: NeedsResize is the only one.
    HRESULT Invoke(DISPID id, const DuvuGuid*, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, void*,
                   unsigned*) override {
        // Any id but 1 is printed as unknown and still succeeds. The flush lets a script that
        // reads through a pipe see the line at once.
        std::printf("%s event %s\n", object.id.c_str(), id == 1 ? "NeedsResize" : "unknown");
        std::fflush(stdout);
        return S_OK;
    }
    HRESULT OnRequestUIActivate() override;
};

// Calls a member by name: GetIDsOfNames turns the name into an id, then Invoke does the work. args
// must already be in reverse order. A property put has to name its value with DISPID_PROPERTYPUT,
// so a Set passes one argument and one named id, while a call with two arguments passes 2 and 0.
// args and result stay the caller's to clear.
HRESULT Dispatch(IDispatch* object, const std::string& name, std::uint16_t flags,
                 std::vector<VARIANT>& args, VARIANT* result) {
    const char* names[] = {name.c_str()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(nullptr, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.empty() ? nullptr : args.data(),
                      flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                      static_cast<unsigned>(args.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    unsigned argError = 0;
    return object->Invoke(id, nullptr, 0, flags, &params, result, nullptr, &argError);
}

// Step arguments and values go over as strings whatever they look like, so turning "12" into a
// number is up to the control. The caller clears the variant.
VARIANT Text(const std::string& text) {
    VARIANT v;
    DuvuVariantInit(&v);
    v.vt = VT_BSTR;
    v.u.strVal = DuvuStrDup(text.c_str());
    return v;
}

// The page as a browser shows it: its text drawn where the flow put it and each object's box a
// window of its own there, in a view that scrolls when the page is larger than the window.
class PageView final : public wxScrolledWindow {
  public:
    explicit PageView(wxWindow* parent)
        : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxVSCROLL | wxHSCROLL) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetScrollRate(10, 10);
        Bind(wxEVT_PAINT, &PageView::OnPaint, this);
    }

    std::vector<host::FlowRun> runs;
    int lineHeight = 0;

  private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        DoPrepareDC(dc);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        // Only the lines in sight are drawn: a long page holds many thousands.
        int top = 0, bottom = 0;
        CalcUnscrolledPosition(0, 0, nullptr, &top);
        CalcUnscrolledPosition(0, GetClientSize().y, nullptr, &bottom);
        const auto first =
            std::lower_bound(runs.begin(), runs.end(), top - lineHeight,
                             [](const host::FlowRun& run, int y) { return run.y < y; });
        for (auto run = first; run != runs.end() && run->y <= bottom; ++run)
            dc.DrawText(wxString::FromUTF8(run->text), run->x, run->y);
    }
};

class HostFrame final : public wxFrame {
  public:
    HostFrame(const std::string& path, host::Page page, std::vector<host::Step> steps)
        : wxFrame(nullptr, wxID_ANY, "duvuhost - " + wxString::FromUTF8(path)),
          path_(path),
          page_(std::move(page)),
          steps_(std::move(steps)),
          timer_(this) {
        view_ = new PageView(this);
        for (std::size_t i = 0; i < page_.items.size(); ++i) {
            const host::PageItem& item = page_.items[i];
            if (!item.isObject) continue;
            auto site = std::make_unique<ObjectSite>();
            site->object = item.object;
            site->item = i;
            site->host = this;
            const wxSize size(item.object.width, item.object.height);
            site->window = new wxWindow(view_, wxID_ANY, wxDefaultPosition, size);
            site->window->SetBackgroundColour(*wxLIGHT_GREY);
            sites_.push_back(std::move(site));
        }
        // The page opens at the width its text used to wrap at, as large as it is and no
        // larger than the screen; then it follows the window's width.
        LayOutPage(kOpeningWidth);
        GrowToThePage();
        // At its size from the start: scrollbars in a view of the toolkit's default size of a
        // few pixels would be given less room than they take.
        view_->SetSize(GetClientSize());
        // Nor does it follow the frame below a size that holds them: a window manager gives
        // the frame a pixel or two for a moment as it maps it.
        SetMinClientSize(wxSize(kMinimumSide, kMinimumSide));
        Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
            const wxSize client = GetClientSize();
            view_->SetSize(std::max(client.x, kMinimumSide), std::max(client.y, kMinimumSide));
        });
        view_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            event.Skip();
            const int width = view_->GetSize().x - ScrollbarWidth();
            if (width > 0 && width != laidOutWidth_) LayOutPage(width);
        });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RunSteps(); });
        Bind(wxEVT_ACTIVATE, &HostFrame::OnActivate, this);
        Bind(wxEVT_CHAR_HOOK, &HostFrame::OnKey, this);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            CloseControls();
            e.Skip();
        });
    }

    // The page flowed at `width`: every object's box moves to its place, and once the controls
    // are there a box that moved says where it is now.
    void LayOutPage(int width) {
        laidOutWidth_ = width;
        std::vector<host::FlowItem> items;
        items.reserve(page_.items.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < page_.items.size(); ++i) {
            const host::PageItem& item = page_.items[i];
            if (!item.isObject) {
                items.push_back({false, item.text, 0, 0});
                continue;
            }
            // The box's own size: a control placed beyond it has made it grow.
            const wxSize box = sites_[next++]->window->GetSize();
            items.push_back({true, {}, box.x, box.y});
        }
        const int lineHeight = view_->GetCharHeight();
        host::Flow flow =
            host::LayOutFlow(items, {width, lineHeight, kMargin}, [this](std::string_view word) {
                auto [at, added] = widths_.try_emplace(std::string(word), 0);
                if (added)
                    at->second =
                        view_->GetTextExtent(wxString::FromUTF8(word.data(), word.size())).x;
                return at->second;
            });
        for (std::size_t b = 0; b < flow.boxes.size(); ++b) {
            ObjectSite& site = *sites_[b];
            const wxPoint at =
                view_->CalcScrolledPosition(wxPoint(flow.boxes[b].x, flow.boxes[b].y));
            if (site.window->GetPosition() == at) continue;
            site.window->Move(at);
            if (opened_) PrintPlace(site);
        }
        view_->runs = std::move(flow.runs);
        view_->lineHeight = lineHeight;
        pageSize_ = wxSize(flow.width, flow.height);
        view_->SetVirtualSize(pageSize_);
        view_->Refresh();
    }

    // The window grows to show the whole page, as far as the screen lets it; what it cannot
    // show it scrolls to.
    void GrowToThePage() {
        const wxRect screen = wxDisplay(0u).GetClientArea();
        const wxSize now = GetClientSize();
        const wxSize wanted(std::min(pageSize_.x + ScrollbarWidth(), screen.width),
                            std::min(pageSize_.y, screen.height));
        if (wanted.x > now.x || wanted.y > now.y)
            SetClientSize(std::max(now.x, wanted.x), std::max(now.y, wanted.y));
    }

    static int ScrollbarWidth() {
        return std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X));
    }

    // Once the frame is on the screen: every control is created and put in place.
    void OpenControls() {
        for (auto& site : sites_) Create(*site);
        for (auto& site : sites_) PrintPlace(*site);
        const wxSize shown = view_->GetClientSize();
        std::printf("page %d %d shown %d %d\n", pageSize_.x, pageSize_.y, shown.x, shown.y);
        opened_ = true;
        std::fflush(stdout);
        CheckNoContext("opening the page");
        CallAfter([this] { RunSteps(); });
    }

    // The host keeps at most one active control: the old one is deactivated first, and active_ is
    // set only when UIActivate succeeds. If it fails, active_ stays null.
    void Activate(ObjectSite& site) {
        if (active_ == &site) return;
        Deactivate();
        if (!site.inPlace || FAILED(site.inPlace->UIActivate())) return;
        active_ = &site;
        // The keys come to the host, which hands them to the active control first.
        site.window->SetFocus();
        std::printf("%s activated\n", site.object.id.c_str());
        std::fflush(stdout);
        CheckNoContext("activating " + site.object.id);
    }

    void Deactivate() {
        if (!active_) return;
        ObjectSite* site = active_;
        // Cleared before the control is told, so a call back into Deactivate from UIDeactivate
        // returns at once.
        active_ = nullptr;
        site->inPlace->UIDeactivate();
        std::printf("%s deactivated\n", site->object.id.c_str());
        std::fflush(stdout);
        CheckNoContext("deactivating " + site->object.id);
    }

  private:
    void Create(ObjectSite& site) {
        const std::string& classId = site.object.classId;
        DuvuGuid clsid{};
        HRESULT hr = E_INVALIDARG;
        if (strncasecmp(classId.c_str(), "clsid:", 6) == 0)
            hr = DuvuGuidFromString(classId.c_str() + 6, &clsid) ? S_OK : E_INVALIDARG;
        else
            hr = DuvuCLSIDFromProgID(classId.c_str() + 7, &clsid);
        if (SUCCEEDED(hr))
            hr =
                DuvuCreateInstance(&clsid, &IID_IDispatch, reinterpret_cast<void**>(&site.control));
        if (FAILED(hr)) {
            std::fprintf(stderr, "duvuhost: object \"%s\": class %s cannot be created: error %s\n",
                         site.object.id.c_str(), classId.c_str(), FormatError(hr).c_str());
            site.window->SetToolTip("Cannot create " + wxString::FromUTF8(classId));
            return;
        }
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(site.control->QueryInterface(&IID_IConnectionPointContainer,
                                                   reinterpret_cast<void**>(&container)))) {
            DuvuGuid events{};
            DuvuGuidFromString("{6B1D3F2C-8C47-4E2B-9A61-3D5E7F0C9B14}", &events);
            if (SUCCEEDED(container->FindConnectionPoint(&events, &site.events)))
                site.events->Advise(static_cast<IDispatch*>(&site), &site.cookie);
            container->Release();
        }
        IPersistPropertyBag* persist = nullptr;
        if (SUCCEEDED(site.control->QueryInterface(&IID_IPersistPropertyBag,
                                                   reinterpret_cast<void**>(&persist)))) {
            HostBag bag;
            bag.values = site.object.params;
            hr = site.object.params.empty() ? persist->InitNew() : persist->Load(&bag, nullptr);
            if (FAILED(hr))
                std::fprintf(stderr, "duvuhost: object \"%s\": its params were refused: error %s\n",
                             site.object.id.c_str(), FormatError(hr).c_str());
            persist->Release();
        }
        site.control->QueryInterface(&IID_IDuvuInPlaceObject,
                                     reinterpret_cast<void**>(&site.inPlace));
        // The box may not be on the screen yet (a window manager maps the frame when it
        // likes), but its window must exist to take the control.
        gtk_widget_realize(site.window->GetHandle());
        const std::uint64_t parent = controlx11::XidOf(site.window->GTKGetDrawingWindow());
        site.rect = {0, 0, site.object.width, site.object.height};
        hr =
            site.inPlace ? site.inPlace->InPlaceActivate(parent, &site.rect, &site) : E_NOINTERFACE;
        if (FAILED(hr))
            std::fprintf(stderr, "duvuhost: object \"%s\" cannot be put in place: error %s\n",
                         site.object.id.c_str(), FormatError(hr).c_str());
    }

    // Where the control is in the frame, for scripts that photograph the page.
    static void PrintPlace(const ObjectSite& site) {
        // Adds the box's position in the frame to the control's place in the box: a box at 4, 30
        // with a rect at 10, 20 prints 14 50 and then the size.
        const wxPoint at = site.window->GetPosition();
        std::printf("%s placed %d %d %d %d\n", site.object.id.c_str(), at.x + site.rect.x,
                    at.y + site.rect.y, site.rect.width, site.rect.height);
    }

    // The host moves and sizes the control's place in its box, the box growing to hold it.
    void Place(ObjectSite& site, const DuvuRect& rect) {
        const wxSize box = site.window->GetSize();
        const wxSize needed(std::max(box.x, rect.x + rect.width),
                            std::max(box.y, rect.y + rect.height));
        if (needed != box) {
            site.window->SetSize(needed);
            LayOutPage(laidOutWidth_);
            GrowToThePage();
        }
        const HRESULT hr = site.inPlace->SetObjectRect(&rect);
        if (FAILED(hr)) {
            std::printf("%s.place: error %s\n", site.object.id.c_str(), FormatError(hr).c_str());
            return;
        }
        site.rect = rect;
        PrintPlace(site);
    }

    // Takes down the place first, then the events, then the control itself. Each pointer is set to
    // null after its release, so a second call does nothing and Find no longer returns these
    // sites.
    void CloseControls() {
        active_ = nullptr;
        for (auto& site : sites_) {
            if (site->inPlace) {
                site->inPlace->InPlaceDeactivate();
                site->inPlace->Release();
                site->inPlace = nullptr;
            }
            if (site->events) {
                site->events->Unadvise(site->cookie);
                site->events->Release();
                site->events = nullptr;
            }
            if (site->control) site->control->Release();
            site->control = nullptr;
        }
    }

    // Compares ids exactly and stops at the first match. A site without a control counts as not
    // found, so callers may use control unchecked, but inPlace can still be null.
    ObjectSite* Find(const std::string& id) {
        for (auto& site : sites_)
            if (site->object.id == id) return site->control ? site.get() : nullptr;
        return nullptr;
    }

    // A GL context is current per thread, so one that a control leaves behind would receive the GL
    // calls of whatever runs next. This only reports it.
    void CheckNoContext(const std::string& what) {
        if (controlx11::AnyGLCurrent())
            std::fprintf(stderr, "duvuhost: a GL context is current after %s\n", what.c_str());
    }

    // A control's menu or modal dialog runs a loop of its own inside the call that opened
    // it, and the toolkit's grab shows it: a step run from there, a quit above all, would
    // take the control away from under its menu.
    static bool InNestedLoop() {
        return gtk_grab_get_current() != nullptr ||
               wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop();
    }

    void RunSteps() {
        if (InNestedLoop()) {
            timer_.StartOnce(kPollMs);  // once the menu or dialog is closed
            return;
        }
        while (next_ < steps_.size()) {
            const host::Step& step = steps_[next_++];
            if (step.kind == host::StepKind::WaitFor) {
                if (!wxFileExists(wxString::FromUTF8(step.file)) && ++polls_ < kMaxPolls) {
                    --next_;
                    timer_.StartOnce(kPollMs);
                    return;
                }
                if (polls_ >= kMaxPolls)
                    std::fprintf(stderr, "duvuhost: %s did not come\n", step.file.c_str());
                polls_ = 0;
                continue;
            }
            if (step.kind == host::StepKind::Wait) {
                timer_.StartOnce(step.milliseconds > 0 ? step.milliseconds : 1);
                return;
            }
            if (step.kind == host::StepKind::Quit) {
                CloseControls();
                Destroy();
                return;
            }
            Run(step);
            CheckNoContext("step " + std::to_string(next_));
            std::fflush(stdout);
        }
    }

    void Run(const host::Step& step) {
        using host::StepKind;
        if (step.kind == StepKind::Save) return Save(step.file);
        if (step.kind == StepKind::Shot) return Shot(step.file);
        ObjectSite* site = Find(step.id);
        if (!site) {
            std::fprintf(stderr, "duvuhost: no control \"%s\" on the page\n", step.id.c_str());
            return;
        }
        if (step.kind == StepKind::Modified) {
            // Whether the host would have to store the control again.
            IPersistStreamInit* persist = nullptr;
            if (FAILED(site->control->QueryInterface(&IID_IPersistStreamInit,
                                                     reinterpret_cast<void**>(&persist))))
                return;
            // IsDirty answers S_OK or S_FALSE, and both count as success, so the result is
            // compared with S_OK itself.
            std::printf("%s modified = %s\n", step.id.c_str(),
                        persist->IsDirty() == S_OK ? "true" : "false");
            persist->Release();
            return;
        }
        if (step.kind == StepKind::Place) {
            if (site->inPlace) Place(*site, step.rect);
            return;
        }
        if (step.kind == StepKind::Deactivate) {
            // The active control goes through the frame's Deactivate, which also clears active_
            // and prints the line. Another control is told directly, without output.
            if (active_ == site)
                Deactivate();
            else if (site->inPlace)
                site->inPlace->UIDeactivate();
            return;
        }
        std::vector<VARIANT> args;
        std::uint16_t flags = DISPATCH_PROPERTYGET;
        if (step.kind == StepKind::Set) {
            flags = DISPATCH_PROPERTYPUT;
            args.push_back(Text(step.value));
        } else if (step.kind == StepKind::Call) {
            flags = DISPATCH_METHOD;
            // Automation passes the last argument first.
            for (auto a = step.args.rbegin(); a != step.args.rend(); ++a) args.push_back(Text(*a));
        }
        VARIANT result;
        // A result still empty after a call means the method gave nothing back, which prints as
        // "done". A Set that succeeds prints nothing.
        DuvuVariantInit(&result);
        HRESULT hr = Dispatch(site->control, step.name, flags, args, &result);
        for (VARIANT& a : args) DuvuVariantClear(&a);
        const std::string name = step.id + "." + step.name;
        if (FAILED(hr))
            std::printf("%s: error %s\n", name.c_str(), FormatError(hr).c_str());
        else if (step.kind == StepKind::Get)
            std::printf("%s = %s\n", name.c_str(), FormatValue(result).c_str());
        else if (step.kind == StepKind::Call)
            std::printf(result.vt == VT_EMPTY ? "%s done\n" : "%s = %s\n", name.c_str(),
                        FormatValue(result).c_str());
        DuvuVariantClear(&result);
    }

    void Save(const std::string& file) {
        for (host::PageItem& item : page_.items) {
            if (!item.isObject) continue;
            ObjectSite* site = Find(item.object.id);
            IPersistPropertyBag* persist = nullptr;
            if (!site || FAILED(site->control->QueryInterface(&IID_IPersistPropertyBag,
                                                              reinterpret_cast<void**>(&persist))))
                continue;
            HostBag bag;
            bag.values = item.object.params;
            HRESULT hr = persist->Save(&bag, 1, 1);
            persist->Release();
            if (FAILED(hr))
                std::fprintf(stderr, "duvuhost: object \"%s\" was not saved: error %s\n",
                             item.object.id.c_str(), FormatError(hr).c_str());
            else
                item.object.params = bag.values;
        }
        if (!host::SavePage(file, page_))
            std::fprintf(stderr, "duvuhost: cannot write %s\n", file.c_str());
    }

    // The frame as a person sees it, with each control's own window laid over it where it is:
    // a GL window need not share its parent's depth, and then the parent's picture does not
    // hold it.
    void Shot(const std::string& file) {
        GdkWindow* top = gtk_widget_get_window(GetHandle());
        const wxSize size = GetClientSize();
        GdkPixbuf* picture = top ? gdk_pixbuf_get_from_window(top, 0, 0, size.x, size.y) : nullptr;
        if (!picture) {
            std::fprintf(stderr, "duvuhost: cannot take a picture of the window\n");
            return;
        }
        for (auto& site : sites_) {
            std::uint64_t xid = 0;
            if (!site->inPlace || FAILED(site->inPlace->GetWindow(&xid)) || !xid) continue;
            GdkWindow* own = controlx11::ForeignWindow(xid);
            if (!own) continue;
            // Where the control's window really is, not where it was asked to be.
            int ownX = 0, ownY = 0, topX = 0, topY = 0;
            gdk_window_get_origin(own, &ownX, &ownY);
            gdk_window_get_origin(top, &topX, &topY);
            const wxPoint at(ownX - topX, ownY - topY);
            // Cuts the part off at the picture's right and bottom edges: a control 300 wide at 700
            // in a picture 800 wide gives 100. With no width or height left, the control is not
            // drawn.
            const int w = std::min(gdk_window_get_width(own), size.x - at.x),
                      h = std::min(gdk_window_get_height(own), size.y - at.y);
            if (GdkPixbuf* part =
                    w > 0 && h > 0 ? gdk_pixbuf_get_from_window(own, 0, 0, w, h) : nullptr) {
                gdk_pixbuf_copy_area(part, 0, 0, w, h, picture, at.x, at.y);
                g_object_unref(part);
            }
            g_object_unref(own);
        }
        GError* error = nullptr;
        // The format is PNG whatever the file's extension. On failure error is set and has to be
        // freed here.
        if (!gdk_pixbuf_save(picture, file.c_str(), "png", &error, nullptr)) {
            std::fprintf(stderr, "duvuhost: cannot write %s: %s\n", file.c_str(),
                         error ? error->message : "");
            if (error) g_error_free(error);
        }
        g_object_unref(picture);
        CheckNoContext("the picture");
    }

    void OnActivate(wxActivateEvent& event) {
        event.Skip();
        // The controls' windows sit in containers of their own: focus moving into one is no
        // loss of activation.
        if (!event.GetActive())
            CallAfter([this] {
                // Asked only later, when the next window has had its chance to become active; the
                // control stays active as long as some window of this program is.
                if (!wxGetActiveWindow()) Deactivate();
            });
    }

    // The host's pre-translation: keys go to the active control first.
    void OnKey(wxKeyEvent& event) {
        if (!active_ || !active_->inPlace) {
            event.Skip();
            return;
        }
        DuvuKey key{event.GetRawKeyCode(), 0};
        if (event.ShiftDown()) key.modifiers |= DUVU_KEY_SHIFT;
        if (event.ControlDown()) key.modifiers |= DUVU_KEY_CTRL;
        if (event.AltDown()) key.modifiers |= DUVU_KEY_ALT;
        // S_OK means that the control used the key, and then it goes no further; any other answer
        // passes it on to the toolkit.
        if (active_->inPlace->TranslateAccelerator(&key) != S_OK) event.Skip();
        CheckNoContext("a key");
    }

    std::string path_;
    host::Page page_;
    std::vector<host::Step> steps_;
    std::size_t next_ = 0;
    static constexpr int kPollMs = 50, kMaxPolls = 1200;
    int polls_ = 0;
    std::vector<std::unique_ptr<ObjectSite>> sites_;
    ObjectSite* active_ = nullptr;
    wxTimer timer_;
    static constexpr int kOpeningWidth = 808, kMargin = 4, kMinimumSide = 100;
    PageView* view_ = nullptr;
    std::unordered_map<std::string, int> widths_;  // a text repeats its words
    wxSize pageSize_;
    int laidOutWidth_ = 0;
    bool opened_ = false;  // the controls are in place and their places printed
};

HRESULT ObjectSite::OnRequestUIActivate() {
    host->Activate(*this);
    return S_OK;
}

class HostApp final : public wxApp {
  public:
    bool OnInit() override {
        // A host for scripts never stops on a message box of the toolkit's own.
        delete wxLog::SetActiveTarget(new wxLogStderr());
        std::string page;
        std::vector<host::Step> steps;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i].utf8_string();
            if (arg == "--do" && i + 1 < argc) {
                std::string why;
                const std::string text = argv[++i].utf8_string();
                if (auto step = host::ParseStep(text, why))
                    steps.push_back(*step);
                else
                    std::fprintf(stderr, "duvuhost: step \"%s\" is left out: %s\n", text.c_str(),
                                 why.c_str());
            } else if (page.empty() && arg.rfind("--", 0) != 0) {
                page = arg;
            } else {
                return Usage();
            }
        }
        if (page.empty()) return Usage();
        std::ifstream in(page, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "duvuhost: cannot read %s\n", page.c_str());
            return false;
        }
        std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> complaints;
        host::Page parsed = host::ParsePage(html, complaints);
        for (const std::string& line : complaints) std::fprintf(stderr, "%s\n", line.c_str());
        auto* frame = new HostFrame(page, std::move(parsed), std::move(steps));
        frame_ = frame;
        frame->Show();
        frame->CallAfter([frame] { frame->OpenControls(); });
        // A session's end, Ctrl+C or a closed terminal closes the page as its quit step does,
        // the controls first. GLib catches the signals (its handler only wakes the loop) and
        // calls back on the main loop; the controls, guests in this process, install none.
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            endSignalSources_.push_back(g_unix_signal_add(signal, OnEndSignal, this));
        return true;
    }

    int OnExit() override {
        for (unsigned source : endSignalSources_) g_source_remove(source);
        endSignalSources_.clear();
        return wxApp::OnExit();
    }

  private:
    static gboolean OnEndSignal(gpointer self) {
        HostApp* app = static_cast<HostApp*>(self);
        if (app->frame_ && !app->frame_->IsBeingDeleted())
            app->frame_->Close(true);
        else
            app->ExitMainLoop();
        return G_SOURCE_CONTINUE;
    }

    // Returns false so that OnInit can end with it directly.
    bool Usage() {
        std::fprintf(stderr, "usage: duvuhost PAGE [--do STEP]...\n");
        return false;
    }

    wxWeakRef<HostFrame> frame_;
    std::vector<unsigned> endSignalSources_;
};

}  // namespace

wxIMPLEMENT_APP(HostApp);
