// A strict reader of the XML the tool writes: elements, attributes,
// character data, the five predefined entities and character references,
// comments and processing instructions. A document type declaration is
// refused, so no entity of the file's own can expand. Every text comes out
// as UTF-8.
//
// The tool's report file stores one byte per character, so without an
// encoding in the declaration a byte above 127 is the character of the same
// value; a declared "UTF-8" (or "ISO-8859-1") is read as declared.
//
// A document that breaks off (a run that was stopped, a file cut short)
// keeps what was read before the fault: the elements still open are closed
// where the reading stopped, and the problem names the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wexal::viewer {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::string text;                                             // the element's own character data, concatenated
    std::vector<XmlElement> children;
    int line = 0;  // where its start tag begins

    const std::string* Attribute(std::string_view attributeName) const;
};

struct XmlFault {
    int line = 0;
    std::string message;
};

struct XmlDocument {
    std::optional<XmlElement> root;
    std::optional<XmlFault> fault;  // the first fault; reading stopped there
};

XmlDocument ReadXmlDocument(std::string_view bytes);

}  // namespace wexal::viewer
