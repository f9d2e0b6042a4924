// Memory-backed property bag and stream, and a stream on a file, for hosts that keep a
// control's properties in their own documents and for the control's tests.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "control/runtime/Object.h"

namespace duvu {

namespace {

// Named values kept in the order they were first written. The bag holds its own copies and
// releases them when it is destroyed or when a value is replaced.
class MemoryPropertyBag final : public RefCounted, public IPropertyBag {
  public:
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
        // The type the caller wants comes in through value->vt, so it must be saved before the
        // value is initialised. VT_EMPTY asks for the stored type as it is; any other type asks
        // for a conversion.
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
        // Copied before the bag is touched, so a failed copy leaves the old value in place.
        HRESULT hr = DuvuVariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        if (Entry* entry = Find(name)) {
            DuvuVariantClear(&entry->value);
            // The plain assignment hands the copy's contents over to the entry, as push_back does
            // below; that is why the local copy is not cleared afterwards.
            entry->value = copy;
        } else {
            entries_.push_back({name, copy});
        }
        return S_OK;
    }

  private:
    // Entry clears nothing itself, so code that drops or replaces one must call DuvuVariantClear
    // on its value.
    struct Entry {
        std::string name;
        VARIANT value;
    };
    // The pointer is good only until the next push_back, which may move the entries.
    Entry* Find(const char* name) {
        for (auto& entry : entries_)
            if (strcasecmp(entry.name.c_str(), name) == 0) return &entry;
        return nullptr;
    }
    std::vector<Entry> entries_;
};

// What every stream of the runtime answers alike: its one interface and its count.
class StreamObject : public RefCounted, public IStream {
  public:
    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        return QuerySingle(static_cast<IStream*>(this), iid, out, {&IID_IStream});
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }
};

// Reads advance through the buffer while writes always append at its end, whatever the read
// position. With 4 initial bytes, a read of 3 and a write of 2 leave 3 bytes, so a read of 5 then
// gives 3 and S_FALSE.
class MemoryStream final : public StreamObject {
  public:
    // The bytes are copied, so the caller may free its buffer. A null pointer gives an empty
    // stream whatever the size says.
    MemoryStream(const void* bytes, std::uint32_t size)
        : bytes_(static_cast<const std::uint8_t*>(bytes),
                 static_cast<const std::uint8_t*>(bytes) + (bytes ? size : 0)) {}

    HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* done) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!buffer && size > 0) return E_POINTER;
        // The position never passes the end, as it grows only by n and the buffer never shrinks,
        // so this subtraction cannot wrap.
        std::size_t n = std::min<std::size_t>(size, bytes_.size() - position_);
        if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (done) *done = static_cast<std::uint32_t>(n);
        // A short read is a success code, so callers must compare with S_OK or look at the count;
        // a read of 0 bytes gives S_OK even at the end.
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

// Reads or writes a file from its start; the descriptor is the stream's and closes with it.
class FileStream final : public StreamObject {
  public:
    // Takes over the descriptor, which must be open; nobody else may close it afterwards.
    explicit FileStream(int fd) : fd_(fd) {}
    ~FileStream() override { ::close(fd_); }

    HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* done) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!buffer && size > 0) return E_POINTER;
        std::uint32_t total = 0;
        // One call may return less than asked before the end of the file, so reading goes on until
        // the buffer is full or a read gives 0. With 6 bytes left, a request for 10 sets done to 6
        // and returns S_FALSE.
        while (total < size) {
            ssize_t n = ::read(fd_, static_cast<std::uint8_t*>(buffer) + total, size - total);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // The bytes read before the error are still reported, since they are in the buffer
                // and the file position has moved past them.
                if (done) *done = total;
                return STG_E_READFAULT;
            }
            if (n == 0) break;
            total += static_cast<std::uint32_t>(n);
        }
        if (done) *done = total;
        return total == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* done) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!buffer && size > 0) return E_POINTER;
        std::uint32_t total = 0;
        while (total < size) {
            ssize_t n =
                ::write(fd_, static_cast<const std::uint8_t*>(buffer) + total, size - total);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += static_cast<std::uint32_t>(n);
        }
        // Set on failure too, so the caller can see how much of the data reached the file before
        // the fault.
        if (done) *done = total;
        return total == size ? S_OK : STG_E_WRITEFAULT;
    }

  private:
    const int fd_;
};

}  // namespace

}  // namespace duvu

extern "C" HRESULT DuvuCreatePropertyBag(IPropertyBag** bag) {
    if (!bag) return E_POINTER;
    *bag = new (std::nothrow) duvu::MemoryPropertyBag();
    return *bag ? S_OK : E_OUTOFMEMORY;
}

extern "C" HRESULT DuvuCreateStream(const void* bytes, std::uint32_t size, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = new (std::nothrow) duvu::MemoryStream(bytes, size);
    return *stream ? S_OK : E_OUTOFMEMORY;
}

// The stream works in one direction: opened for writing, its Read gives STG_E_READFAULT, and
// opened for reading, its Write gives STG_E_WRITEFAULT. Opening for writing creates the file or
// empties an existing one.
extern "C" HRESULT DuvuCreateFileStream(const char* path, int forWriting, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    if (!path) return E_POINTER;
    // Opened without waiting: a pipe nobody writes to would hold the host for ever.
    const int flags = forWriting ? O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK
                                 : O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::open(path, flags, 0644);
    // When writing, ENOENT means that a folder of the path is missing, as the file itself would be
    // created.
    if (fd < 0) return errno == ENOENT ? E_FILE_NOT_FOUND : E_FAIL;
    // Only a regular file: a device would read without end.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return E_INVALIDARG;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *stream = new (std::nothrow) duvu::FileStream(fd);
    // With no FileStream made, no destructor will close the descriptor, so it is closed here.
    if (!*stream) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
