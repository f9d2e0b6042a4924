// A host page as duvuhost reads it: running text and the object elements that become
// controls, each with its params as the control's property bag. A forgiving reader: what it
// cannot use it reports and leaves out, and the rest of the page still works.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct PageParam {
    std::string name, value;
};

struct PageObject {
    std::string id;
    std::string classId;  // "clsid:{...}" or "progid:..."
    int width = 0, height = 0;
    std::vector<PageParam> params;
};

struct PageItem {
    bool isObject = false;
    std::string text;  // running text, whitespace collapsed
    PageObject object;
};

struct Page {
    std::string title;
    std::vector<PageItem> items;
};

// Limits a sane page stays far below.
inline constexpr std::size_t kMaxPageBytes = 16u << 20;
inline constexpr std::size_t kMaxObjects = 64;
inline constexpr std::size_t kMaxParams = 256;
inline constexpr int kMaxObjectSide = 4096;
inline constexpr int kDefaultWidth = 640, kDefaultHeight = 480;

// Each complaint is one line for standard error.
Page ParsePage(std::string_view html, std::vector<std::string>& complaints);
std::string WritePage(const Page& page);
// Replaces the file with the written page whole, so that a save that fails or is killed leaves
// the old page as it was and never a part of either.
bool SavePage(const std::string& path, const Page& page);

}  // namespace host
