// The control's own logic, as a plain class: it owns its engine and slide list, converts
// values at the automation interface, runs the property and method table, and stores and
// loads its properties. The object runtime binds it to hosts (ControlObject); the window and
// its GL context come from the window half, through the context seam.
#pragma once

#include <memory>
#include <string>

#include "control/runtime/Duvu.h"
#include "control/runtime/Font.h"
#include "engine/StereoEngine.h"
#include "files/SlideList.h"

// What the control tells the object that binds it to a host.
class ControlEvents {
  public:
    virtual void NeedsResize() = 0;
    // The control's picture should be drawn again at once.
    virtual void Redraw() {}
    virtual void ShowAboutBox() {}

  protected:
    ~ControlEvents() = default;
};

// The control's GL rendering context, made current only around each piece of GL work so that
// several controls can share a host's thread. Without a window there is no context: MakeCurrent
// fails and the engine only records what it is given.
class ControlContext {
  public:
    virtual bool MakeCurrent() = 0;
    virtual void Release() = 0;

  protected:
    ~ControlContext() = default;
};

struct MemberRow;

class CDuovueCtrl {
  public:
    static constexpr std::uint32_t kDataVersion = 0x00010000;
    static constexpr int kInitialWidth = 640, kInitialHeight = 480;

    explicit CDuovueCtrl(ControlEvents* events = nullptr);
    ~CDuovueCtrl();
    CDuovueCtrl(const CDuovueCtrl&) = delete;
    CDuovueCtrl& operator=(const CDuovueCtrl&) = delete;

    StereoEngine& Engine() { return *engine_; }
    SlideList& Slides() { return *slides_; }
    void SetContext(ControlContext* context) { context_ = context; }
    ControlContext* Context() const { return context_; }

    // Automation: the interface's description and its calls. Arguments as automation passes
    // them; the checks of the runtime's dispatch come first.
    static const DuvuTypeDesc& DispatchType();
    static const DuvuTypeDesc& EventType();
    HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   unsigned* argError);

    // The methods, as the table calls them.
    bool OpenLeftFile(const char* fileName) { return OpenFile(0, fileName); }
    bool OpenRightFile(const char* fileName) { return OpenFile(1, fileName); }
    bool OpenSetting(const char* fileName);
    bool SaveSetting(const char* fileName);
    void ShowAboutBox() {
        if (events_) events_->ShowAboutBox();
    }

    // Stored properties: a property bag (named values) or a stream (values in order).
    HRESULT LoadFromBag(IPropertyBag* bag);
    HRESULT SaveToBag(IPropertyBag* bag, bool clearDirty);
    HRESULT LoadFromStream(IStream* stream);
    HRESULT SaveToStream(IStream* stream, bool clearDirty);
    // A new control: the current state applied as a load applies it, the default font.
    HRESULT ResetState();

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    int ExtentWidth() const { return extentWidth_; }
    int ExtentHeight() const { return extentHeight_; }

    duvu::FontObject& StatisticsFont() { return *font_; }
    // Takes the font's description and hands it to the engine.
    void SetStatisticsFont(const duvu::FontDescription& font);
    duvu::FontDescription DefaultFont() const;

    // Packed colours as hosts see them: red in bits 0-7, green 8-15, blue 16-23.
    static std::uint32_t PackColor(const Color& c);
    static Color UnpackColor(std::uint32_t rgb);
    // The interface's floats from the engine's doubles: a value beyond float's range (a
    // setting file may hold one) becomes the largest float of its sign.
    static float NarrowToFloat(double value);

    // Bracket GL work with the control's context (nothing happens without a window).
    class ContextScope {
      public:
        explicit ContextScope(const CDuovueCtrl& control);
        ~ContextScope();
        ContextScope(const ContextScope&) = delete;
        ContextScope& operator=(const ContextScope&) = delete;

      private:
        ControlContext* context_;
    };

    void FireNeedsResize();

    // The engine's events, taken on every draw and before LastError is read: the control
    // keeps the reason of the last error, in words, for its host ("" until there is one).
    void TakeEngineEvents();
    const std::string& LastError() const { return lastError_; }

  private:
    friend struct ControlMembers;
    friend struct StoredProperties;

    bool OpenFile(unsigned slot, const char* fileName);
    void FontChanged();
    // Invoke once its arguments are those the interface declares.
    HRESULT InvokeAsDeclared(DISPID id, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                             unsigned* argError);

    std::unique_ptr<StereoEngine> engine_;
    std::unique_ptr<SlideList> slides_;
    duvu::FontObject* font_ = nullptr;
    ControlEvents* events_;
    ControlContext* context_ = nullptr;
    bool modified_ = false;
    bool fontApplied_ = false;
    int extentWidth_ = kInitialWidth, extentHeight_ = kInitialHeight;
    std::string lastError_;
};
