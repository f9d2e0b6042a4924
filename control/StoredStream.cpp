/*
 * Converts the control's stored properties between a byte stream and a StoredStream. Reading pulls
 * bytes through the caller's source callback into a Reader, writing appends them to a Writer's
 * string, and both handle the three header fields first and then one value at a time in a switch
 * on its type. Nothing in the stream names a type, so the two switches must keep the same field
 * order and widths, and the reader must be given the types in the order the values were written.
 */
#include "control/StoredStream.h"

#include <cstring>

namespace {

class Reader {
  public:
    explicit Reader(const ByteSource& source) : source_(source) {}
    // A size of zero succeeds without calling the source, so an empty text can be the last thing
    // in a stream.
    bool Bytes(void* buffer, std::size_t size) { return size == 0 || source_(buffer, size); }
    template <class T>
    bool Value(T& value) {
        unsigned char bytes[sizeof(T)];
        if (!Bytes(bytes, sizeof bytes)) return false;
        // Little-endian on the wire whatever the host.
        std::uint64_t bits = 0;
        // Runs from the last byte to the first, so the first byte ends up lowest: 01 02 00 00
        // gives 0x0201, which is 513.
        for (std::size_t i = sizeof(T); i-- > 0;) bits = bits << 8 | bytes[i];
        if constexpr (sizeof(T) == 8) {
            std::uint64_t b = bits;
            std::memcpy(&value, &b, sizeof value);
        } else if constexpr (sizeof(T) == 4) {
            std::uint32_t b = static_cast<std::uint32_t>(bits);
            std::memcpy(&value, &b, sizeof value);
        } else {
            std::uint16_t b = static_cast<std::uint16_t>(bits);
            std::memcpy(&value, &b, sizeof value);
        }
        return true;
    }
    bool Text(std::string& text) {
        std::uint32_t length = 0;
        // The count is checked before the string is sized, so a bad one cannot cause a huge
        // allocation: 65536 passes, 65537 fails.
        if (!Value(length) || length > kMaxStoredText) return false;
        text.assign(length, '\0');
        if (!Bytes(text.data(), length)) return false;
        // A NUL inside ends the text, as it would for the engine.
        text.resize(std::strlen(text.c_str()));
        return true;
    }

  private:
    const ByteSource& source_;
};

class Writer {
  public:
    template <class T>
    void Value(T value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes_.push_back(static_cast<char>(bits >> (8 * i)));
    }
    void Text(const std::string& text) {
        // Cut to the same limit that Reader::Text enforces, since one over-long text would make
        // the whole stream unreadable.
        std::string cut = text.substr(0, kMaxStoredText);
        Value(static_cast<std::uint32_t>(cut.size()));
        bytes_ += cut;
    }
    // Moves the buffer out, so call it last.
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

}  // namespace

bool ReadStoredStream(const ByteSource& source, std::span<const StoredType> types,
                      StoredStream& out, std::size_t required) {
    Reader in(source);
    StoredStream read;
    if (!in.Value(read.version) || !in.Value(read.extentWidth) || !in.Value(read.extentHeight))
        return false;
    for (StoredType type : types) {
        StoredValue v;
        v.type = type;
        bool ok = false;
        switch (type) {
            case StoredType::Float:
                ok = in.Value(v.number);
                break;
            case StoredType::Long:
                ok = in.Value(v.integer);
                break;
            case StoredType::Boolean: {
                std::int16_t b = 0;
                ok = in.Value(b);
                v.flag = b != 0;
                break;
            }
            case StoredType::Text:
                ok = in.Text(v.text);
                break;
            case StoredType::Font: {
                std::int16_t weight = 0, charset = 0;
                std::uint8_t flags = 0;
                // The && chain reads the fields in stream order and stops at the first failure.
                ok = in.Text(v.font.name) && in.Value(v.font.points) && in.Value(weight) &&
                     in.Value(charset) && in.Value(flags);
                v.font.weight = weight;
                v.font.charset = charset;
                // Flags of 5 give italic and strike-through; higher bits are ignored.
                v.font.italic = flags & 1;
                v.font.underline = flags & 2;
                v.font.strikethrough = flags & 4;
                break;
            }
        }
        // Only a failure exactly at the boundary is forgiven. With required 3 and five types,
        // failing on the fourth value keeps three, while failing on the third or fifth refuses the
        // stream.
        if (!ok && read.values.size() == required) break;
        if (!ok) return false;
        read.values.push_back(std::move(v));
    }
    out = std::move(read);
    return true;
}

std::string WriteStoredStream(const StoredStream& stream) {
    Writer out;
    out.Value(stream.version);
    out.Value(stream.extentWidth);
    out.Value(stream.extentHeight);
    for (const StoredValue& v : stream.values) {
        switch (v.type) {
            case StoredType::Float:
                out.Value(v.number);
                break;
            case StoredType::Long:
                out.Value(v.integer);
                break;
            case StoredType::Boolean:
                // The argument's type sets how many bytes Value writes, so the casts here and in
                // the font case are part of the format.
                out.Value(static_cast<std::int16_t>(v.flag ? -1 : 0));
                break;
            case StoredType::Text:
                out.Text(v.text);
                break;
            case StoredType::Font:
                out.Text(v.font.name);
                out.Value(v.font.points);
                out.Value(static_cast<std::int16_t>(v.font.weight));
                out.Value(static_cast<std::int16_t>(v.font.charset));
                out.Value(static_cast<std::uint8_t>((v.font.italic ? 1 : 0) |
                                                    (v.font.underline ? 2 : 0) |
                                                    (v.font.strikethrough ? 4 : 0)));
                break;
        }
    }
    return out.Take();
}
