// Small helpers for driving objects through their interfaces as a host does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "control/runtime/Duvu.h"
#include "testkit/TestSupport.h"

// An HRESULT is a failure when its top bit is set, which makes it negative. S_FALSE is 1 and so
// counts as success.
#define EXPECT_FAILED(expr) EXPECT_LT((expr), 0)

namespace controltest {

// A variant that frees what it holds.
struct Var : VARIANT {
    Var() { DuvuVariantInit(this); }
    // Copies the bytes and so takes over any string or object inside. The source must not be
    // cleared afterwards.
    explicit Var(const VARIANT& v) : VARIANT(v) {}
    // Empties the source, so that only one of the two frees the contents.
    Var(Var&& other) noexcept : VARIANT(other) { DuvuVariantInit(&other); }
    // Two copies would hold the same pointer and both would free it.
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    ~Var() { DuvuVariantClear(this); }
};

inline VARIANT Int(std::int32_t v) {
    VARIANT r{};
    r.vt = VT_I4;
    r.u.lVal = v;
    return r;
}
inline VARIANT UInt(std::uint32_t v) {
    VARIANT r{};
    r.vt = VT_UI4;
    r.u.ulVal = v;
    return r;
}
inline VARIANT Float(float v) {
    VARIANT r{};
    r.vt = VT_R4;
    r.u.fltVal = v;
    return r;
}
inline VARIANT Double(double v) {
    VARIANT r{};
    r.vt = VT_R8;
    r.u.dblVal = v;
    return r;
}
inline VARIANT Bool(bool v) {
    VARIANT r{};
    r.vt = VT_BOOL;
    // VARIANT_TRUE is -1, all bits set, and not 1.
    r.u.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}
// Owns a malloc'd copy: clear it (or wrap it in Var) when done.
inline VARIANT Text(const char* v) {
    VARIANT r{};
    r.vt = VT_BSTR;
    r.u.strVal = DuvuStrDup(v);
    return r;
}

// The arguments stay the caller's. A put gets the named argument DISPID_PROPERTYPUT, as Automation
// requires; other calls get none.
inline HRESULT InvokeRaw(IDispatch* object, DISPID id, std::uint16_t flags, VARIANT* args,
                         unsigned count, VARIANT* result, unsigned* argError = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params = {args, put ? &named : nullptr, count, put ? 1u : 0u};
    return object->Invoke(id, nullptr, 0x409, flags, &params, result, nullptr, argError);
}

inline Var Get(IDispatch* object, DISPID id, HRESULT* hr = nullptr) {
    Var result;
    // A failed call that writes no result leaves the variant empty, so pass `hr` where that
    // matters.
    HRESULT got = InvokeRaw(object, id, DISPATCH_PROPERTYGET, nullptr, 0, &result);
    if (hr) *hr = got;
    return result;
}

inline DISPID IdOf(IDispatch* object, const char* name) {
    DISPID id = DISPID_UNKNOWN;
    // The result is ignored: a name not found yields DISPID_UNKNOWN, and the call made with it is
    // what fails.
    object->GetIDsOfNames(nullptr, &name, 1, 0x409, &id);
    return id;
}

inline Var GetByName(IDispatch* object, const char* name) {
    return Get(object, IdOf(object, name));
}

// Takes ownership of `value`.
inline HRESULT Put(IDispatch* object, DISPID id, VARIANT value) {
    Var owned(value);
    // Objects are set by reference, other values by plain put.
    std::uint16_t flags = value.vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    return InvokeRaw(object, id, flags, &owned, 1, nullptr);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened gives an empty string and no error.
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// Points XDG_DATA_HOME and HOME at a fresh folder for the life of the object, so that the
// registry file of a test never touches the user's own.
class ScopedDataHome {
  public:
    ScopedDataHome() {
        // Both values are saved before either is changed.
        Save("XDG_DATA_HOME", savedData_, hadData_);
        Save("HOME", savedHome_, hadHome_);
        ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
        ::setenv("HOME", dir_.path().c_str(), 1);
    }
    ~ScopedDataHome() {
        // The variables are restored first; the folder goes afterwards, when the members are
        // destroyed.
        Restore("XDG_DATA_HOME", savedData_, hadData_);
        Restore("HOME", savedHome_, hadHome_);
    }
    std::string path() const { return dir_.path().string(); }

  private:
    static void Save(const char* name, std::string& value, bool& had) {
        const char* v = std::getenv(name);
        had = v != nullptr;
        // Copied at once, since a later setenv may invalidate the pointer from getenv.
        value = v ? v : "";
    }
    // A variable that was not set is removed again, which differs from setting it to empty.
    static void Restore(const char* name, const std::string& value, bool had) {
        if (had)
            ::setenv(name, value.c_str(), 1);
        else
            ::unsetenv(name);
    }
    testsupport::TempDir dir_;
    std::string savedData_, savedHome_;
    bool hadData_ = false, hadHome_ = false;
};

}  // namespace controltest
