#include "files/XmlFiles.h"

#include <cstring>
#include <new>
#include <string_view>

#include "files/FileIo.h"
#include "files/NumberText.h"

namespace files {
namespace {

// pugixml escapes the markup in text but leaves two things that a reader would change: a
// carriage return, which a reader turns into a line feed with every line end, and text that is
// only white space, which a reader drops. This writer puts character references in for both as
// the output goes by, and a reader decodes them back to the very characters. Both are plain to
// see in this output: a raw carriage return comes only from text, as attribute values have
// theirs escaped, and white space right between a '>' and a '<' is a text node of nothing
// else, as the output has no indentation and attribute values have their '<' escaped.
class ReferencingWriter : public pugi::xml_writer {
  public:
    explicit ReferencingWriter(std::string& out) : out_(out) {}
    // White space at the very end is no text node of its own.
    void Finish() {
        out_ += blanks_;
        blanks_.clear();
    }

    void write(const void* data, size_t size) override {
        for (const char c : std::string_view(static_cast<const char*>(data), size)) {
            if (afterTag_ && (c == ' ' || c == '\t' || c == '\n')) {
                blanks_ += c;
                continue;
            }
            if (c == '<' && !blanks_.empty())
                for (const char blank : blanks_) out_ += Reference(blank);
            else
                out_ += blanks_;
            blanks_.clear();
            afterTag_ = c == '>';
            if (c == '\r')
                out_ += Reference(c);
            else
                out_ += c;
        }
    }

  private:
    static std::string Reference(char c) { return "&#" + std::to_string(int(c)) + ";"; }

    std::string& out_;
    bool afterTag_ = false;
    std::string blanks_;
};

pugi::xml_parse_result Failed(pugi::xml_parse_status status) {
    pugi::xml_parse_result result;
    result.status = status;
    return result;
}

}  // namespace

std::string FileVersion() {
    // 0.6f widened to double is about 0.60000002; the six digits of "%g" bring it back to "0.6".
    return FormatNumber(static_cast<double>(0.6f));
}

pugi::xml_parse_result LoadDocument(pugi::xml_document& document, const char* path,
                                    FileCalls& calls) {
    document.reset();
    std::string bytes;
    if (!ReadRegularFile(path, bytes, calls)) return Failed(pugi::status_io_error);
    pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        document.reset();
        return parsed;
    }
    // pugixml takes several top-level elements; a well-formed document has exactly one.
    int roots = 0;
    for (pugi::xml_node node : document.children())
        if (node.type() == pugi::node_element) ++roots;
    if (roots != 1) {
        document.reset();
        return Failed(pugi::status_no_document_element);
    }
    return parsed;
}

pugi::xml_node RootNamed(const pugi::xml_document& document, std::span<const char* const> names) {
    const pugi::xml_node root = document.document_element();
    for (const char* name : names)
        if (root && std::strcmp(root.name(), name) == 0) return root;
    return pugi::xml_node();
}

pugi::xml_node StartDocument(pugi::xml_document& document, const char* rootName) {
    document.reset();
    pugi::xml_node declaration = document.append_child(pugi::node_pi);
    if (!declaration.set_name("xml") || !declaration.set_value("version='1.0'"))
        return pugi::xml_node();
    pugi::xml_node root = document.append_child(rootName);
    return root.append_attribute("version").set_value(FileVersion().c_str()) ? root
                                                                             : pugi::xml_node();
}

bool AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text) {
    return parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

bool AppendNumberElement(pugi::xml_node parent, const char* name, double value) {
    return AppendTextElement(parent, name, FormatNumber(value));
}

bool PrintDocument(const pugi::xml_document& document, std::string& text) {
    text.clear();
    try {
        for (const pugi::xml_node& node : document.children()) {
            ReferencingWriter writer(text);
            node.print(writer, "", pugi::format_raw | pugi::format_no_declaration,
                       pugi::encoding_utf8);
            writer.Finish();
            text += '\n';
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SaveDocument(const pugi::xml_document& document, const char* path, FileCalls& calls) {
    std::string text;
    return PrintDocument(document, text) && ReplaceFile(path, text, calls);
}

}  // namespace files
