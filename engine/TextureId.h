// A GL texture name that the engine holds alone: made, handed over and given back through
// here, never copied. A name belongs to the rendering context it was made in, so it is given
// back (Delete) while that context is current, in ReleaseGL; the destructor leaves it alone,
// because the engine is destroyed after its context may be gone, or while another is current.
#pragma once

#include <utility>

class TextureId {
  public:
    TextureId() = default;
    TextureId(TextureId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    // Gives back the name held before taking the other's.
    TextureId& operator=(TextureId&& other) noexcept {
        if (this != &other) {
            Delete();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    TextureId(const TextureId&) = delete;
    TextureId& operator=(const TextureId&) = delete;

    unsigned get() const { return id_; }
    // A name is held and the current context knows it as a texture.
    bool Exists() const;
    // Gives back the name held, then makes a new one.
    void Generate();
    // Gives back the name if the current context knows it; holds none afterwards either way.
    void Delete();

  private:
    unsigned id_ = 0;
};
