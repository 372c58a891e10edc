/*
 * Turns form resource text into a FormObject tree in a single pass. ParseFormResource makes a
 * Parser, which pulls tokens one at a time from its Lexer and descends from the root object
 * through nested objects, statements and values. The lexer drops newlines, so the parser compares
 * the line of the current token with that of the token before it to hold each statement to its own
 * line. Presets are gathered first and copied in where they are used, so the finished tree holds
 * plain property lines. An error is thrown as EFormResourceError and ends the parse.
 */
#include "framework/FormResourceParser.h"

#include "framework/FormResourceError.h"

#include <charconv>
#include <limits>
#include <map>

namespace varnel {

namespace {

// Deeper nesting than any real form is refused, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// The default kind is End, so a token that the lexer returns untouched marks the end of the text.
// Integer and Float fill their own fields and leave text empty.
struct Token {
    enum class Kind { Identifier, Integer, Float, String, Symbol, End };
    Kind kind = Kind::End;
    std::string text; // identifier, UTF-8 string content, or the symbol character
    std::int64_t integer = 0;
    double number = 0.0;
    int line = 1;
};

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Returns -1 for a character that is not a hexadecimal digit, which the reading loops use as their
// stop condition.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes one to four bytes depending on the size of the code point; the caller has already ruled
// out surrogates and values above 0x10FFFF. For example 0xE9 takes the two-byte branch: 0xC0 | 3
// gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Lexer {
public:
    Lexer(std::string_view text, std::string_view resource) : text_(text), resource_(resource) {}

    Token Next() {
        SkipBlanks();
        Token token;
        // Taken after the blanks are skipped, so the token carries the line it starts on. No token
        // spans lines, so this is also the line it ends on.
        token.line = line_;
        // At the end of the text pos_ stays put, so further calls keep returning End.
        if (pos_ >= text_.size())
            return token;
        const char c = text_[pos_];
        if (IsIdentStart(c)) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && IsIdentChar(text_[pos_]))
                ++pos_;
            token.kind = Token::Kind::Identifier;
            token.text = text_.substr(start, pos_ - start);
        } else if (IsDigit(c) || c == '-' || c == '$') {
            ReadNumber(token);
        } else if (c == '"') {
            // The string_view leaves out the literal's terminating zero, so a zero byte in the
            // text is reported as unexpected instead of matching as a symbol.
            ReadString(token);
        } else if (std::string_view("=:.,[]()").find(c) != std::string_view::npos) {
            token.kind = Token::Kind::Symbol;
            token.text = c;
            ++pos_;
        } else {
            Fail("unexpected character " + Describe(c));
        }
        return token;
    }

    [[noreturn]] void Fail(const std::string& message) const {
        throw EFormResourceError(resource_, line_, message);
    }

private:
    static std::string Describe(char c) {
        // Going through unsigned char keeps bytes from 0x80 up positive, so the shift below gives
        // a valid index into kHex. Byte 0xC3 is shown as 0xC3, while a printable character is
        // shown in quotes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            return std::string("'") + c + "'";
        static constexpr char kHex[] = "0123456789ABCDEF";
        return std::string("0x") + kHex[byte >> 4] + kHex[byte & 15];
    }

    void SkipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                // Stops in front of the newline, so the next round of the outer loop counts the
                // line.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    // Reads an optional '-', then either '$' with hexadecimal digits or a decimal number. A
    // decimal point or an exponent makes it a Float, so 5 is an Integer while 5.0 and 5e0 are
    // Floats.
    void ReadNumber(Token& token) {
        const std::size_t start = pos_;
        bool negative = false;
        if (text_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        if (pos_ < text_.size() && text_[pos_] == '$') {
            ++pos_;
            std::uint64_t value = 0;
            std::size_t digits = 0;
            for (; pos_ < text_.size() && HexDigit(text_[pos_]) >= 0; ++pos_, ++digits) {
                // Tested before multiplying: a value above max >> 4 would lose its top bits in the
                // next step.
                if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
                    Fail("number out of range");
                value = value * 16 + static_cast<std::uint64_t>(HexDigit(text_[pos_]));
            }
            if (digits == 0)
                Fail("expected hexadecimal digits after '$'");
            // The digits are gathered unsigned, so the limit of the signed result is checked here.
            // The largest magnitude is $7FFFFFFFFFFFFFFF with either sign, which also keeps the
            // negation below from overflowing.
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                Fail("number out of range");
            token.kind = Token::Kind::Integer;
            token.integer =
                negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
            CheckNumberEnd();
            return;
        }
        const std::size_t digitsStart = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        if (pos_ == digitsStart)
            Fail("expected digits after '-'");
        bool isFloat = false;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            isFloat = true;
            ++pos_;
            const std::size_t fraction = pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
            // At least one digit must follow the point, so "1." is refused.
            if (pos_ == fraction)
                Fail("expected digits after the decimal point");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            isFloat = true;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            const std::size_t exponent = pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
            if (pos_ == exponent)
                Fail("expected digits in the exponent");
        }
        CheckNumberEnd();
        // The scan above has fixed the extent and the kind; from_chars converts the same
        // characters, sign included, without regard to the locale. It must consume all of them,
        // and a value that does not fit, such as 1e999, is an error.
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        if (isFloat) {
            token.kind = Token::Kind::Float;
            const auto result = std::from_chars(first, last, token.number);
            if (result.ec != std::errc() || result.ptr != last)
                Fail("number out of range");
        } else {
            token.kind = Token::Kind::Integer;
            const auto result = std::from_chars(first, last, token.integer);
            if (result.ec != std::errc() || result.ptr != last)
                Fail("number out of range");
        }
    }

    // "12px" or "1.5.3" is a typo, not a number followed by something else.
    void CheckNumberEnd() {
        if (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.'))
            Fail("malformed number");
    }

    // Collects the content without its quotes and with escapes resolved. Other bytes are copied as
    // they are, so UTF-8 in the source passes through. A raw newline ends the string with an
    // error, which keeps the reported line at the opening quote; a line break in the content has
    // to be written as \n.
    void ReadString(Token& token) {
        token.kind = Token::Kind::String;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                Fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"')
                return;
            if (c != '\\') {
                token.text += c;
                continue;
            }
            if (pos_ >= text_.size())
                Fail("unterminated string");
            const char e = text_[pos_++];
            switch (e) {
            case '"':
            case '\\':
                token.text += e;
                break;
            case 'n':
                token.text += '\n';
                break;
            case 't':
                token.text += '\t';
                break;
            case 'u':
                AppendUtf8(token.text, ReadCodePoint());
                break;
            default:
                Fail("unknown escape " + Describe(e) + " in string");
            }
        }
    }

    std::uint32_t ReadCodePoint() {
        if (pos_ >= text_.size() || text_[pos_] != '{')
            Fail("expected '{' after \\u");
        ++pos_;
        std::uint32_t cp = 0;
        std::size_t digits = 0;
        for (; pos_ < text_.size() && HexDigit(text_[pos_]) >= 0; ++pos_, ++digits) {
            // Six digits are enough for 10FFFF, and leading zeros count towards them. The limit
            // also keeps cp from overflowing its 32 bits.
            if (digits == 6)
                Fail("code point out of range");
            cp = cp * 16 + static_cast<std::uint32_t>(HexDigit(text_[pos_]));
        }
        if (digits == 0 || pos_ >= text_.size() || text_[pos_] != '}')
            Fail("expected hexadecimal digits and '}' in \\u{...}");
        ++pos_;
        // Surrogate halves are not characters of their own and have no valid UTF-8 form.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            Fail("code point out of range");
        return cp;
    }

    // Both views refer to the caller's memory, which has to outlive the lexer.
    std::string_view text_;
    std::string_view resource_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

class Parser {
public:
    Parser(std::string_view text, std::string_view resource)
        : lexer_(text, resource), resource_(resource) {
        // Loads the first token; the parse methods all expect token_ to hold the next token not
        // yet consumed.
        Advance();
    }

    // Presets are accepted only ahead of the root object. Once the root's 'end' is consumed the
    // next token must be End, so a second root object or a late preset is an error.
    FormObject ParseResource() {
        while (IsKeyword("preset"))
            ParsePreset();
        if (!IsKeyword("object"))
            Fail("expected 'object' or 'preset'");
        FormObject root = ParseObject(0);
        if (token_.kind != Token::Kind::End)
            Fail("expected the end of the resource after the root object");
        return root;
    }

private:
    void Advance() {
        // Saved before token_ is replaced: previousLine_ is the line of the token just consumed,
        // which ExpectLineEnd and ParseStatement rely on.
        previousLine_ = token_.line;
        token_ = lexer_.Next();
    }

    [[noreturn]] void Fail(const std::string& message) const {
        // Reports the line of the current token. Callers that have already moved past the
        // offending name throw with a line they saved earlier.
        throw EFormResourceError(resource_, token_.line, message);
    }

    bool IsKeyword(std::string_view word) const {
        return token_.kind == Token::Kind::Identifier && token_.text == word;
    }
    bool IsSymbol(char c) const {
        return token_.kind == Token::Kind::Symbol && token_.text.size() == 1 && token_.text[0] == c;
    }

    void ExpectSymbol(char c, std::string_view where) {
        if (!IsSymbol(c))
            Fail(std::string("expected '") + c + "' " + std::string(where));
        Advance();
    }

    std::string ExpectIdentifier(std::string_view what) {
        if (token_.kind != Token::Kind::Identifier)
            Fail("expected " + std::string(what));
        // Copied before Advance overwrites token_.
        std::string name = token_.text;
        Advance();
        return name;
    }

    // One statement a line keeps resources readable and errors on the right line.
    void ExpectLineEnd() {
        if (token_.kind != Token::Kind::End && token_.line == previousLine_)
            Fail("expected the end of the line");
    }

    // Joins names and dots into one string. The dots are separate tokens, so blanks around them
    // disappear and "QuickFont . Height" becomes "QuickFont.Height".
    std::string ParseDotted(std::string_view what) {
        std::string name = ExpectIdentifier(what);
        while (IsSymbol('.')) {
            Advance();
            name += '.';
            name += ExpectIdentifier("a name after '.'");
        }
        return name;
    }

    // Entered with token_ on 'preset'; returns with token_ behind the matching 'end'.
    void ParsePreset() {
        Advance();
        const int line = token_.line;
        std::string name = ExpectIdentifier("a preset name");
        if (presets_.count(name))
            throw EFormResourceError(resource_, line, "duplicate preset '" + name + "'");
        ExpectLineEnd();
        std::vector<FormProperty> lines;
        while (!IsKeyword("end")) {
            if (token_.kind == Token::Kind::End)
                Fail("missing 'end' of preset '" + name + "'");
            // Without this check 'object' would be read as a property name, giving a misleading
            // error about a missing '='.
            if (IsKeyword("object"))
                Fail("a preset holds property lines only");
            ParseStatement(lines);
        }
        Advance();
        ExpectLineEnd();
        // Stored only when complete, so a preset that uses itself gets the "unknown preset" error,
        // as does one that uses a preset defined further down.
        presets_.emplace(std::move(name), std::move(lines));
    }

    // Entered with token_ on 'object'; consumes everything through the matching 'end'. Each nested
    // object recurses with depth + 1. The root has depth 0, so 64 levels are accepted and the 65th
    // is refused.
    FormObject ParseObject(int depth) {
        if (depth >= kMaxDepth)
            Fail("objects nested too deeply");
        Advance();
        FormObject object;
        object.line = token_.line;
        object.name = ExpectIdentifier("an object name");
        ExpectSymbol(':', "after the object name");
        object.className = ExpectIdentifier("a class name");
        ExpectLineEnd();
        while (!IsKeyword("end")) {
            if (token_.kind == Token::Kind::End)
                Fail("missing 'end' of object '" + object.name + "'");
            if (IsKeyword("object")) {
                object.children.push_back(ParseObject(depth + 1));
                continue;
            }
            // Once a child has been read, only further objects or 'end' may follow.
            if (!object.children.empty())
                Fail("property lines come before the nested objects");
            ParseStatement(object.properties);
        }
        Advance();
        ExpectLineEnd();
        return object;
    }

    // A property line or a 'use' of a preset.
    void ParseStatement(std::vector<FormProperty>& lines) {
        if (IsKeyword("use")) {
            Advance();
            const int line = token_.line;
            const std::string name = ExpectIdentifier("a preset name");
            const auto preset = presets_.find(name);
            if (preset == presets_.end())
                throw EFormResourceError(resource_, line, "unknown preset '" + name + "'");
            // The copies keep the line numbers they have in the preset, so those lines point at
            // the preset and not at the 'use'. They are inserted at the place of the 'use', which
            // preserves the order that decides between repeated properties.
            lines.insert(lines.end(), preset->second.begin(), preset->second.end());
            ExpectLineEnd();
            return;
        }
        FormProperty property;
        property.line = token_.line;
        property.path = ParseDotted("a property name, 'object' or 'end'");
        ExpectSymbol('=', "after the property name");
        // '=' has just been consumed, so previousLine_ is its line. The value has to start there;
        // otherwise a forgotten value would silently take the first word of the next statement.
        // The error names the line of the '='.
        if (token_.kind == Token::Kind::End || token_.line != previousLine_)
            throw EFormResourceError(resource_, previousLine_, "expected a value after '='");
        property.value = ParseValue();
        // Compared with the last token of the value, so a set or tuple may run over several lines
        // as long as nothing follows its closing bracket.
        ExpectLineEnd();
        lines.push_back(std::move(property));
    }

    FormValue ParseScalar() {
        FormValue value;
        value.line = token_.line;
        switch (token_.kind) {
        case Token::Kind::Integer:
            value.kind = FormValue::Kind::Integer;
            value.integer = token_.integer;
            break;
        case Token::Kind::Float:
            value.kind = FormValue::Kind::Float;
            value.number = token_.number;
            break;
        case Token::Kind::String:
            value.kind = FormValue::Kind::String;
            value.text = token_.text;
            break;
        case Token::Kind::Identifier:
            value.kind = FormValue::Kind::Identifier;
            // ParseDotted has already moved past the name, so this case returns at once instead of
            // reaching the Advance below, which would swallow a token.
            value.text = ParseDotted("a name");
            return value;
        default:
            Fail("expected a value");
        }
        Advance();
        return value;
    }

    FormValue ParseValue() {
        if (IsSymbol('['))
            return ParseList(FormValue::Kind::Set, ']');
        if (IsSymbol('('))
            return ParseList(FormValue::Kind::Tuple, ')');
        return ParseScalar();
    }

    // Entered with token_ on the opening bracket. The list holds scalars only, so lists do not
    // nest.
    FormValue ParseList(FormValue::Kind kind, char close) {
        FormValue list;
        list.kind = kind;
        list.line = token_.line;
        Advance();
        // An empty set skips the loop, but a tuple enters it regardless, so "()" fails for want of
        // a number. A trailing comma fails too, because an item must follow each comma.
        if (kind == FormValue::Kind::Tuple || !IsSymbol(close)) {
            for (;;) {
                if (kind == FormValue::Kind::Set && token_.kind != Token::Kind::Identifier)
                    Fail("expected a set member name");
                if (kind == FormValue::Kind::Tuple && token_.kind != Token::Kind::Integer &&
                    token_.kind != Token::Kind::Float)
                    Fail("expected a number in '( ... )'");
                list.items.push_back(ParseScalar());
                if (!IsSymbol(','))
                    break;
                Advance();
            }
        }
        ExpectSymbol(close, kind == FormValue::Kind::Set ? "to close the set"
                                                         : "to close the '( ... )' list");
        return list;
    }

    Lexer lexer_;
    std::string_view resource_;
    Token token_;
    int previousLine_ = 0;
    // Holds the finished presets by name, with any presets they use already expanded into their
    // lines.
    std::map<std::string, std::vector<FormProperty>, std::less<>> presets_;
};

} // namespace

// The returned tree owns its strings, so it does not depend on the text once the call is over.
FormObject ParseFormResource(std::string_view text, std::string_view resourceName) {
    return Parser(text, resourceName).ParseResource();
}

} // namespace varnel
