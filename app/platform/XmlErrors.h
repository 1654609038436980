#pragma once

#include <libxml/xmlerror.h>

#include <string>
#include <vector>

namespace kivplus {

// While it lives, everything libxml2 and libxslt would print on this thread
// (parser and encoding errors, XPath and stylesheet errors) is collected here
// instead of reaching stderr, for the caller to put into the error it reports.
// Captures nest: the innermost one on the thread collects.
class XmlErrorCapture {
public:
    XmlErrorCapture();
    ~XmlErrorCapture();
    XmlErrorCapture(const XmlErrorCapture&) = delete;
    XmlErrorCapture& operator=(const XmlErrorCapture&) = delete;

    // One entry per reported error, without trailing line breaks.
    const std::vector<std::string>& messages() const { return messages_; }
    // The first message and, when the last one differs, the last; "" when none.
    std::string summary() const;

    // For the handlers: a whole message, or a piece of printf-style output
    // that may arrive in several parts (a line break ends a message).
    void add(std::string message);
    void addPiece(const char* text);

private:
    void closePiece();

    std::vector<std::string> messages_;
    std::string piece_;
    XmlErrorCapture* outer_;
    xmlStructuredErrorFunc savedStructured_;
    void* savedStructuredContext_;
    xmlGenericErrorFunc savedGeneric_;
    void* savedGenericContext_;
};

} // namespace kivplus
