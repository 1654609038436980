/*
 * Applies an XSLT stylesheet file to an already parsed document, with file writing, directory
 * creation and network access forbidden. applyStylesheet parses the stylesheet file, compiles it,
 * and builds a transform context bound to a fresh restrictive preference set before it runs the
 * transform. Every failure returns an XsltResult that has error set and no document. An
 * XmlErrorCapture lives for the whole call, so messages from libxml2 and libxslt are appended to
 * the error text. The process-wide default preferences are installed on the first call.
 */
#include "platform/XsltTransform.h"

#include "platform/XmlErrors.h"

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>

#include <memory>

namespace kivplus {

namespace {

struct FreeStylesheet {
    void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); }
};
struct FreeSecurityPrefs {
    void operator()(xsltSecurityPrefsPtr prefs) const { xsltFreeSecurityPrefs(prefs); }
};
struct FreeTransformContext {
    void operator()(xsltTransformContextPtr context) const { xsltFreeTransformContext(context); }
};

// Each call builds a new set. It returns null when allocation or any single setting fails, so a
// partly restricted set is never returned.
std::unique_ptr<xsltSecurityPrefs, FreeSecurityPrefs> restrictivePrefs()
{
    std::unique_ptr<xsltSecurityPrefs, FreeSecurityPrefs> prefs(xsltNewSecurityPrefs());
    if (!prefs)
        return prefs;
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
        if (xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid) != 0)
            return {};
    }
    return prefs;
}

// Stylesheets pulled in by xsl:include and xsl:import while a stylesheet is
// compiled are checked against the process-wide preferences, so those forbid
// the same; libxslt keeps them for the life of the process.
bool installDefaultPrefs()
{
    // Ownership passes to libxslt through release; the set is never freed here.
    xsltSecurityPrefsPtr prefs = restrictivePrefs().release();
    if (!prefs)
        return false;
    xsltSetDefaultSecurityPrefs(prefs);
    return true;
}

// The error text with what libxml2 and libxslt reported, when they did.
std::string withDetails(const std::string& error, const XmlErrorCapture& capture)
{
    const std::string details = capture.summary();
    // For example, error "the stylesheet failed" with summary "x" gives "the stylesheet failed:
    // x".
    return details.empty() ? error : error + ": " + details;
}

} // namespace

XsltResult applyStylesheet(const XmlDocument& doc, const std::filesystem::path& stylesheet)
{
    XsltResult result;
    if (!doc) {
        result.error = "no document to transform";
        return result;
    }
    // Created before compiling and transforming so that their reports are collected; it lives
    // until the function returns.
    XmlErrorCapture capture;
    // The static is initialised once, so a failed install is remembered and every later call fails
    // the same way.
    static const bool defaultPrefsInstalled = installDefaultPrefs();
    if (!defaultPrefsInstalled) {
        result.error = "no memory for the security preferences";
        return result;
    }
    XmlDocument styleDoc = XmlDocument::parseFile(stylesheet.string());
    if (!styleDoc) {
        result.error = "stylesheet: " + styleDoc.error();
        return result;
    }
    // xsltParseStylesheetDoc takes over the document when it succeeds, so the XmlDocument must
    // give it up first.
    xmlDocPtr rawStyleDoc = styleDoc.release();
    std::unique_ptr<xsltStylesheet, FreeStylesheet> style(xsltParseStylesheetDoc(rawStyleDoc));
    if (!style) {
        xmlFreeDoc(rawStyleDoc); // not taken over when parsing fails
        result.error = withDetails("the stylesheet is not valid XSLT", capture);
        return result;
    }
    // This set is separate from the process defaults; it governs only this transformation.
    auto prefs = restrictivePrefs();
    std::unique_ptr<xsltTransformContext, FreeTransformContext> context(
        xsltNewTransformContext(style.get(), doc.get()));
    if (!prefs || !context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0) {
        result.error = "no memory for the transformation";
        return result;
    }
    // output owns the result document and frees it on every return that does not move it.
    XmlDocument output(xsltApplyStylesheetUser(style.get(), doc.get(), nullptr, nullptr, nullptr, context.get()));
    // A result document can come back while the context is in an error state, so both are checked.
    if (!output || context->state != XSLT_STATE_OK) {
        result.error = withDetails("the stylesheet failed", capture);
        return result;
    }
    result.document = std::move(output);
    // libxslt stores indent="yes" from xsl:output as 1; the caller passes this on to serialize.
    result.indent = style->indent == 1;
    return result;
}

} // namespace kivplus
