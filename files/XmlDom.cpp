/*
 * Wraps a pugixml tree in operations that report failure through their result. A Document owns the
 * tree and a Node only points into it. New nodes are first parked under a hidden holder element
 * and reach their place through AppendChild; DocumentElement and Save have to skip that holder
 * when they walk the top level. Each operation first calls Fails, which lets a test break a
 * sequence at a chosen step. Saving prints the tree to a string, puts in the character references
 * that white space needs, and then replaces the file.
 */
#include "files/XmlDom.h"

#include <cstring>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "files/FileIo.h"

namespace xmldom {
namespace {

// One countdown shared by all Documents; negative means off.
int failureCountdown = -1;

// After FailAfter(2) the first two calls count 2 down to 0 and pass; the third reports a failure
// and sets -1, which switches the countdown off. Operations ask this before testing their handle,
// so a call on an empty Node counts as well.
bool Fails() {
    if (failureCountdown < 0) return false;
    if (failureCountdown == 0) {
        failureCountdown = -1;
        return true;
    }
    --failureCountdown;
    return false;
}

class StringWriter : public pugi::xml_writer {
  public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override {
        out_.append(static_cast<const char*>(data), size);
    }

  private:
    std::string& out_;
};

// A reader normalises every line end in text to a line feed and drops text that is only
// white space, so text with a carriage return, or only blanks, is written with character
// references for them; a reader decodes those back to the very characters.
bool NeedsReferences(const char* text) {
    // Empty text starts as not blank, since there is nothing to protect; "  " gives true and " a "
    // gives false.
    bool blank = *text != '\0';
    for (const char* c = text; *c; ++c) {
        if (*c == '\r') return true;
        if (*c != ' ' && *c != '\t' && *c != '\n') blank = false;
    }
    return blank;
}

// The text as it must appear in the file.
std::string WithReferences(const char* text) {
    struct Reference {
        char c;
        const char* written;
    };
    static const Reference kReferences[] = {{'&', "&amp;"},  {'<', "&lt;"},   {'>', "&gt;"},
                                            {'\r', "&#13;"}, {'\n', "&#10;"}, {'\t', "&#9;"},
                                            {' ', "&#32;"}};
    // True only for text made of blanks alone: "  " becomes "&#32;&#32;". With a carriage return
    // present its own reference is enough, so "a\r b" becomes "a&#13; b" and the space stays.
    const bool blank = NeedsReferences(text) && std::strchr(text, '\r') == nullptr;
    std::string out;
    for (const char* c = text; *c; ++c) {
        const Reference* found = nullptr;
        for (const Reference& r : kReferences)
            if (r.c == *c) found = &r;
        // Line feeds and blanks among other text survive as they are.
        const bool plain = !blank && (*c == ' ' || *c == '\t' || *c == '\n');
        if (found != nullptr && !plain)
            out += found->written;
        else
            out += *c;
    }
    return out;
}

// Every text node below `node` that needs character references.
void CollectReferencedText(const pugi::xml_node& node, std::vector<pugi::xml_node>& found) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata && NeedsReferences(child.value()))
            found.push_back(child);
        CollectReferencedText(child, found);
    }
}

// pugixml leaves text and comment nodes nameless, so they get the names the DOM uses. None of
// these can equal an element's name, because '#' cannot stand in one, so a caller matching names
// passes over them.
const char* DomName(const pugi::xml_node& node) {
    switch (node.type()) {
        case pugi::node_document:
            return "#document";
        case pugi::node_pcdata:
            return "#text";
        case pugi::node_cdata:
            return "#cdata-section";
        case pugi::node_comment:
            return "#comment";
        default:
            return node.name();
    }
}

bool HasValue(const pugi::xml_node& node) {
    switch (node.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi:
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace testing {
void FailAfter(int count) {
    failureCountdown = count;
}
}  // namespace testing

struct Document::Impl {
    pugi::xml_document document;
    // Nodes made by the Create... operations wait here until they are appended; pugixml has
    // no nodes outside a tree.
    pugi::xml_node unattached;

    // The holder is made on first need and is itself a child of the document, because pugixml
    // needs a parent for it too.
    pugi::xml_node Unattached() {
        if (!unattached) unattached = document.append_child(pugi::node_element);
        return unattached;
    }
    bool IsUnattached(const pugi::xml_node& node) const { return unattached && node == unattached; }
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::Create() {
    if (Fails()) return nullptr;
    try {
        return std::unique_ptr<Document>(new Document());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool Document::SetValidateOnParse(bool) {
    return !Fails();
}

bool Document::Load(const char* path) {
    if (Fails()) return false;
    // The reset frees all nodes, so a Node taken before a Load must not be used after it. The
    // holder handle is cleared for the same reason: Unattached would otherwise add to freed nodes.
    impl_->document.reset();
    impl_->unattached = pugi::xml_node();
    std::string bytes;
    if (!files::ReadRegularFile(path, bytes)) return false;
    // The default options drop comments, processing instructions and text of white space only, so
    // the indentation of a file does not turn up as nodes.
    pugi::xml_parse_result parsed = impl_->document.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    // pugixml takes several top-level elements; a well-formed document has exactly one.
    int roots = 0;
    for (pugi::xml_node node : impl_->document.children())
        if (node.type() == pugi::node_element) ++roots;
    // "<a/><b/>" parses but counts 2 and is refused. The tree is emptied so that no rejected
    // content stays behind.
    if (!parsed || roots != 1) {
        impl_->document.reset();
        return false;
    }
    return true;
}

bool Document::DocumentElement(Node& root) {
    if (Fails()) return false;
    // Having no root is still a success with an empty handle, which the caller must test.
    root = Node();
    for (pugi::xml_node node : impl_->document.children()) {
        if (node.type() == pugi::node_element && !impl_->IsUnattached(node)) {
            root = Node(this, node.internal_object());
            break;
        }
    }
    return true;
}

bool Document::Root(Node& root) {
    if (Fails()) return false;
    root = Node(this, impl_->document.internal_object());
    return true;
}

bool Document::CreateProcessingInstruction(const char* target, const char* data, Node& made) {
    if (Fails()) return false;
    pugi::xml_node node = impl_->Unattached().append_child(pugi::node_pi);
    if (!node || !node.set_name(target) || !node.set_value(data)) return false;
    made = Node(this, node.internal_object());
    return true;
}

bool Document::CreateElement(const char* name, Node& made) {
    if (Fails()) return false;
    pugi::xml_node node = impl_->Unattached().append_child(pugi::node_element);
    if (!node || !node.set_name(name)) return false;
    made = Node(this, node.internal_object());
    return true;
}

bool Document::CreateTextNode(const std::string& text, Node& made) {
    if (Fails()) return false;
    pugi::xml_node node = impl_->Unattached().append_child(pugi::node_pcdata);
    if (!node || !node.set_value(text.c_str())) return false;
    made = Node(this, node.internal_object());
    return true;
}

bool Document::Save(const char* path) {
    if (Fails()) return false;
    std::string text;
    auto print = [this](std::string& out) {
        StringWriter writer(out);
        for (pugi::xml_node node : impl_->document.children()) {
            if (impl_->IsUnattached(node)) continue;
            node.print(writer, "", pugi::format_raw | pugi::format_no_declaration,
                       pugi::encoding_utf8);
            out += '\n';
        }
    };
    try {
        print(text);
        std::vector<pugi::xml_node> referenced;
        CollectReferencedText(impl_->document, referenced);
        if (!referenced.empty()) {
            // The library escapes only markup, so such text is printed as a placeholder
            // that occurs nowhere else in the document, then replaced.
            std::string mark = "@@";
            while (text.find(mark) != std::string::npos) mark += '@';
            std::vector<std::string> values;
            for (std::size_t i = 0; i < referenced.size(); ++i) {
                values.push_back(referenced[i].value());
                // The mark has grown until the first print did not contain it: with "a@@b" in the
                // text it is "@@@", and the first placeholder is "@@@0@@@". The closing mark keeps
                // number 1 from matching inside number 10.
                referenced[i].set_value((mark + std::to_string(i) + mark).c_str());
            }
            text.clear();
            print(text);
            for (std::size_t i = 0; i < referenced.size(); ++i) {
                // The node gets its real text back; only the printed copy receives the references.
                // That text goes in after printing, so WithReferences has to escape markup as
                // well.
                referenced[i].set_value(values[i].c_str());
                const std::string placeholder = mark + std::to_string(i) + mark;
                const std::string::size_type at = text.find(placeholder);
                if (at == std::string::npos) return false;
                text.replace(at, placeholder.size(), WithReferences(values[i].c_str()));
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return files::ReplaceFile(path, text);
}

bool Node::Name(std::string& name) const {
    if (Fails() || !node_) return false;
    name = DomName(pugi::xml_node(node_));
    return true;
}

bool Node::FirstChild(Node& child) const {
    if (Fails() || !node_) return false;
    // A childless node succeeds and gives an empty handle, so the end of a walk is not mistaken
    // for a failure.
    child = Node(document_, pugi::xml_node(node_).first_child().internal_object());
    return true;
}

bool Node::NextSibling(Node& sibling) const {
    if (Fails() || !node_) return false;
    // The sibling is found before the assignment, so a handle can be advanced in place, as
    // WalkChildren does.
    sibling = Node(document_, pugi::xml_node(node_).next_sibling().internal_object());
    return true;
}

bool Node::Value(std::string& value) const {
    if (Fails() || !node_) return false;
    pugi::xml_node node(node_);
    value = HasValue(node) ? node.value() : "";
    return true;
}

bool Node::OwnerDocument(Document*& document) const {
    if (Fails() || !node_) return false;
    document = document_;
    return true;
}

// The move takes the child out of the holder, which Save does not print; a new node left there
// never reaches the file.
bool Node::AppendChild(Node child) {
    if (Fails() || !node_ || !child || child.document_ != document_) return false;
    // append_move refuses what cannot go there: a node under itself, a child under text.
    return !pugi::xml_node(node_).append_move(pugi::xml_node(child.node_)).empty();
}

bool Node::SetAttribute(const char* name, const std::string& value) {
    if (Fails() || !node_) return false;
    pugi::xml_node node(node_);
    if (node.type() != pugi::node_element) return false;
    pugi::xml_attribute attribute = node.attribute(name);
    // An existing attribute is reused, since a second one of the same name would make the file not
    // well-formed.
    if (!attribute) attribute = node.append_attribute(name);
    return attribute && attribute.set_value(value.c_str());
}

bool Node::GetAttribute(const char* name, std::optional<std::string>& value) const {
    if (Fails() || !node_) return false;
    pugi::xml_node node(node_);
    if (node.type() != pugi::node_element) return false;
    pugi::xml_attribute attribute = node.attribute(name);
    // An absent attribute gives nullopt, while one written as "" gives an empty string; ApplyFont
    // treats the two differently.
    value = attribute ? std::optional<std::string>(attribute.value()) : std::nullopt;
    return true;
}

}  // namespace xmldom
