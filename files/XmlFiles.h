// The routines the setting file and the options file share: opening a document and walking
// the children of its root, starting a document and appending text and number elements.
// Each returns false as soon as a DOM operation fails.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "files/XmlDom.h"

namespace files {

// The value of the root's `version` attribute: 0.6 held in single precision, printed "%g".
std::string FileVersion();

// Loads the path; false when it is not a document whose root has one of the names (compared
// case-sensitively).
bool OpenDocument(const char* path, std::span<const char* const> rootNames,
                  std::unique_ptr<xmldom::Document>& document, xmldom::Node& root);

// Calls the visitor with the name of each child of the root in document order. The visitor
// returns false when a DOM operation failed inside it, which ends the walk.
bool WalkChildren(const xmldom::Node& root,
                  const std::function<bool(const std::string& name, xmldom::Node& child)>& visit);

// The text of an element: the value of its first child, empty without children.
bool ElementText(const xmldom::Node& element, std::string& text);

// A document holding the declaration and an empty root with the file version.
bool StartDocument(const char* rootName, std::unique_ptr<xmldom::Document>& document,
                   xmldom::Node& root);

// An element made through the parent's owner document and appended to the parent.
bool AppendElement(xmldom::Node& parent, const char* name, xmldom::Node& element);
bool AppendTextElement(xmldom::Node& parent, const char* name, const std::string& text);
bool AppendNumberElement(xmldom::Node& parent, const char* name, double value);

}  // namespace files
