#include "control/DuovueCtrl.h"

#include <dlfcn.h>

#include <cstring>
#include <limits>
#include <string>

#include "engine/FixedString.h"
#include "files/SettingFile.h"
#include "platform/Trace.h"

namespace {

// The folder of the module this code is linked into (the control's shared library, or a
// program that links the control directly), with its trailing slash, as the engine's base.
std::string ModuleFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

CDuovueCtrl::ContextScope::ContextScope(const CDuovueCtrl& control)
    : context_(control.context_ && control.context_->MakeCurrent() ? control.context_ : nullptr) {}

CDuovueCtrl::ContextScope::~ContextScope() {
    if (context_) context_->Release();
}

CDuovueCtrl::CDuovueCtrl(ControlEvents* events) : events_(events) {
    engine_ = std::make_unique<StereoEngine>();
    slides_ = std::make_unique<SlideList>();
    slides_->SetEngine(engine_.get());
    std::string folder = ModuleFolder();
    // The engine keeps names up to the path limit; a longer folder cannot be its base.
    if (folder.size() < static_cast<std::size_t>(kMaxPath))
        engine_->SetBaseDirectory(folder.c_str());
    font_ = new duvu::FontObject(DefaultFont());
    // A host that changes the font object it read changes the stored property.
    font_->SetChangeListener([this] {
        SetStatisticsFont(font_->Description());
        SetModifiedFlag();
    });
}

CDuovueCtrl::~CDuovueCtrl() {
    // A host may still hold the font object; it must not call back into a control that is gone.
    font_->SetChangeListener(nullptr);
    font_->Release();
    slides_.reset();
    engine_.reset();
}

std::uint32_t CDuovueCtrl::PackColor(const Color& c) {
    auto byte = [](float channel) {
        int v = static_cast<int>(channel * 255.0f);
        return static_cast<std::uint32_t>(v) & 0xFF;
    };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16;
}

float CDuovueCtrl::NarrowToFloat(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest) return std::numeric_limits<float>::max();
    if (value < -kLargest) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

Color CDuovueCtrl::UnpackColor(std::uint32_t rgb) {
    // This factor, not a division, keeps every byte through a round trip with PackColor.
    constexpr float kByteToChannel = 0.003921569f;
    return {static_cast<float>(rgb & 0xFF) * kByteToChannel,
            static_cast<float>(rgb >> 8 & 0xFF) * kByteToChannel,
            static_cast<float>(rgb >> 16 & 0xFF) * kByteToChannel};
}

void CDuovueCtrl::FireNeedsResize() {
    if (events_) events_->NeedsResize();
}

void CDuovueCtrl::TakeEngineEvents() {
    EngineEvent event;
    while (engine_->PollEvent(event)) {
        // A host may not read LastError at all: the trace is where its user can look.
        platform::Trace("%s", DescribeEngineEvent(event).c_str());
        if (IsEngineError(event)) lastError_ = SourceFailureReason(event.failure);
    }
}

bool CDuovueCtrl::OpenFile(unsigned slot, const char* fileName) {
    bool opened;
    {
        ContextScope scope(*this);
        // No name empties the slot, window or not, and reads back and is saved as "none".
        opened = engine_->OpenSource(slot, fileName && *fileName ? fileName : "none", true);
        if (opened) FireNeedsResize();
    }
    SetModifiedFlag();
    return opened;
}

bool CDuovueCtrl::OpenSetting(const char* fileName) {
    if (!fileName) return false;
    ContextScope scope(*this);
    bool read = ReadSettingFile(*engine_, engine_->GetBaseDirectory(), fileName) != 0;
    if (read) FireNeedsResize();
    return read;
}

bool CDuovueCtrl::SaveSetting(const char* fileName) {
    if (!fileName) return false;
    return WriteSettingFile(*engine_, engine_->GetBaseDirectory(), fileName) != 0;
}

duvu::FontDescription CDuovueCtrl::DefaultFont() const {
    // Once a font has been applied the engine holds its pixel height, which read as points
    // would grow the font with every reset; the font object then holds the state.
    if (fontApplied_) return font_->Description();
    duvu::FontDescription font;
    font.name = engine_->GetStatisticsFontName();
    font.points = engine_->GetStatisticsFontHeight();
    if (!(font.points > 0.0)) font.points = 16.0;
    return font;
}

void CDuovueCtrl::SetStatisticsFont(const duvu::FontDescription& font) {
    font_->SetDescription(font);
    {
        ContextScope scope(*this);
        // The engine takes one height for the glyphs and the panel's line spacing, so the
        // font's character height goes to it as a positive pixel height.
        engine_->SetStatisticsFont(font.name.c_str(), duvu::PixelHeightFromPoints(font.points));
    }
    fontApplied_ = true;
    FontChanged();
}

void CDuovueCtrl::FontChanged() {
    if (events_) events_->Redraw();
}
