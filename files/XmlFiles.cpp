/*
 * Provides the shared steps of reading and writing the XML files on top of the DOM layer. Reading
 * goes through OpenDocument and WalkChildren, with ElementText for the text elements; writing
 * starts with StartDocument, adds elements through the Append functions and ends with the caller's
 * Save. DOM calls are chained so that the first failure ends the work and comes back as false. The
 * Document has to outlive the Nodes handed out with it.
 */
#include "files/XmlFiles.h"

#include "files/NumberText.h"

namespace files {

std::string FileVersion() {
    // 0.6f widened to double is about 0.60000002; the six digits of "%g" bring it back to "0.6".
    return FormatNumber(static_cast<double>(0.6f));
}

bool OpenDocument(const char* path, std::span<const char* const> rootNames,
                  std::unique_ptr<xmldom::Document>& document, xmldom::Node& root) {
    document = xmldom::Document::Create();
    if (!document || !document->SetValidateOnParse(false) || !document->Load(path) ||
        !document->DocumentElement(root) || !root)
        return false;
    std::string name;
    if (!root.Name(name)) return false;
    for (const char* accepted : rootNames)
        if (name == accepted) return true;
    return false;
}

bool WalkChildren(const xmldom::Node& root,
                  const std::function<bool(const std::string& name, xmldom::Node& child)>& visit) {
    xmldom::Node child;
    // False here is a DOM failure; a childless root gives an empty handle and is walked
    // successfully without a visit.
    if (!root.FirstChild(child)) return false;
    std::string name;
    while (child) {
        if (!child.Name(name) || !visit(name, child) || !child.NextSibling(child)) return false;
    }
    return true;
}

bool ElementText(const xmldom::Node& element, std::string& text) {
    xmldom::Node first;
    if (!element.FirstChild(first)) return false;
    // Only the first child counts, and an element without one gives empty text.
    text.clear();
    return !first || first.Value(text);
}

bool StartDocument(const char* rootName, std::unique_ptr<xmldom::Document>& document,
                   xmldom::Node& root) {
    document = xmldom::Document::Create();
    xmldom::Node top, declaration;
    // The declaration is appended before the root, because Save prints top-level nodes in tree
    // order.
    return document && document->Root(top) &&
           document->CreateProcessingInstruction("xml", "version='1.0'", declaration) &&
           top.AppendChild(declaration) && AppendElement(top, rootName, root) &&
           root.SetAttribute("version", FileVersion());
}

bool AppendElement(xmldom::Node& parent, const char* name, xmldom::Node& element) {
    xmldom::Document* owner = nullptr;
    return parent.OwnerDocument(owner) && owner->CreateElement(name, element) &&
           parent.AppendChild(element);
}

bool AppendTextElement(xmldom::Node& parent, const char* name, const std::string& text) {
    xmldom::Document* owner = nullptr;
    xmldom::Node element, textNode;
    // The text is placed before the element joins the parent, so a failure leaves no half-made
    // element there.
    return parent.OwnerDocument(owner) && owner->CreateElement(name, element) &&
           owner->CreateTextNode(text, textNode) && element.AppendChild(textNode) &&
           parent.AppendChild(element);
}

bool AppendNumberElement(xmldom::Node& parent, const char* name, double value) {
    return AppendTextElement(parent, name, FormatNumber(value));
}

}  // namespace files
