// The control's stored properties as one list, run in both directions: every value is first
// taken from the control's current state, a load replaces the values it finds, and then every
// value, found or kept, is applied in the list's order. The engine's settings come from its
// settings table in the order of the control's stored keys; the first two keys are the
// control's own.
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "control/DuovueCtrl.h"
#include "control/StoredStream.h"
#include "control/runtime/ColorTranslate.h"
#include "engine/SettingsTable.h"
#include "platform/Trace.h"

namespace {

// Saved under "Version" each time. A load may replace it in the value list, but Apply skips that
// key, so a file with another number there loads just the same.
constexpr float kStoredVersion = 0.6f;

// One entry of the list that every load and save walks. Where `setting` is null the type alone
// tells the control's own two keys apart: Float is the version, Text is the slide list's path. A
// third such key would need another way to be told apart.
struct StoredKey {
    const char* key;
    StoredType type;
    const SettingRow* setting;  // null for the control's own keys
};

// Several setting types share one stored type, so the way back cannot be found from StoredType.
// That is why Current and Apply switch on the row's own SettingType.
StoredType StoredTypeOf(SettingType type) {
    switch (type) {
        case SettingType::FileName:
            return StoredType::Text;
        case SettingType::Flag:
            return StoredType::Boolean;
        case SettingType::Float:
        case SettingType::Double:  // the speed is stored narrowed to float
            return StoredType::Float;
        case SettingType::Font:
            return StoredType::Font;
        case SettingType::Enumeration:
        case SettingType::Integer:
        case SettingType::Colour:  // packed
            return StoredType::Long;
    }
    return StoredType::Long;
}

// Built once, on first use. The position in this list is the only link between a key and its
// value: Current, Apply and the stream code all pair them by index. Streams carry no names, so
// inserting or moving a key changes how streams saved earlier are read.
const std::vector<StoredKey>& StoredKeys() {
    static const std::vector<StoredKey> keys = [] {
        std::vector<StoredKey> all = {{"Version", StoredType::Float, nullptr},
                                      {"SlideShowFileName", StoredType::Text, nullptr}};
        for (const SettingRow* row : SettingsIn(SettingStore::ControlStored))
            all.push_back({row->Key(SettingStore::ControlStored), StoredTypeOf(row->type), row});
        return all;
    }();
    return keys;
}

// The stream reader gets only these types, in key order, to know what to expect at each position.
const std::vector<StoredType>& StoredTypes() {
    static const std::vector<StoredType> types = [] {
        std::vector<StoredType> all;
        for (const StoredKey& k : StoredKeys()) all.push_back(k.type);
        return all;
    }();
    return types;
}

// The keys every stream holds: those before the first setting added later.
std::size_t RequiredStoredValues() {
    const auto& keys = StoredKeys();
    std::size_t required = 0;
    while (required < keys.size() &&
           !(keys[required].setting != nullptr && keys[required].setting->addedLater))
        ++required;
    return required;
}

// The variant type that carries a stored type through a property bag. Reading and writing both use
// it, so a saved value comes back in the type it was written in.
std::uint16_t CarrierOf(StoredType type) {
    switch (type) {
        case StoredType::Float:
            return VT_R4;
        case StoredType::Text:
            return VT_BSTR;
        case StoredType::Long:
            return VT_I4;
        case StoredType::Boolean:
            return VT_BOOL;
        case StoredType::Font:
            return VT_DISPATCH;
    }
    return VT_EMPTY;
}

}  // namespace

struct StoredProperties {
    // Gives exactly one value per key, in key order. LoadFromBag starts from this list, so a key
    // the bag lacks keeps the control's present value.
    static std::vector<StoredValue> Current(CDuovueCtrl& control) {
        std::vector<StoredValue> values;
        for (const StoredKey& k : StoredKeys()) {
            StoredValue v;
            v.type = k.type;
            if (!k.setting) {
                if (k.type == StoredType::Float)
                    v.number = kStoredVersion;
                else
                    v.text = control.Slides().GetListPath();
            } else {
                const SettingValue value = k.setting->get(control.Engine());
                switch (k.setting->type) {
                    case SettingType::FileName:
                        // A file name the engine reports as null is stored as empty text, since a
                        // string cannot be built from a null pointer.
                        v.text = SettingAs<const char*>(value) ? SettingAs<const char*>(value) : "";
                        break;
                    case SettingType::Colour:
                        // PackColor fills only the low 24 bits, so the signed result is never
                        // negative. Red 1.0, green 0.5, blue 0 gives 255 + 127 * 256 = 32767.
                        v.integer = static_cast<std::int32_t>(
                            CDuovueCtrl::PackColor(SettingAs<Color>(value)));
                        break;
                    case SettingType::Font:
                        // The value fetched from the row is not used here: DefaultFont knows
                        // whether the engine or the font object currently holds the size in
                        // points.
                        v.font = control.DefaultFont();
                        break;
                    case SettingType::Float:
                    case SettingType::Double:
                        // Doubles lose precision here, and one beyond float's range is clamped:
                        // 1e40 is stored as about 3.4e38.
                        v.number = CDuovueCtrl::NarrowToFloat(SettingAs<double>(value));
                        break;
                    case SettingType::Flag:
                        v.flag = SettingAs<bool>(value);
                        break;
                    case SettingType::Enumeration:
                    case SettingType::Integer:
                        v.integer = SettingAs<std::int32_t>(value);
                        break;
                }
            }
            values.push_back(std::move(v));
        }
        return values;
    }

    // Every key but the version, in order, then NeedsResize once.
    static void Apply(CDuovueCtrl& control, const std::vector<StoredValue>& values) {
        const auto& keys = StoredKeys();
        {
            CDuovueCtrl::ContextScope scope(control);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const StoredKey& k = keys[i];
                const StoredValue& v = values[i];
                if (!k.setting) {
                    if (k.type == StoredType::Text)
                        control.Slides().LoadList(v.text.c_str(), false);
                    continue;
                }
                StereoEngine& engine = control.Engine();
                switch (k.setting->type) {
                    case SettingType::FileName:
                        // As for a put: no name is no file.
                        k.setting->set(engine, v.text.empty() ? "none" : v.text.c_str());
                        break;
                    case SettingType::Enumeration:
                    case SettingType::Integer:
                        k.setting->set(engine, v.integer);
                        break;
                    case SettingType::Flag:
                        k.setting->set(engine, v.flag);
                        break;
                    case SettingType::Float:
                        k.setting->set(engine, v.number);
                        break;
                    case SettingType::Double:
                        k.setting->set(engine, static_cast<double>(v.number));
                        break;
                    case SettingType::Colour: {
                        std::uint32_t rgb = 0;
                        // A value that names no colour leaves the colour as it is.
                        if (SUCCEEDED(
                                duvu::TranslateColor(static_cast<std::uint32_t>(v.integer), rgb)))
                            k.setting->set(engine, CDuovueCtrl::UnpackColor(rgb));
                        break;
                    }
                    case SettingType::Font: {
                        duvu::FontDescription font = v.font;
                        const duvu::FontDescription current = control.DefaultFont();
                        if (!(font.points > 0.0 && font.points <= 10000.0))
                            font.points = current.points;
                        if (font.weight < 0 || font.weight > 1000) font.weight = current.weight;
                        if (font.charset < 0 || font.charset > 255) font.charset = current.charset;
                        control.SetStatisticsFont(font);
                        break;
                    }
                }
            }
        }
        control.FireNeedsResize();
    }

    // What the bag said of a value it holds but could not give as the type asked for.
    static bool Unusable(HRESULT hr) { return hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW; }

    // A font comes as a font object or as the text a page writes, "Face,points".
    static bool TakeFont(const VARIANT& read, StoredValue& v, std::string& unusable) {
        if (read.vt == VT_DISPATCH && read.u.pdispVal)
            return SUCCEEDED(duvu::ReadFontDescription(read.u.pdispVal, v.font, v.font));
        if (read.vt == VT_BSTR && read.u.strVal &&
            duvu::ParseFontText(read.u.strVal, v.font, v.font))
            return true;
        unusable = read.vt == VT_BSTR && read.u.strVal
                       ? "\"" + std::string(read.u.strVal) + "\" is no font"
                       : "the value is no font";
        unusable += " (a font object or \"face,points\", such as \"Arial,20\")";
        return false;
    }

    // The value a bag holds for a key, coerced to the key's type; false keeps the current one.
    // A value the bag holds that cannot be taken leaves the reason in `unusable`.
    static bool ReadFromBag(IPropertyBag* bag, const StoredKey& k, StoredValue& v,
                            std::string& unusable) {
        VARIANT read, coerced;
        DuvuVariantInit(&read);
        DuvuVariantInit(&coerced);
        // A font is asked for as whatever the bag holds, so that its text form reaches the
        // control rather than being refused by the bag.
        read.vt = k.type == StoredType::Font ? std::uint16_t{VT_EMPTY} : CarrierOf(k.type);
        HRESULT hr = bag->Read(k.key, &read, nullptr);
        if (Unusable(hr)) unusable = "the value cannot be read as the property's type";
        bool found = SUCCEEDED(hr);
        if (found && k.type == StoredType::Font) {
            found = TakeFont(read, v, unusable);
        } else if (found) {
            hr = DuvuVariantChangeType(&coerced, &read, CarrierOf(k.type));
            found = SUCCEEDED(hr);
            if (!found) unusable = "the value cannot be read as the property's type";
        }
        if (found) {
            switch (k.type) {
                case StoredType::Float:
                    v.number = coerced.u.fltVal;
                    break;
                case StoredType::Text:
                    v.text = coerced.u.strVal ? coerced.u.strVal : "";
                    break;
                case StoredType::Long:
                    v.integer = coerced.u.lVal;
                    break;
                case StoredType::Boolean:
                    v.flag = coerced.u.boolVal != 0;
                    break;
                case StoredType::Font:
                    break;
            }
        }
        DuvuVariantClear(&read);
        DuvuVariantClear(&coerced);
        return found;
    }

    // The carrier is chosen by the value's own type, so callers must set `v.type` first. The
    // variant stays owned here and is cleared after the write, whether or not the bag accepted it.
    static HRESULT WriteToBag(IPropertyBag* bag, const char* key, const StoredValue& v) {
        VARIANT value;
        DuvuVariantInit(&value);
        value.vt = CarrierOf(v.type);
        switch (v.type) {
            case StoredType::Float:
                value.u.fltVal = v.number;
                break;
            case StoredType::Text:
                value.u.strVal = DuvuStrDup(v.text.c_str());
                if (!value.u.strVal) return E_OUTOFMEMORY;
                break;
            case StoredType::Long:
                value.u.lVal = v.integer;
                break;
            case StoredType::Boolean:
                value.u.boolVal = v.flag ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case StoredType::Font:
                // A copy: the bag must not see later changes of the control's font.
                value.u.pdispVal = new (std::nothrow) duvu::FontObject(v.font);
                if (!value.u.pdispVal) return E_OUTOFMEMORY;
                break;
        }
        HRESULT hr = bag->Write(key, &value);
        DuvuVariantClear(&value);
        return hr;
    }
};

// Sends the present state through the same path as a load, so the slide list is loaded again and
// the host gets its NeedsResize.
HRESULT CDuovueCtrl::ResetState() {
    StoredProperties::Apply(*this, StoredProperties::Current(*this));
    modified_ = false;
    return S_OK;
}

HRESULT CDuovueCtrl::LoadFromBag(IPropertyBag* bag) {
    if (!bag) return E_POINTER;
    std::vector<StoredValue> values = StoredProperties::Current(*this);
    const auto& keys = StoredKeys();
    // A value that cannot be taken keeps the current one and is told: in LastError for the
    // host and in the trace for its user.
    std::string refused;
    auto read = [&](const StoredKey& key, StoredValue& value) {
        std::string unusable;
        const bool found = StoredProperties::ReadFromBag(bag, key, value, unusable);
        if (!unusable.empty()) {
            const std::string line =
                std::string("The property bag's ") + key.key + " is not used: " + unusable;
            platform::Trace("%s", line.c_str());
            refused += (refused.empty() ? "" : "; ") + line;
        }
        return found;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) read(keys[i], values[i]);
    StoredValue extent;
    extent.type = StoredType::Long;
    if (read({"_ExtentX", StoredType::Long, nullptr}, extent) && extent.integer > 0)
        extentWidth_ = extent.integer;
    if (read({"_ExtentY", StoredType::Long, nullptr}, extent) && extent.integer > 0)
        extentHeight_ = extent.integer;
    if (!refused.empty()) lastError_ = refused;
    StoredProperties::Apply(*this, values);
    modified_ = false;
    return S_OK;
}

HRESULT CDuovueCtrl::SaveToBag(IPropertyBag* bag, bool clearDirty) {
    if (!bag) return E_POINTER;
    StoredValue number;
    number.type = StoredType::Long;
    // "_Version" is the data version as an integer, 65536, and is separate from the "Version" key
    // with its 0.6. LoadFromBag does not read it back.
    const std::pair<const char*, std::int32_t> runtime[] = {
        {"_Version", static_cast<std::int32_t>(kDataVersion)},
        {"_ExtentX", extentWidth_},
        {"_ExtentY", extentHeight_}};
    for (const auto& [key, value] : runtime) {
        number.integer = value;
        HRESULT hr = StoredProperties::WriteToBag(bag, key, number);
        if (FAILED(hr)) return hr;
    }
    const auto values = StoredProperties::Current(*this);
    const auto& keys = StoredKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        HRESULT hr = StoredProperties::WriteToBag(bag, keys[i].key, values[i]);
        // Stops at the first failure: the bag may then be partly written, and the modified flag
        // keeps its state.
        if (FAILED(hr)) return hr;
    }
    // A caller that passes false, as for saving a copy, leaves the control as modified as it was.
    if (clearDirty) modified_ = false;
    return S_OK;
}

HRESULT CDuovueCtrl::LoadFromStream(IStream* stream) {
    if (!stream) return E_POINTER;
    // An older control's stream ends where its values do, not in the middle of one.
    bool endedCleanly = true;
    ByteSource source = [stream, &endedCleanly](void* buffer, std::size_t size) {
        std::uint32_t done = 0;
        HRESULT hr = stream->Read(buffer, static_cast<std::uint32_t>(size), &done);
        endedCleanly = SUCCEEDED(hr) && done == 0;
        return SUCCEEDED(hr) && done == size;
    };
    StoredStream read;
    if (!ReadStoredStream(source, StoredTypes(), read, RequiredStoredValues()) ||
        (read.values.size() < StoredTypes().size() && !endedCleanly))
        return STG_E_READFAULT;
    // The keys an older control did not write keep their values.
    const std::vector<StoredValue> current = StoredProperties::Current(*this);
    for (std::size_t i = read.values.size(); i < current.size(); ++i)
        read.values.push_back(current[i]);
    // Another data version holds the same values: it is read as this one.
    if (read.extentWidth > 0) extentWidth_ = read.extentWidth;
    if (read.extentHeight > 0) extentHeight_ = read.extentHeight;
    StoredProperties::Apply(*this, read.values);
    modified_ = false;
    return S_OK;
}

HRESULT CDuovueCtrl::SaveToStream(IStream* stream, bool clearDirty) {
    if (!stream) return E_POINTER;
    StoredStream out;
    out.version = kDataVersion;
    out.extentWidth = extentWidth_;
    out.extentHeight = extentHeight_;
    out.values = StoredProperties::Current(*this);
    // The bytes are built in memory first and go out in a single write.
    const std::string bytes = WriteStoredStream(out);
    std::uint32_t done = 0;
    HRESULT hr = stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done);
    if (FAILED(hr)) return hr;
    // A stream may report success and still take fewer bytes, so the count is checked before the
    // modified flag may be cleared.
    if (done != bytes.size()) return STG_E_WRITEFAULT;
    if (clearDirty) modified_ = false;
    return S_OK;
}
