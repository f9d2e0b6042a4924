// Memory-backed property bag and stream, for hosts that keep a control's properties in their
// own documents and for the control's tests.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "control/runtime/Object.h"

namespace duvu {

namespace {

// Entries sit in a flat list searched from the front, and each owns the string or object reference
// inside its variant.
class MemoryPropertyBag final : public RefCounted, public IPropertyBag {
  public:
    // VARIANT has no destructor of its own, so strings and object references still held by the
    // entries are released here.
    ~MemoryPropertyBag() override {
        for (auto& entry : entries_) DuvuVariantClear(&entry.value);
    }
    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        return QuerySingle(static_cast<IPropertyBag*>(this), iid, out, {&IID_IPropertyBag});
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    // Page parameters are matched without regard to case.
    HRESULT Read(const char* name, VARIANT* value, void*) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!name || !value) return E_POINTER;
        Entry* entry = Find(name);
        if (!entry) return E_INVALIDARG;
        // The caller's vt says which type is wanted and has to be read before DuvuVariantInit
        // zeroes it. With "12" stored, VT_I4 gives the number 12, while VT_EMPTY gives a copy in
        // the stored type. Anything else the caller's variant holds is overwritten without being
        // released.
        std::uint16_t wanted = value->vt;
        DuvuVariantInit(value);
        if (wanted == VT_EMPTY) return DuvuVariantCopy(value, &entry->value);
        return DuvuVariantChangeType(value, &entry->value, wanted);
    }
    HRESULT Write(const char* name, const VARIANT* value) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!name || !value) return E_POINTER;
        VARIANT copy;
        DuvuVariantInit(&copy);
        // The copy is made before the list is touched, so a failed copy leaves the old entry as it
        // was.
        HRESULT hr = DuvuVariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        if (Entry* entry = Find(name)) {
            DuvuVariantClear(&entry->value);
            // A plain assignment hands the copy's string or reference to the entry, which is why
            // copy is not cleared afterwards.
            entry->value = copy;
        } else {
            // Reached only when no name matches, so names stay unique without regard to case, and
            // an entry keeps its first spelling.
            entries_.push_back({name, copy});
        }
        return S_OK;
    }

  private:
    struct Entry {
        std::string name;
        VARIANT value;
    };
    Entry* Find(const char* name) {
        for (auto& entry : entries_)
            if (strcasecmp(entry.name.c_str(), name) == 0) return &entry;
        return nullptr;
    }
    std::vector<Entry> entries_;
};

// Reads advance position_, while writes append at the end and leave it alone. After a stream made
// from 4 bytes has been read through, 2 bytes written are what the next read returns.
class MemoryStream final : public RefCounted, public IStream {
  public:
    // A null pointer gives an empty stream whatever the size says.
    MemoryStream(const void* bytes, std::uint32_t size)
        : bytes_(static_cast<const std::uint8_t*>(bytes),
                 static_cast<const std::uint8_t*>(bytes) + (bytes ? size : 0)) {}
    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        return QuerySingle(static_cast<IStream*>(this), iid, out, {&IID_IStream});
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* done) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!buffer && size > 0) return E_POINTER;
        // position_ moves only by what was read and bytes_ only grows, so the subtraction cannot
        // wrap. With 3 bytes left and 8 asked for, 3 are copied, done becomes 3 and the result is
        // S_FALSE.
        std::size_t n = std::min<std::size_t>(size, bytes_.size() - position_);
        if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (done) *done = static_cast<std::uint32_t>(n);
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* done) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!buffer && size > 0) return E_POINTER;
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), p, p + size);
        if (done) *done = size;
        return S_OK;
    }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace

}  // namespace duvu

extern "C" HRESULT DuvuCreatePropertyBag(IPropertyBag** bag) {
    if (!bag) return E_POINTER;
    *bag = new (std::nothrow) duvu::MemoryPropertyBag();
    // When the allocation fails the caller's pointer has already been set to null.
    return *bag ? S_OK : E_OUTOFMEMORY;
}

extern "C" HRESULT DuvuCreateStream(const void* bytes, std::uint32_t size, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = new (std::nothrow) duvu::MemoryStream(bytes, size);
    return *stream ? S_OK : E_OUTOFMEMORY;
}
