// Draws the toolbar's bitmap: ten 16 x 15 images side by side, 160 x 15 pixels of 8-bit RGB,
// in the order of the toolbar's image indices:
//
//   0 open left, 1 open right, 2 open setting file, 3 save setting file, 4 format,
//   5 stereo type, 6 swap, 7 statistics, 8 play control, 9 about
//
// Light grey RGB(192, 192, 192) is the mask colour: every pixel left at it is transparent on
// the button, so no drawn colour may be that grey.
//
// Usage: make_toolbar_bitmap output.inc   (comma-separated bytes, row 0 the top row)
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kImage = 16, kHeight = 15, kCount = 10, kWidth = kImage * kCount;

struct Rgb {
    unsigned char r, g, b;
};

constexpr Rgb kMask{192, 192, 192};
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kDarkGrey{96, 96, 96};
constexpr Rgb kFolder{224, 176, 48}, kFolderDark{144, 96, 0};
constexpr Rgb kRed{208, 0, 0}, kBlue{0, 64, 208}, kCyan{0, 176, 208}, kGreen{0, 144, 0};
constexpr Rgb kNavy{0, 0, 128};

class Bitmap {
  public:
    Bitmap() : pixels_(std::size_t(kWidth) * kHeight, kMask) {}

    // Everything below draws into one image at a time, in its own 16 x 15 coordinates.
    void Select(int image) { origin_ = image * kImage; }

    void Pixel(int x, int y, Rgb c) {
        if (x < 0 || x >= kImage || y < 0 || y >= kHeight) return;
        pixels_[std::size_t(y) * kWidth + origin_ + x] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Pixel(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, Rgb c) {
        Fill(x0, y0, x1, y0, c);
        Fill(x0, y1, x1, y1, c);
        Fill(x0, y0, x0, y1, c);
        Fill(x1, y0, x1, y1, c);
    }
    void Box(int x0, int y0, int x1, int y1, Rgb inside, Rgb edge) {
        Fill(x0, y0, x1, y1, inside);
        Frame(x0, y0, x1, y1, edge);
    }
    // Rows of a small glyph, '#' drawn.
    void Glyph(int x, int y, const std::vector<const char*>& rows, Rgb c) {
        for (std::size_t row = 0; row < rows.size(); ++row)
            for (int column = 0; rows[row][column]; ++column)
                if (rows[row][column] == '#') Pixel(x + column, y + int(row), c);
    }

    bool Write(const char* path) const {
        FILE* out = std::fopen(path, "w");
        if (!out) return false;
        std::fprintf(out, "// Drawn by make_toolbar_bitmap: %d x %d RGB, row 0 the top row.\n",
                     kWidth, kHeight);
        int column = 0;
        for (const Rgb& p : pixels_) {
            std::fprintf(out, "%d,%d,%d,", p.r, p.g, p.b);
            if (++column == 8) {
                std::fputc('\n', out);
                column = 0;
            }
        }
        std::fputc('\n', out);
        return std::fclose(out) == 0;
    }

  private:
    std::vector<Rgb> pixels_;
    int origin_ = 0;
};

const std::vector<const char*> kLetterL = {"#   ", "#   ", "#   ", "#   ", "####"};
const std::vector<const char*> kLetterR = {"### ", "#  #", "### ", "# # ", "#  #"};

void OpenFolder(Bitmap& b) {
    b.Box(0, 5, 11, 14, kFolder, kFolderDark);
    b.Fill(1, 3, 5, 4, kFolderDark);
}

void DrawAll(Bitmap& b) {
    // 0, 1: a folder with the eye's letter.
    b.Select(0);
    OpenFolder(b);
    b.Box(9, 0, 15, 7, kWhite, kRed);
    b.Glyph(11, 1, kLetterL, kRed);
    b.Select(1);
    OpenFolder(b);
    b.Box(9, 0, 15, 7, kWhite, kBlue);
    b.Glyph(11, 1, kLetterR, kBlue);

    // 2: a folder with a page of settings.
    b.Select(2);
    OpenFolder(b);
    b.Box(8, 0, 15, 9, kWhite, kBlack);
    for (int y = 2; y <= 7; y += 2) b.Fill(10, y, 13, y, kDarkGrey);

    // 3: a floppy disk.
    b.Select(3);
    b.Box(1, 1, 14, 14, kNavy, kBlack);
    b.Fill(4, 2, 11, 6, kWhite);
    b.Fill(9, 3, 10, 5, kNavy);
    b.Fill(4, 9, 11, 13, kDarkGrey);

    // 4: a source format, two frames side by side.
    b.Select(4);
    b.Box(0, 3, 7, 11, kWhite, kRed);
    b.Box(8, 3, 15, 11, kWhite, kBlue);
    b.Fill(2, 6, 5, 8, kRed);
    b.Fill(10, 6, 13, 8, kBlue);

    // 5: stereo type, red and cyan glasses.
    b.Select(5);
    b.Fill(0, 4, 15, 4, kBlack);
    b.Box(1, 5, 6, 10, kRed, kBlack);
    b.Box(9, 5, 14, 10, kCyan, kBlack);
    b.Fill(7, 6, 8, 6, kBlack);

    // 6: swap, two arrows.
    b.Select(6);
    b.Fill(3, 4, 14, 4, kRed);
    b.Glyph(0, 1, {"   #", "  ##", " ###", "####", " ###", "  ##", "   #"}, kRed);
    b.Fill(1, 10, 12, 10, kBlue);
    b.Glyph(12, 7, {"#   ", "##  ", "### ", "####", "### ", "##  ", "#   "}, kBlue);

    // 7: statistics, lines of text on a dark panel.
    b.Select(7);
    b.Box(0, 1, 15, 13, kBlack, kDarkGrey);
    for (int y = 3; y <= 11; y += 2) b.Fill(2, y, 2 + (y * 5) % 11, y, kWhite);

    // 8: play control, a play triangle over a slider.
    b.Select(8);
    for (int x = 0; x < 7; ++x) b.Fill(4 + x, 1 + x, 4 + x, 11 - x, kGreen);
    b.Fill(0, 13, 15, 13, kDarkGrey);
    b.Fill(5, 12, 6, 14, kBlack);

    // 9: about, a question mark in a circle.
    b.Select(9);
    b.Glyph(2, 0,
            {"    ######  ", "  ##      ## ", " #          #", "#            #", "#            #",
             "#            #", "#            #", "#            #", "#            #",
             "#            #", " #          #", "  ##      ##", "    ######"},
            kNavy);
    b.Glyph(6, 3, {" ### ", "#   #", "    #", "   # ", "  #  ", "  #  ", "     ", "  #  "}, kNavy);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_toolbar_bitmap output.inc\n");
        return 2;
    }
    Bitmap bitmap;
    DrawAll(bitmap);
    if (!bitmap.Write(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
