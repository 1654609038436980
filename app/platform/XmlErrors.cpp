/*
 * Routes what libxml2 and libxslt report on a thread into the innermost live XmlErrorCapture. The
 * constructor records the previous capture and the handlers in place, installs collectStructured
 * and collectGeneric, and points current at itself. The destructor puts all of these back, so
 * captures must end in reverse order of creation. Structured errors arrive whole through add.
 * Generic printf-style output arrives through addPiece and is split into messages at line breaks.
 * summary condenses the list.
 */
#include "platform/XmlErrors.h"

#include <libxml/globals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>

namespace kivplus {

namespace {

// Top of this thread's stack of captures; each capture links to the one below it through outer_.
thread_local XmlErrorCapture* current = nullptr;

void collectStructured(void*, xmlErrorPtr error)
{
    // Reports made while no capture lives on this thread are dropped.
    if (!current || !error)
        return;
    std::string message = error->message ? error->message : "unknown XML error";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    if (error->domain == XML_FROM_I18N)
        message = "encoding error: " + message;
    if (error->line > 0)
        message += " (line " + std::to_string(error->line) + ")";
    current->add(std::move(message));
}

void collectGeneric(void*, const char* format, ...)
{
    if (!current || !format)
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut short; vsnprintf still terminates it.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    current->addPiece(buffer);
}

// libxslt keeps one handler for the whole process; it hands what it gets to
// the capture of the thread that reports, and drops it when there is none.
void routeXsltOutput()
{
    // A function-local static is initialised once per process, even with concurrent first calls,
    // so the libxslt handler is set once and never restored.
    static const bool installed = [] {
        xsltSetGenericErrorFunc(nullptr, collectGeneric);
        return true;
    }();
    (void)installed;
}

} // namespace

XmlErrorCapture::XmlErrorCapture()
    : outer_(current), savedStructured_(xmlStructuredError), savedStructuredContext_(xmlStructuredErrorContext),
      savedGeneric_(xmlGenericError), savedGenericContext_(xmlGenericErrorContext)
{
    routeXsltOutput();
    // current is set before the handlers go in, so the first report they pass on already finds
    // this capture.
    current = this;
    xmlSetStructuredErrorFunc(nullptr, collectStructured);
    xmlSetGenericErrorFunc(nullptr, collectGeneric);
}

XmlErrorCapture::~XmlErrorCapture()
{
    // Restores in the reverse order of installation; current is restored last.
    xmlSetGenericErrorFunc(savedGenericContext_, savedGeneric_);
    xmlSetStructuredErrorFunc(savedStructuredContext_, savedStructured_);
    current = outer_;
}

std::string XmlErrorCapture::summary() const
{
    // A pending piece without a line break still counts as the last message.
    std::vector<std::string> all = messages_;
    if (!piece_.empty())
        all.push_back(piece_);
    if (all.empty())
        return {};
    // For example, ["a","b","c"] gives "a; c", and ["a","a"] gives "a".
    if (all.size() == 1 || all.back() == all.front())
        return all.front();
    return all.front() + "; " + all.back();
}

void XmlErrorCapture::add(std::string message)
{
    // Closing the pending piece first keeps the messages in the order they arrived.
    closePiece();
    if (!message.empty())
        messages_.push_back(std::move(message));
}

void XmlErrorCapture::addPiece(const char* text)
{
    // Carriage returns are dropped; text after the last newline waits in piece_.
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            closePiece();
        else if (*c != '\r')
            piece_ += *c;
    }
}

void XmlErrorCapture::closePiece()
{
    if (!piece_.empty())
        messages_.push_back(std::move(piece_));
    // A moved-from string is left in an unspecified state, so it is cleared explicitly.
    piece_.clear();
}

} // namespace kivplus
