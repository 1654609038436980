/*
 * Turns DBC text into a File of messages, signals, value descriptions and attributes. A Lexer
 * produces tokens carrying their line, whether they start a line and whether they are indented,
 * and keeps one token of lookahead; the Parser reads one statement per leading keyword, and
 * parse() wraps it, turning a ParseError into the result's error text. A BO_ or SG_ line that
 * cannot be read fails the whole parse, while any other bad statement is skipped with a warning.
 * Attributes, value lists and value types are attached by message id and signal name as they are
 * read, so they only land on a BO_ or SG_ read earlier in the file. Attribute defaults and long
 * names are applied only after the whole text has been read.
 */
#include "database/DbcParser.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace kivplus::dbc {

namespace {

// An End token marks the end of the text and has empty text. An Invalid token carries an error
// message in place of text; next() raises that message rather than returning the token. line is
// the line on which the token begins.
struct Token {
    enum class Kind { End, Identifier, Number, String, Punct, Invalid };
    Kind kind = Kind::End;
    std::string text;   // a string's text with its escapes resolved
    int line = 1;
    bool lineStart = false;   // first token of its line
    bool indented = false;    // white space before it on its line
};

// Keeps the line of the fault so that both the warnings and the final error can be prefixed with
// "line N: ".
class ParseError : public std::runtime_error {
public:
    ParseError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// ASCII letters and '_' only. A byte of 0x80 or above never starts or continues a name; it becomes
// a one-character Punct token.
bool isIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The current_ token is read ahead, so peek() and the lineStart checks always see the next token
// before it is taken. text_ is a view, so the text passed in must outlive the lexer.
class Lexer {
public:
    // The first token is read at once so that peek() is valid before any next().
    explicit Lexer(std::string_view text) : text_(text) { advance(); }

    const Token& peek() const { return current_; }
    // Takes the current token. A string left open is reported when it is
    // taken, so the error belongs to the statement that reaches it.
    Token next()
    {
        // The Invalid token is swapped for an End token before throwing. The text is already
        // exhausted at this point, so the run loop stops, and last_ still holds the faulty token
        // for resynchronise().
        if (current_.kind == Token::Kind::Invalid) {
            last_ = std::move(current_);
            current_ = Token{};
            current_.line = line_;
            throw ParseError(last_.line, last_.text);
        }
        // The token is copied into last_ before advance() overwrites current_, so callers can
        // inspect what was just taken after an error.
        last_ = current_;
        advance();
        return last_;
    }
    // The token taken last.
    const Token& last() const { return last_; }

private:
    // Skips blanks and // comments and records whether a newline was crossed. The NUL byte counts
    // as a blank here.
    void advance()
    {
        bool sawNewline = pos_ == 0;
        bool indented = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                sawNewline = true;
                // Indentation is reset at each newline, so only white space on the token's own
                // line counts.
                indented = false;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\0') {
                indented = true;
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                // The comment ends just before its '\n', so the next pass still counts that line
                // and sets sawNewline.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
        current_ = Token{};
        current_.line = line_;
        current_.lineStart = sawNewline;
        current_.indented = indented;
        // At the end of the text the token stays End, with line set to the last line.
        if (pos_ >= text_.size())
            return;
        const char c = text_[pos_];
        if (c == '"') {
            readString();
        } else if (isIdentStart(c)) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            current_.kind = Token::Kind::Identifier;
            current_.text.assign(text_.substr(start, pos_ - start));
        } else if (isDigit(c) || ((c == '-' || c == '+' || c == '.') && pos_ + 1 < text_.size() &&
                                  (isDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '.'))) {
            readNumber();
        } else {
            // Anything else is a single-character Punct token, including ':', ';', '|', '@', '('
            // and ','.
            current_.kind = Token::Kind::Punct;
            current_.text.assign(1, c);
            ++pos_;
        }
    }

    void readString()
    {
        const int startLine = line_;
        ++pos_;
        std::string text;
        while (true) {
            // Reaching the end of the text without a closing quote yields Invalid. Its line is the
            // line where the string opened, not the last line.
            if (pos_ >= text_.size()) {
                current_.kind = Token::Kind::Invalid;
                current_.line = startLine;
                current_.text = "unterminated string";
                return;
            }
            const char c = text_[pos_++];
            if (c == '"')
                break;
            if (c == '\n')
                ++line_;
            if (c == '\\' && pos_ < text_.size()) {
                const char escaped = text_[pos_];
                if (escaped == '"' || escaped == '\\') {
                    text.push_back(escaped);
                    ++pos_;
                    continue;
                }
            }
            text.push_back(c);
        }
        current_.kind = Token::Kind::String;
        current_.text = std::move(text);
    }

    // Reads an optional sign, then digits, an optional fraction, and an exponent only when digits
    // follow the 'e'.
    void readNumber()
    {
        const std::size_t start = pos_;
        if (text_[pos_] == '-' || text_[pos_] == '+')
            ++pos_;
        while (pos_ < text_.size() && isDigit(text_[pos_]))
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            while (pos_ < text_.size() && isDigit(text_[pos_]))
                ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
                ++p;
            // "1e" has no exponent digits, so pos_ stays on the 'e'. The name check below then
            // turns "1e" into an Identifier.
            if (p < text_.size() && isDigit(text_[p])) {
                pos_ = p;
                while (pos_ < text_.size() && isDigit(text_[pos_]))
                    ++pos_;
            }
        }
        current_.kind = Token::Kind::Number;
        // A name that starts with digits ("1ABC") is a name.
        if (pos_ < text_.size() && isIdentStart(text_[pos_]) && isDigit(text_[start])) {
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            current_.kind = Token::Kind::Identifier;
        }
        current_.text.assign(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    Token current_;
    Token last_;
};

// from_chars rejects a leading '+', so one is stripped first. The whole text must be consumed; an
// out-of-range value also gives none.
std::optional<double> toDouble(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// First tries an exact 64-bit integer. Otherwise it falls back to a real and truncates toward
// zero: "2.7" gives 2, while "1e19" exceeds the ±9.2e18 bound and gives none. The bound keeps the
// cast inside the int64 range.
std::optional<std::int64_t> toInteger(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    std::int64_t value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc() && result.ptr == end)
        return value;
    // Integers written as reals ("100.0", "1e3") are taken when they fit.
    const auto real = toDouble(text);
    if (real && std::isfinite(*real) && *real >= -9.2e18 && *real <= 9.2e18)
        return static_cast<std::int64_t>(*real);
    return std::nullopt;
}

// Network is the kind used for a BA_DEF_ with no object word; it is also objectKind's answer for
// an unknown word.
enum class ObjectKind { Network, Node, Message, Signal, EnvVar };

// fallback is filled by BA_DEF_DEF_. labels lists an ENUM's values by index.
struct AttributeDefinition {
    ObjectKind object = ObjectKind::Network;
    AttributeValue::Kind kind = AttributeValue::Kind::Integer;
    std::vector<std::string> labels;   // ENUM
    std::optional<AttributeValue> fallback;
};

// Whole-word matches only, so BA_DEF_DEF_ is not mistaken for BA_. A statement that lacks its ';'
// ends where one of these words begins a later line.
const char* const kSectionKeywords[] = {
    "VERSION", "NS_", "BS_", "BU_", "VAL_TABLE_", "BO_", "SG_", "CM_", "BA_DEF_", "BA_DEF_DEF_", "BA_",
    "VAL_", "SIG_VALTYPE_", "BO_TX_BU_", "SIG_GROUP_", "EV_", "ENVVAR_DATA_", "BA_DEF_REL_",
    "BA_DEF_DEF_REL_", "BA_REL_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_", "SGTYPE_", "SGTYPE_VAL_",
    "SIG_TYPE_REF_", "SG_MUL_VAL_", "CAT_DEF_", "CAT_", "FILTER", "EV_DATA_", "BA_DEF_SGTYPE_", "BA_SGTYPE_",
};

bool isSectionKeyword(const std::string& word)
{
    for (const char* keyword : kSectionKeywords) {
        if (word == keyword)
            return true;
    }
    return false;
}

// Each statement is read straight from the lexer into file_. messageIndex_ and definitions_ let
// later statements find what earlier ones declared.
class Parser {
public:
    explicit Parser(std::string_view text) : lexer_(text) {}

    File run()
    {
        // Each pass reads one statement. A statement that does not start with a name is skipped
        // silently up to its end.
        while (lexer_.peek().kind != Token::Kind::End) {
            try {
                const Token token = lexer_.next();
                if (token.kind != Token::Kind::Identifier) {
                    skipStatement();
                    continue;
                }
                section(token);
            } catch (const ParseError& error) {
                // outsideStatement_ stays false after a BO_ or SG_ fails, so that error is
                // rethrown and fails the parse. What is caught here is a string left open at the
                // start of a statement or inside a silently skipped one.
                if (!outsideStatement_)
                    throw;
                // A string left open between statements.
                warn("line " + std::to_string(error.line()) + ": " + error.what());
            }
        }
        // Defaults run after every statement, so a BA_DEF_DEF_ anywhere in the file counts. Long
        // names come last, after all lookups by the cut names are done.
        applyDefaults();
        applyLongNames();
        return std::move(file_);
    }

    // Moves the list out, so it must be called only once, after run().
    std::vector<std::string> takeWarnings() { return std::move(warnings_); }
    std::size_t warningCount() const { return warningCount_; }

private:
    [[noreturn]] void fail(const Token& at, const std::string& what)
    {
        throw ParseError(at.line, what);
    }

    // The token is consumed even on a mismatch. resynchronise() relies on this through last():
    // when the offending token is the next statement's keyword, that statement can still be read.
    Token expect(Token::Kind kind, const char* what)
    {
        Token token = lexer_.next();
        if (token.kind != kind)
            fail(token, std::string("expected ") + what + describe(token));
        return token;
    }

    void expectPunct(char c)
    {
        Token token = lexer_.next();
        if (token.kind != Token::Kind::Punct || token.text[0] != c)
            fail(token, std::string("expected '") + c + "'" + describe(token));
    }

    // Consumes the token only when it matches, so optional ':' and ',' can be tried freely.
    bool acceptPunct(char c)
    {
        const Token& token = lexer_.peek();
        if (token.kind == Token::Kind::Punct && token.text[0] == c) {
            lexer_.next();
            return true;
        }
        return false;
    }

    // Found text is cut to 40 characters to keep warnings short.
    static std::string describe(const Token& token)
    {
        switch (token.kind) {
        case Token::Kind::End:
            return " before the end of the file";
        case Token::Kind::String:
            return ", found a string";
        default:
            return ", found '" + token.text.substr(0, 40) + "'";
        }
    }

    double number(const char* what)
    {
        const Token token = expect(Token::Kind::Number, what);
        const auto value = toDouble(token.text);
        if (!value)
            fail(token, std::string("bad number for ") + what);
        return *value;
    }

    std::int64_t integer(const char* what)
    {
        const Token token = expect(Token::Kind::Number, what);
        const auto value = toInteger(token.text);
        if (!value)
            fail(token, std::string("bad integer for ") + what);
        return *value;
    }

    // Accepts 0 to 0xFFFFFFFF, so bit 31 survives. The importer reads that bit as the extended
    // flag; for example, 2147484672 (0x80000400) becomes extended id 0x400.
    std::uint32_t messageId(const char* what)
    {
        const Token token = expect(Token::Kind::Number, what);
        const auto value = toInteger(token.text);
        if (!value || *value < 0 || *value > 0xFFFFFFFFLL)
            fail(token, std::string("bad message identifier ") + token.text);
        return static_cast<std::uint32_t>(*value);
    }

    // Lists on BU_, BO_ and SG_ lines end at the newline rather than at a ';'.
    bool nextOnSameLine() const
    {
        const Token& token = lexer_.peek();
        return token.kind != Token::Kind::End && !token.lineStart;
    }

    void skipRestOfLine()
    {
        while (nextOnSameLine())
            lexer_.next();
    }

    // Skips to the end of a statement: its ';', or the next section keyword
    // that starts a line when the ';' is missing.
    void skipStatement()
    {
        while (true) {
            const Token& token = lexer_.peek();
            if (token.kind == Token::Kind::End)
                return;
            if (token.lineStart && token.kind == Token::Kind::Identifier && isSectionKeyword(token.text))
                return;
            const Token taken = lexer_.next();
            if (taken.kind == Token::Kind::Punct && taken.text[0] == ';')
                return;
        }
    }

    // A message or signal that cannot be read fails the whole file; any other
    // statement that cannot be read is skipped with a warning.
    void section(Token keyword)
    {
        while (true) {
            const std::string& word = keyword.text;
            // BO_ and SG_ sit outside the try, so their errors reach run() while outsideStatement_
            // is false.
            if (word == "BO_" || word == "SG_") {
                outsideStatement_ = false;
                if (word == "BO_")
                    message();
                else
                    signal(keyword);
                outsideStatement_ = true;
                return;
            }
            std::optional<Token> following;
            try {
                following = otherSection(keyword);
            } catch (const ParseError& error) {
                std::string warning = "line " + std::to_string(keyword.line) + ": " + word + " skipped: " + error.what();
                if (error.line() != keyword.line)
                    warning += " (line " + std::to_string(error.line()) + ")";
                warn(std::move(warning));
                following = resynchronise(keyword);
            }
            if (!following)
                return;
            keyword = std::move(*following);
        }
    }

    // After a statement that could not be read: the rest of it is skipped. When
    // the error was found on the keyword of the next statement, that statement
    // is returned to be read.
    std::optional<Token> resynchronise(const Token& keyword)
    {
        const Token& last = lexer_.last();
        // The failing token was the ';' itself, so the statement is already over.
        if (last.kind == Token::Kind::Punct && last.text[0] == ';')
            return std::nullopt;
        if (last.lineStart && last.line != keyword.line && last.kind == Token::Kind::Identifier &&
            isSectionKeyword(last.text))
            return last;
        try {
            // The error is swallowed because the string ran to the end of the text, so nothing is
            // left to read.
            skipStatement();
        } catch (const ParseError&) {
            // A string of the skipped statement runs to the end of the file.
        }
        return std::nullopt;
    }

    // Only the first kKeptWarnings texts are kept, but every warning is counted. That lets the
    // user be told how many more there were.
    void warn(std::string warning)
    {
        if (warnings_.size() < kKeptWarnings)
            warnings_.push_back(std::move(warning));
        ++warningCount_;
    }

    // Every section but BO_ and SG_; returns the keyword of a section that
    // was read as the end of this one.
    std::optional<Token> otherSection(const Token& keyword)
    {
        const std::string& word = keyword.text;
        if (word == "VERSION") {
            // The version string is optional. Whatever follows it is skipped by the run loop as a
            // statement without a leading name.
            if (lexer_.peek().kind == Token::Kind::String)
                file_.version = lexer_.next().text;
        } else if (word == "NS_") {
            return newSymbols();
        } else if (word == "BS_") {
            // Everything on the BS_ line is ignored; the statement ends at the newline.
            skipRestOfLine();
        } else if (word == "BU_") {
            acceptPunct(':');
            // Only names on the BU_ line itself become nodes. Commas and other tokens there are
            // dropped.
            while (nextOnSameLine()) {
                Token node = lexer_.next();
                if (node.kind == Token::Kind::Identifier)
                    file_.nodes.push_back(node.text);
            }
        } else if (word == "VAL_TABLE_") {
            // The table's values are parsed for syntax and then discarded.
            expect(Token::Kind::Identifier, "a value table name");
            valueDescriptions();
        } else if (word == "CM_") {
            comment();
        } else if (word == "BA_DEF_") {
            attributeDefinition();
        } else if (word == "BA_DEF_DEF_") {
            attributeDefault();
        } else if (word == "BA_") {
            attribute();
        } else if (word == "VAL_") {
            signalValues();
        } else if (word == "SIG_VALTYPE_") {
            signalValueType();
        } else if (word == "SG_MUL_VAL_") {
            multiplexValues();
        } else {
            // BO_TX_BU_, SIG_GROUP_, EV_, ENVVAR_DATA_, the
            // _REL_ sections and anything unknown carry nothing we keep.
            skipStatement();
        }
        return std::nullopt;
    }

    // The NS_ list: symbols on their own lines, usually indented. It ends at
    // the first line that starts without indentation and holds more than
    // one token (the next section), whose keyword is returned.
    std::optional<Token> newSymbols()
    {
        acceptPunct(':');
        while (lexer_.peek().kind != Token::Kind::End) {
            const Token& token = lexer_.peek();
            if (!token.lineStart || token.indented) {
                lexer_.next();
                continue;
            }
            Token taken = lexer_.next();
            // A lone unindented token is a symbol written without indentation, so the list goes
            // on.
            if (lexer_.peek().kind == Token::Kind::End || lexer_.peek().lineStart)
                continue;
            if (taken.kind == Token::Kind::Identifier)
                return taken;
            skipStatement();
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The name may be a Number token, since "123" lexes as one, while "1ABC" lexes as a name. The
    // rest of the line, transmitter included, needs no ';'.
    void message()
    {
        Message m;
        m.id = messageId("a message identifier");
        const Token name = lexer_.next();
        if (name.kind != Token::Kind::Identifier && name.kind != Token::Kind::Number)
            fail(name, "expected a message name" + describe(name));
        m.name = name.text;
        expectPunct(':');
        const Token dlcToken = expect(Token::Kind::Number, "the message length");
        const auto dlc = toInteger(dlcToken.text);
        if (!dlc || *dlc < 0 || *dlc > 64)
            fail(dlcToken, "message length " + dlcToken.text + " is not 0 to 64");
        m.dlc = static_cast<std::uint32_t>(*dlc);
        if (nextOnSameLine() && lexer_.peek().kind == Token::Kind::Identifier)
            m.transmitter = lexer_.next().text;
        skipRestOfLine();
        // Only the first BO_ with a given id is indexed. A duplicate is still stored, but
        // attributes, values and signal lookups by id reach the first one.
        if (messageIndex_.find(m.id) == messageIndex_.end())
            messageIndex_.emplace(m.id, file_.messages.size());
        file_.messages.push_back(std::move(m));
    }

    // The signal joins the last BO_ read, however many statements lie between them.
    void signal(const Token& keyword)
    {
        if (file_.messages.empty())
            fail(keyword, "signal outside a message");
        Signal s;
        s.name = expect(Token::Kind::Identifier, "a signal name").text;
        // An optional name before ':' is the multiplexer text, such as "M", "m3" or "m3M".
        if (lexer_.peek().kind == Token::Kind::Identifier)
            s.multiplexer = lexer_.next().text;
        expectPunct(':');
        // Each token is captured before it is read, so a range error can cite the text that was
        // written.
        const Token startToken = lexer_.peek();
        const std::int64_t start = integer("the start bit");
        expectPunct('|');
        const Token lengthToken = lexer_.peek();
        const std::int64_t length = integer("the signal length");
        expectPunct('@');
        const Token orderToken = lexer_.peek();
        const std::int64_t order = integer("the byte order");
        // The three values are checked only after all three are read. The limits are 0 to 511 for
        // the start bit, 0 to 64 for the length, and 0 or 1 for the byte order.
        if (start < 0 || start > 511)
            fail(startToken, "start bit " + startToken.text + " is not 0 to 511");
        if (length < 0 || length > 64)
            fail(lengthToken, "signal length " + lengthToken.text + " is not 0 to 64");
        if (order != 0 && order != 1)
            fail(orderToken, "byte order must be 0 or 1");
        const Token sign = lexer_.next();
        if (sign.kind != Token::Kind::Punct || (sign.text[0] != '+' && sign.text[0] != '-'))
            fail(sign, "expected '+' or '-'" + describe(sign));
        s.startBit = static_cast<std::uint32_t>(start);
        s.length = static_cast<std::uint32_t>(length);
        s.byteOrder = static_cast<int>(order);
        s.isSigned = sign.text[0] == '-';
        expectPunct('(');
        s.factor = number("the factor");
        expectPunct(',');
        s.offset = number("the offset");
        expectPunct(')');
        expectPunct('[');
        s.minimum = number("the minimum");
        expectPunct('|');
        s.maximum = number("the maximum");
        expectPunct(']');
        s.unit = expect(Token::Kind::String, "the unit").text;
        // Receivers run to the end of the line. The commas in "A,B" are Punct tokens and are
        // skipped.
        while (nextOnSameLine()) {
            Token receiver = lexer_.next();
            if (receiver.kind == Token::Kind::Identifier)
                s.receivers.push_back(receiver.text);
        }
        file_.messages.back().signalList.push_back(std::move(s));
    }

    // The pointer points into file_.messages, so a later BO_ may move it. Callers use it within
    // the current statement only.
    Message* findMessage(std::uint32_t id)
    {
        const auto it = messageIndex_.find(id);
        return it == messageIndex_.end() ? nullptr : &file_.messages[it->second];
    }

    Signal* findSignal(std::uint32_t id, const std::string& name)
    {
        Message* m = findMessage(id);
        if (!m)
            return nullptr;
        for (auto& s : m->signalList) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }

    // Reads value/text pairs until ';'. "1.0" is accepted as the value 1.
    std::vector<ValueDescription> valueDescriptions()
    {
        std::vector<ValueDescription> values;
        while (true) {
            const Token& token = lexer_.peek();
            if (token.kind == Token::Kind::Punct && token.text[0] == ';') {
                lexer_.next();
                return values;
            }
            // A list whose ';' is missing ends where the next section starts.
            if (token.kind == Token::Kind::End ||
                (token.lineStart && token.kind == Token::Kind::Identifier && isSectionKeyword(token.text)))
                return values;
            ValueDescription value;
            value.value = integer("a value");
            value.text = expect(Token::Kind::String, "a value description").text;
            values.push_back(std::move(value));
        }
    }

    // The referenced object is only checked for syntax, and the comment text is discarded.
    void comment()
    {
        const Token& token = lexer_.peek();
        if (token.kind == Token::Kind::Identifier) {
            const std::string object = lexer_.next().text;
            if (object == "BO_") {
                messageId("a message identifier");
            } else if (object == "SG_") {
                messageId("a message identifier");
                expect(Token::Kind::Identifier, "a signal name");
            } else if (object == "BU_" || object == "EV_") {
                expect(Token::Kind::Identifier, "a name");
            }
        }
        expect(Token::Kind::String, "the comment text");
        skipStatement();
    }

    // Sets known to false for any word other than BU_, BO_, SG_ and EV_.
    static ObjectKind objectKind(const std::string& word, bool& known)
    {
        known = true;
        if (word == "BU_")
            return ObjectKind::Node;
        if (word == "BO_")
            return ObjectKind::Message;
        if (word == "SG_")
            return ObjectKind::Signal;
        if (word == "EV_")
            return ObjectKind::EnvVar;
        known = false;
        return ObjectKind::Network;
    }

    // INT and HEX both read as Integer, and their limits are skipped. Defining a name again
    // replaces the earlier definition and drops its default, but keeps the name's first place in
    // definitionOrder_.
    void attributeDefinition()
    {
        AttributeDefinition definition;
        if (lexer_.peek().kind == Token::Kind::Identifier) {
            bool known = false;
            const Token object = lexer_.next();
            definition.object = objectKind(object.text, known);
            if (!known)
                fail(object, "unknown attribute object " + object.text);
        }
        const std::string name = expect(Token::Kind::String, "the attribute name").text;
        const Token type = expect(Token::Kind::Identifier, "the attribute type");
        if (type.text == "INT" || type.text == "HEX") {
            definition.kind = AttributeValue::Kind::Integer;
        } else if (type.text == "FLOAT") {
            definition.kind = AttributeValue::Kind::Float;
        } else if (type.text == "STRING") {
            definition.kind = AttributeValue::Kind::String;
        } else if (type.text == "ENUM") {
            definition.kind = AttributeValue::Kind::Enum;
            while (lexer_.peek().kind == Token::Kind::String) {
                definition.labels.push_back(lexer_.next().text);
                if (!acceptPunct(','))
                    break;
            }
        } else {
            fail(type, "unknown attribute type " + type.text);
        }
        skipStatement();
        if (definitions_.find(name) == definitions_.end())
            definitionOrder_.push_back(name);
        definitions_[name] = std::move(definition);
    }

    // With no definition, the kind is guessed: "3" gives Integer, while "3.0" and "1e3" give
    // Float. With a definition, the definition's kind wins even when a string is given; the number
    // fields are then not filled.
    AttributeValue attributeValue(const std::string& name)
    {
        const Token token = lexer_.next();
        if (token.kind != Token::Kind::Number && token.kind != Token::Kind::String)
            fail(token, "expected the value of attribute " + name + describe(token));
        const auto def = definitions_.find(name);
        AttributeValue value;
        value.text = token.text;
        if (def == definitions_.end()) {
            value.kind = token.kind == Token::Kind::String ? AttributeValue::Kind::String
                         : toInteger(token.text) && token.text.find_first_of(".eE") == std::string::npos
                             ? AttributeValue::Kind::Integer
                             : AttributeValue::Kind::Float;
        } else {
            value.kind = def->second.kind;
        }
        switch (value.kind) {
        case AttributeValue::Kind::Integer:
        case AttributeValue::Kind::Float: {
            if (token.kind == Token::Kind::Number) {
                value.real = toDouble(token.text).value_or(0.0);
                value.integer = toInteger(token.text).value_or(0);
            }
            break;
        }
        case AttributeValue::Kind::String:
            break;
        // Enum arises only from a definition, never from guessing, so def is valid here. For
        // labels {"No","Yes"}, 1 gives text "Yes". A string gives the index of the last matching
        // label.
        case AttributeValue::Kind::Enum: {
            const auto& labels = def->second.labels;
            if (token.kind == Token::Kind::Number) {
                value.integer = toInteger(token.text).value_or(-1);
                if (value.integer >= 0 && static_cast<std::size_t>(value.integer) < labels.size())
                    value.text = labels[static_cast<std::size_t>(value.integer)];
            } else {
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    if (labels[i] == token.text)
                        value.integer = static_cast<std::int64_t>(i);
                }
            }
            break;
        }
        }
        return value;
    }

    // A default for a name not yet defined is read and dropped. A later default for the same name
    // replaces the earlier one.
    void attributeDefault()
    {
        const std::string name = expect(Token::Kind::String, "the attribute name").text;
        AttributeValue value = attributeValue(name);
        skipStatement();
        const auto def = definitions_.find(name);
        if (def != definitions_.end())
            def->second.fallback = std::move(value);
    }

    // With no object word, the value goes to the network. Values for BU_ and EV_ objects, or for
    // unknown messages and signals, are read and then dropped.
    void attribute()
    {
        const std::string name = expect(Token::Kind::String, "the attribute name").text;
        std::vector<Attribute>* target = &file_.networkAttributes;
        if (lexer_.peek().kind == Token::Kind::Identifier) {
            const Token object = lexer_.next();
            if (object.text == "BO_") {
                Message* m = findMessage(messageId("a message identifier"));
                target = m ? &m->attributes : nullptr;
            } else if (object.text == "SG_") {
                const std::uint32_t id = messageId("a message identifier");
                const std::string signalName = expect(Token::Kind::Identifier, "a signal name").text;
                Signal* s = findSignal(id, signalName);
                target = s ? &s->attributes : nullptr;
            } else if (object.text == "BU_" || object.text == "EV_") {
                expect(Token::Kind::Identifier, "a name");
                target = nullptr;
            } else {
                fail(object, "unknown attribute object " + object.text);
            }
        }
        AttributeValue value = attributeValue(name);
        skipStatement();
        // Repeated values are appended, and findAttribute returns the first match, so the earliest
        // BA_ for an object wins.
        if (target)
            target->push_back({name, std::move(value)});
    }

    void signalValues()
    {
        // The environment-variable form names its variable instead of an id; its values are parsed
        // and discarded.
        if (lexer_.peek().kind == Token::Kind::Identifier) {
            // Values of an environment variable.
            lexer_.next();
            valueDescriptions();
            return;
        }
        const std::uint32_t id = messageId("a message identifier");
        const std::string signalName = expect(Token::Kind::Identifier, "a signal name").text;
        auto values = valueDescriptions();
        // A later VAL_ for the same signal replaces the earlier list.
        if (Signal* s = findSignal(id, signalName))
            s->values = std::move(values);
    }

    // SIG_VALTYPE_ id signal [:] type ;
    void signalValueType()
    {
        const std::uint32_t id = messageId("a message identifier");
        const std::string signalName = expect(Token::Kind::Identifier, "a signal name").text;
        acceptPunct(':');
        const Token typeToken = lexer_.peek();
        const std::int64_t type = integer("the value type");
        if (type < 0 || type > 2)
            fail(typeToken, "value type " + typeToken.text + " is not 0, 1 or 2");
        // Unlike most statements, this one must end with ';'. A missing ';' is reported as a
        // warning.
        expectPunct(';');
        if (Signal* s = findSignal(id, signalName))
            s->valueType = static_cast<int>(type);
    }

    // SG_MUL_VAL_ id signal multiplexor low-high[, low-high]... ;
    // The lexer reads "3-5" as the numbers 3 and -5.
    void multiplexValues()
    {
        const std::uint32_t id = messageId("a message identifier");
        const std::string signalName = expect(Token::Kind::Identifier, "a signal name").text;
        const std::string multiplexor = expect(Token::Kind::Identifier, "a multiplexor name").text;
        std::vector<MultiplexRange> ranges;
        do {
            const Token lowToken = lexer_.peek();
            MultiplexRange range{multiplexor, integer("a multiplexor value"), 0};
            const Token& next = lexer_.peek();
            // "3-5" arrives as 3 and -5, so the high end is the negated second number. With
            // spaces, "3 - 5" gives a Punct '-' and then 5.
            if (next.kind == Token::Kind::Number && next.text[0] == '-') {
                range.high = -integer("a multiplexor value");
            } else {
                expectPunct('-');
                range.high = integer("a multiplexor value");
            }
            // Both ends must be 0 or above, with high not below low. "5-3" fails.
            if (range.low < 0 || range.high < range.low)
                fail(lowToken, "multiplexor range " + std::to_string(range.low) + "-" + std::to_string(range.high) +
                                   " is not a range of values from 0 up");
            ranges.push_back(std::move(range));
        } while (acceptPunct(','));
        expectPunct(';');
        // Ranges are appended, so several SG_MUL_VAL_ lines for one signal add up.
        if (Signal* s = findSignal(id, signalName))
            s->multiplexRanges.insert(s->multiplexRanges.end(), ranges.begin(), ranges.end());
    }

    static bool hasAttribute(const std::vector<Attribute>& attributes, const std::string& name)
    {
        for (const auto& a : attributes) {
            if (a.name == name)
                return true;
        }
        return false;
    }

    // A network default applies only when no BA_ set that attribute. Message and signal defaults
    // go into shared lists that findAttribute searches after an object's own values. Node and
    // EnvVar defaults are dropped.
    void applyDefaults()
    {
        for (const auto& name : definitionOrder_) {
            const AttributeDefinition& def = definitions_[name];
            if (!def.fallback)
                continue;
            switch (def.object) {
            case ObjectKind::Network:
                if (!hasAttribute(file_.networkAttributes, name))
                    file_.networkAttributes.push_back({name, *def.fallback});
                break;
            case ObjectKind::Message:
                file_.messageDefaults.push_back({name, *def.fallback});
                break;
            case ObjectKind::Signal:
                file_.signalDefaults.push_back({name, *def.fallback});
                break;
            case ObjectKind::Node:
            case ObjectKind::EnvVar:
                break;
            }
        }
    }

    // Names longer than 32 characters are cut in BO_ and SG_ lines; the whole
    // name is kept in a "System...LongSymbol" attribute.
    void applyLongNames()
    {
        auto longName = [](const std::vector<Attribute>& attributes, const char* attribute, std::string& name) {
            for (const auto& a : attributes) {
                if (a.name == attribute && a.value.kind == AttributeValue::Kind::String && !a.value.text.empty()) {
                    name = a.value.text;
                    return;
                }
            }
        };
        for (auto& m : file_.messages) {
            longName(m.attributes, "SystemMessageLongSymbol", m.name);
            for (auto& s : m.signalList)
                longName(s.attributes, "SystemSignalLongSymbol", s.name);
        }
    }

    Lexer lexer_;
    File file_;
    std::vector<std::string> warnings_;
    std::size_t warningCount_ = 0;
    // This flag is what lets run() tell a fatal BO_ or SG_ error from a skippable one.
    bool outsideStatement_ = true;   // false while a BO_ or SG_ line is read
    // Maps a message id to its index in file_.messages.
    std::unordered_map<std::uint32_t, std::size_t> messageIndex_;
    std::map<std::string, AttributeDefinition> definitions_;
    // Names in the order of their first BA_DEF_, so defaults are applied in file order.
    std::vector<std::string> definitionOrder_;
};

} // namespace

// An object's own value is found before a default, and the first match in each list wins.
const Attribute* findAttribute(const std::vector<Attribute>& own, const std::vector<Attribute>& defaults,
                               const std::string& name)
{
    for (const auto& a : own) {
        if (a.name == name)
            return &a;
    }
    for (const auto& a : defaults) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

ParseResult parse(std::string_view text)
{
    ParseResult result;
    // ok is set only when run() returns. On a ParseError, the partial file and its warnings are
    // not copied into the result. Exceptions other than ParseError pass through.
    try {
        Parser parser(text);
        result.file = parser.run();
        result.warnings = parser.takeWarnings();
        result.warningCount = parser.warningCount();
        result.ok = true;
    } catch (const ParseError& error) {
        result.error = "line " + std::to_string(error.line()) + ": " + error.what();
    }
    return result;
}

} // namespace kivplus::dbc
