// What the setting file and the options file share over pugixml: reading and checking a
// document, starting one, appending text and number elements, and saving it so that the old
// file stays whole until the new one is complete. Nodes are pugixml's own, which are safe to
// use empty: a missing child reads as an empty node with empty text, and whatever is appended
// to an empty node is empty again, so a writer checks the last step of a chain only. Text is
// UTF-8 both ways.
#pragma once

#include <pugixml.hpp>
#include <span>
#include <string>

#include "files/FileCalls.h"

namespace files {

// The value of the root's `version` attribute: 0.6 held in single precision, printed "%g".
std::string FileVersion();

// Reads the whole file through `calls` and parses it. Besides pugixml's own statuses, a file
// that is missing, not a regular file or unreadable is status_io_error, and a document without
// exactly one element at the top is status_no_document_element. Whenever the result is not ok
// the document is left empty.
pugi::xml_parse_result LoadDocument(pugi::xml_document& document, const char* path,
                                    FileCalls& calls);

// The document's element when its name is one of the names (compared case-sensitively),
// otherwise an empty node.
pugi::xml_node RootNamed(const pugi::xml_document& document, std::span<const char* const> names);

// The text of an element: the value of its first child, empty without children or when the
// first child is an element.
inline std::string ElementText(const pugi::xml_node& element) {
    return element.first_child().value();
}

// Empties the document and gives it the declaration and an empty root with the file version.
// The root, or an empty node when memory ran out.
pugi::xml_node StartDocument(pugi::xml_document& document, const char* rootName);

// False when memory ran out (or the parent is empty).
bool AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text);
bool AppendNumberElement(pugi::xml_node parent, const char* name, double value);

// The bytes of the file: every top-level node on a line of its own, without any other white
// space. Text that is only white space, and every carriage return in text, is written as
// character references, so that a reader gets the very text back. False when memory ran out.
bool PrintDocument(const pugi::xml_document& document, std::string& text);

// Prints the document and replaces the file through `calls` (see ReplaceFile in FileIo.h).
bool SaveDocument(const pugi::xml_document& document, const char* path, FileCalls& calls);

}  // namespace files
