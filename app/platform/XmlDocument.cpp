/*
 * Wraps libxml2 parsing, serialization, XPath queries and tree edits. Both parse paths go through
 * readWithinDepth, which gives a fresh parser a start-element callback that refuses elements
 * beyond kMaxXmlDepth levels. A per-thread ParseState carries that refusal and its line back out
 * of the callback. The free helpers read and build nodes of a document and answer a null node with
 * an empty result, the fallback or false.
 */
#include "platform/XmlDocument.h"

#include "platform/XmlErrors.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <string>

namespace kivplus {

namespace {

// NONET keeps the parser from fetching anything over the network and HUGE lifts its size limits.
// NOERROR and NOWARNING keep libxml2 from printing its messages itself.
constexpr int kSafeParseOptions = XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// What the parser running on this thread ran into.
struct ParseState {
    bool tooDeep = false;
    int line = 0;
};
// Thread-local so that parses on different threads each reach their own state from the callback.
// It points at a state only while readWithinDepth runs read.
thread_local ParseState* currentParse = nullptr;

// The "huge" option lifts libxml2's own nesting limit along with its size
// limits; this keeps a nesting limit of our own, so that no file can make the
// parser or a walk over the tree run out of stack.
void startElementWithinDepth(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount,
                             int defaultedCount, const xmlChar** attributes)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    // nameNr counts the open ancestors of the element starting here.
    if (parser->nameNr >= kMaxXmlDepth) {
        currentParse->tooDeep = true;
        currentParse->line = xmlSAX2GetLineNumber(context);
        xmlStopParser(parser);
        return;
    }
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                          defaultedCount, attributes);
}

// Runs read (one of the xmlCtxtRead functions) on a fresh parser that keeps
// the nesting limit; on failure error tells why.
template <typename Read>
xmlDocPtr readWithinDepth(const Read& read, const char* fallback, std::string& error)
{
    XmlErrorCapture capture;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) {
        error = "no memory for the XML parser";
        return nullptr;
    }
    ParseState state;
    currentParse = &state;
    // Only this parser's start-element handler is replaced; every other SAX callback keeps the
    // default that builds the tree.
    parser->sax->startElementNs = startElementWithinDepth;
    xmlDocPtr doc = read(parser);
    currentParse = nullptr;
    xmlFreeParserCtxt(parser);
    // A stopped parse may still hand back a partial tree. It is freed here so that a too-deep file
    // yields no document.
    if (state.tooDeep) {
        xmlFreeDoc(doc);
        error = "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels (line " +
                std::to_string(state.line) + ")";
        return nullptr;
    }
    if (!doc) {
        error = capture.summary();
        // When libxml2 reported nothing, the caller's fallback text stands in as the reason.
        if (error.empty())
            error = fallback;
    }
    return doc;
}

} // namespace

XmlDocument XmlDocument::parseFile(const std::string& path)
{
    std::string error;
    XmlDocument doc(readWithinDepth(
        [&](xmlParserCtxtPtr parser) { return xmlCtxtReadFile(parser, path.c_str(), nullptr, kSafeParseOptions); },
        "the file cannot be read as XML", error));
    doc.error_ = std::move(error);
    return doc;
}

XmlDocument XmlDocument::parseMemory(const char* data, std::size_t size)
{
    XmlDocument doc;
    // xmlCtxtReadMemory takes an int length, so larger sizes are refused here, along with null and
    // empty input, without running the parser.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        doc.error_ = "the text cannot be read as XML";
        return doc;
    }
    std::string error;
    doc.doc_.reset(readWithinDepth(
        [&](xmlParserCtxtPtr parser) {
            return xmlCtxtReadMemory(parser, data, static_cast<int>(size), "memory.xml", nullptr, kSafeParseOptions);
        },
        "the text cannot be read as XML", error));
    doc.error_ = std::move(error);
    return doc;
}

XmlDocument XmlDocument::create()
{
    XmlDocument doc(xmlNewDoc(BAD_CAST "1.0"));
    if (!doc)
        doc.error_ = "no memory for a new document";
    return doc;
}

xmlNodePtr XmlDocument::createRoot(const char* name)
{
    if (!doc_)
        return nullptr;
    xmlNodePtr root = xmlNewDocNode(doc_.get(), nullptr, BAD_CAST name, nullptr);
    if (!root)
        return nullptr;
    // xmlDocSetRootElement returns any previous root, which is freed here, so a second call
    // replaces the root rather than leaking it.
    if (xmlNodePtr old = xmlDocSetRootElement(doc_.get(), root))
        xmlFreeNode(old);
    return root;
}

std::optional<std::string> XmlDocument::serialize(const char* encoding, bool indent) const
{
    if (!doc_)
        return std::nullopt;
    XmlErrorCapture capture;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return std::nullopt;
    std::optional<std::string> bytes;
    if (xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding, indent ? XML_SAVE_FORMAT : 0)) {
        const long written = xmlSaveDoc(save, doc_.get());
        // Bytes come back only when both writing and closing the save context succeed; closing is
        // what flushes the output into the buffer.
        if (xmlSaveClose(save) >= 0 && written >= 0)
            bytes.emplace(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                          static_cast<std::size_t>(xmlBufferLength(buffer)));
    }
    xmlBufferFree(buffer);
    return bytes;
}

XmlXPath::XmlXPath(const XmlDocument& doc, const Namespaces& namespaces)
{
    if (!doc)
        return;
    context_ = xmlXPathNewContext(doc.get());
    // Each prefix is registered so that expressions may use it. An empty document leaves context_
    // null, which makes every query return nothing.
    for (const auto& [prefix, uri] : namespaces)
        xmlXPathRegisterNs(context_, BAD_CAST prefix.c_str(), BAD_CAST uri.c_str());
}

XmlXPath::~XmlXPath()
{
    if (context_)
        xmlXPathFreeContext(context_);
}

std::vector<xmlNodePtr> XmlXPath::select(const std::string& expression, xmlNodePtr context) const
{
    std::vector<xmlNodePtr> nodes;
    if (!context_)
        return nodes;
    XmlErrorCapture capture;
    // With a context node, the expression is evaluated relative to that node; otherwise it runs
    // against the whole document.
    xmlXPathObjectPtr result = context ? xmlXPathNodeEval(context, BAD_CAST expression.c_str(), context_)
                                       : xmlXPathEvalExpression(BAD_CAST expression.c_str(), context_);
    if (!result)
        return nodes;
    // Only node-set results give nodes; an expression yielding a number, string or boolean returns
    // an empty list. The nodes belong to the document, so they stay valid after the result object
    // is freed.
    if (result->type == XPATH_NODESET && result->nodesetval) {
        nodes.reserve(static_cast<std::size_t>(result->nodesetval->nodeNr));
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    xmlXPathFreeObject(result);
    return nodes;
}

xmlNodePtr XmlXPath::first(const std::string& expression, xmlNodePtr context) const
{
    auto nodes = select(expression, context);
    return nodes.empty() ? nullptr : nodes.front();
}

std::string XmlXPath::text(const std::string& expression, xmlNodePtr context, const std::string& fallback) const
{
    xmlNodePtr node = first(expression, context);
    // The fallback applies only when nothing matches; a matching node with no text gives an empty
    // string.
    return node ? xmlText(node) : fallback;
}

std::string xmlText(xmlNodePtr node)
{
    if (!node)
        return {};
    // For an element, this is the concatenated text of all its descendants.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string xmlAttribute(xmlNodePtr node, const char* name, const std::string& fallback)
{
    if (!node)
        return fallback;
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (!value)
        return fallback;
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

xmlNodePtr xmlAppendElement(xmlNodePtr parent, const char* name)
{
    if (!parent)
        return nullptr;
    return xmlNewChild(parent, nullptr, BAD_CAST name, nullptr);
}

bool xmlSetAttribute(xmlNodePtr node, const char* name, const std::string& value)
{
    return node && xmlNewProp(node, BAD_CAST name, BAD_CAST value.c_str()) != nullptr;
}

bool xmlSetText(xmlNodePtr node, const std::string& text)
{
    if (!node)
        return false;
    // Escaping first keeps an & in the text a literal character, since xmlNodeSetContent reads
    // entity references in its content.
    xmlChar* escaped = xmlEncodeSpecialChars(node->doc, BAD_CAST text.c_str());
    if (!escaped)
        return false;
    xmlNodeSetContent(node, escaped);
    xmlFree(escaped);
    return true;
}

std::optional<std::string> xmlOptionalAttribute(xmlNodePtr node, const char* name)
{
    if (!node)
        return std::nullopt;
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    // Unlike xmlAttribute, this tells a missing attribute apart from one whose value is empty.
    if (!value)
        return std::nullopt;
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

std::vector<xmlNodePtr> xmlDescendants(xmlNodePtr node, const char* name, bool includeSelf)
{
    std::vector<xmlNodePtr> found;
    if (!node)
        return found;
    auto matches = [name](xmlNodePtr n) {
        return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
    };
    if (includeSelf && matches(node))
        found.push_back(node);
    // Walks the subtree in document order without recursion, so a deep tree cannot exhaust the
    // stack. It descends into element children, otherwise climbs parents until one has a next
    // sibling, and stops on getting back to node.
    xmlNodePtr current = node->children;
    while (current) {
        if (matches(current))
            found.push_back(current);
        if (current->type == XML_ELEMENT_NODE && current->children) {
            current = current->children;
            continue;
        }
        while (current && current != node && !current->next)
            current = current->parent;
        if (!current || current == node)
            break;
        current = current->next;
    }
    return found;
}

xmlNodePtr xmlFirstContentChild(xmlNodePtr node)
{
    if (!node)
        return nullptr;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        // Whitespace-only text between elements is skipped; comments and any other nodes count as
        // content.
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child))
            continue;
        return child;
    }
    return nullptr;
}

std::vector<xmlNodePtr> xmlChildren(xmlNodePtr node, const char* name)
{
    std::vector<xmlNodePtr> children;
    if (!node)
        return children;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // A null name takes every element child.
        if (!name || std::strcmp(reinterpret_cast<const char*>(child->name), name) == 0)
            children.push_back(child);
    }
    return children;
}

} // namespace kivplus
