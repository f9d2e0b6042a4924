// A thin DOM layer over pugixml with the few operations the setting, options and slide files
// need. Every operation can fail and says so through its result, so that a reader or writer can
// stop at once and put things back the same way whatever went wrong. Text is UTF-8 both ways.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pugi {
struct xml_node_struct;
}

namespace xmldom {

class Document;

// A handle to one node of a Document; empty when no node is named (no child, no sibling). It
// stays valid as long as its Document exists.
class Node {
  public:
    Node() = default;
    explicit operator bool() const { return node_ != nullptr; }

    bool Name(std::string& name) const;
    bool FirstChild(Node& child) const;
    bool NextSibling(Node& sibling) const;
    // The node's own value: the text of a text node, empty for an element.
    bool Value(std::string& value) const;
    bool OwnerDocument(Document*& document) const;
    // Moves a node made by the same Document's Create... operations under this one.
    bool AppendChild(Node child);
    bool SetAttribute(const char* name, const std::string& value);
    // A missing attribute succeeds and leaves the value empty.
    bool GetAttribute(const char* name, std::optional<std::string>& value) const;

  private:
    friend class Document;
    Node(Document* document, pugi::xml_node_struct* node) : document_(document), node_(node) {}
    Document* document_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;
};

class Document {
  public:
    // Null when the document cannot be created.
    static std::unique_ptr<Document> Create();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // There is no schema or DTD validation in this layer; the switch exists so that callers
    // state what they expect.
    bool SetValidateOnParse(bool on);
    // False when the file is missing, not a regular file, unreadable or not well-formed.
    bool Load(const char* path);
    // Empty without a loaded or appended root element.
    bool DocumentElement(Node& root);
    // The document itself, to append the declaration and the root to.
    bool Root(Node& root);
    bool CreateProcessingInstruction(const char* target, const char* data, Node& made);
    bool CreateElement(const char* name, Node& made);
    bool CreateTextNode(const std::string& text, Node& made);
    // Writes every top-level node on a line of its own, without any other white space, to a
    // temporary file beside the path that then replaces the path: the old file stays whole
    // until the new one is complete.
    bool Save(const char* path);

  private:
    friend class Node;
    Document();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace testing {
// Makes the operation after the next `count` ones fail, once; a negative count never fails.
// Lets tests show what a failure in the middle of a read or a write leaves behind.
void FailAfter(int count);
}  // namespace testing

}  // namespace xmldom
