#include "core/json_parse.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorela {

namespace {

// The tree is built here rather than by the library's builder, so that the limits are counted as it grows and a
// list element holding a number past a double is dropped the moment it is complete: one pass, and each dropped
// element costs one removal from the end of its list.
class BoundedBuilder
{
public:
    // `overflowAt`: the ordinals (from 0, in text order, ascending) of the numbers that were past a double in the
    // text as it came; the repaired text holds a plain 0 in their place.
    BoundedBuilder(Json &root, const JsonLimits &limits, const std::vector<std::size_t> *overflowAt)
        : m_root(root), m_limits(limits), m_overflowAt(overflowAt)
    {
    }

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(Json::number_integer_t v) { return number(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return number(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return number(Json(v)); }
    bool string(Json::string_t &v) { return add(std::move(v)); }
    bool binary(Json::binary_t &v) { return add(Json::binary(std::move(v))); }

    bool start_object(std::size_t)
    {
        if (!open())
            return false;
        m_stack.push_back({place(Json::object()), 0});
        return true;
    }
    bool key(Json::string_t &v)
    {
        Level &level = m_stack.back();
        if (++level.members > m_limits.maxMembers) {
            m_why = QStringLiteral("A map has more than %1 entries").arg(m_limits.maxMembers);
            return false;
        }
        m_element = &(*level.value)[v]; // a repeated key keeps its first place and the last value
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t)
    {
        if (!open())
            return false;
        if (m_outermostList == kNone)
            m_outermostList = m_stack.size();
        m_stack.push_back({place(Json::array()), 0});
        return true;
    }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &e)
    {
        // The library's message quotes the whole last token, which may be most of a long text: a few hundred
        // bytes of it say enough.
        const std::string_view message(e.what());
        m_why = QStringLiteral("Not JSON at byte %1: %2")
                    .arg(position)
                    .arg(QString::fromUtf8(message.data(), qsizetype(std::min<std::size_t>(message.size(), 300))));
        return false;
    }

    const QString &why() const { return m_why; }
    std::size_t dropped() const { return m_dropped; }

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    struct Level
    {
        Json *value;
        std::size_t members; // of a map; lists have no member limit
    };

    bool open()
    {
        if (m_stack.size() >= std::size_t(m_limits.maxNesting)) {
            m_why = QStringLiteral("Nested deeper than %1 levels").arg(m_limits.maxNesting);
            return false;
        }
        return true;
    }

    // Puts a value where the text is: the root, the end of the open list, or the open map's last key.
    Json *place(Json &&value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &top = *m_stack.back().value;
        if (top.is_array()) {
            auto &list = top.get_ref<Json::array_t &>();
            list.push_back(std::move(value));
            return &list.back();
        }
        *m_element = std::move(value);
        return m_element;
    }

    bool add(Json &&value)
    {
        place(std::move(value));
        dropIfDone();
        return true;
    }

    bool number(Json &&value)
    {
        const std::size_t ordinal = m_numbers++;
        if (!m_overflowAt || m_nextOverflow >= m_overflowAt->size() || (*m_overflowAt)[m_nextOverflow] != ordinal)
            return add(std::move(value));
        ++m_nextOverflow;
        if (m_outermostList == kNone) {
            m_why = QStringLiteral("A number is out of range");
            return false;
        }
        m_dropPending = true; // the element of the outermost list that holds it goes once it is complete
        return add(nullptr);
    }

    bool close()
    {
        m_stack.pop_back();
        if (m_outermostList == m_stack.size())
            m_outermostList = kNone;
        dropIfDone();
        return true;
    }

    // A value just completed directly inside the outermost list is the element to drop, when it held a number
    // past a double: the last element of that list.
    void dropIfDone()
    {
        if (m_dropPending && m_outermostList != kNone && m_stack.size() == m_outermostList + 1) {
            m_stack.back().value->get_ref<Json::array_t &>().pop_back();
            m_dropPending = false;
            ++m_dropped;
        }
    }

    Json &m_root;
    const JsonLimits &m_limits;
    const std::vector<std::size_t> *m_overflowAt;
    std::vector<Level> m_stack;
    Json *m_element = nullptr;
    std::size_t m_outermostList = kNone; // its place in m_stack
    bool m_dropPending = false;
    std::size_t m_numbers = 0;
    std::size_t m_nextOverflow = 0;
    std::size_t m_dropped = 0;
    QString m_why;
};


// ---- Repairs made before parsing
//
// The parser refuses a whole text for one bad character or one number it cannot hold. Text from another client
// may well hold an emoji cut in half, so the text is first scanned once: inside strings, bytes that are not
// UTF-8 (invalid, overlong, surrogate codes, cut sequences) become U+FFFD, one for each maximal ill-formed
// part, and so do \u escapes of an unpaired surrogate. A number past the range of a double becomes a plain 0 and
// its ordinal among the text's numbers is noted; the builder then drops the outermost list element holding it
// (that is the record, in every answer of the service), and such a number outside any list fails the text.
// Nothing in the text itself can pass for a dropped number: the ordinals are kept beside it. A text that needs
// none of this is parsed as it is, without a copy.

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";     // U+FFFD in UTF-8
constexpr std::string_view kReplacementEscape = "\\ufffd";    // the same length as the escape it stands for
constexpr std::string_view kOverflowStandIn = "0";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at `p`, or -1 when the six bytes are not one.
int escapeAt(const char *p, const char *last)
{
    if (last - p < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    int value = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The length of the well-formed UTF-8 sequence at `p` (its first byte 0x80 or above), or, as a negative number,
// the length of its maximal ill-formed part (at least one byte), which one U+FFFD replaces.
int utf8SequenceAt(const unsigned char *p, const unsigned char *last)
{
    const unsigned char lead = p[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // shorter forms are overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogate codes
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (p + i >= last)
            return -i;
        const unsigned char c = p[i];
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return -i;
    }
    return length;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether [first, last) is one JSON number that is too large in magnitude for a double, judged as the parser
// judges it (a double that is not finite). Anything that is not exactly one JSON number is left to the parser to
// refuse; an underflow reads as zero there, as it does here. Every read stays inside the token.
bool overflows(const char *first, const char *last)
{
    const char *p = first;
    if (p < last && *p == '-')
        ++p;
    const char *integer = p;
    if (p >= last || !isDigit(*p))
        return false;
    if (*p == '0')
        ++p;
    else
        while (p < last && isDigit(*p))
            ++p;
    // The decimal magnitude: the value lies in [10^(m-1), 10^m).
    long long magnitude = 0;
    bool zero = false;
    if (*integer != '0') {
        magnitude = p - integer;
    } else {
        zero = true; // until a fraction digit says otherwise
    }
    if (p < last && *p == '.') {
        ++p;
        const char *fraction = p;
        while (p < last && isDigit(*p)) {
            if (zero && *p != '0') {
                zero = false;
                magnitude = -(p - fraction);
            }
            ++p;
        }
        if (p == fraction)
            return false; // "1." is not a number
    }
    // The exponent by its value, held short of overflowing: past a billion either way the answer is plain.
    constexpr long long kFar = 1000000000LL;
    long long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < last && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        const char *digits = p;
        while (p < last && isDigit(*p)) {
            if (exponent < kFar)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (p == digits)
            return false; // "1e" is not a number
        if (negative)
            exponent = -exponent;
    }
    if (p != last || zero)
        return false;
    magnitude += exponent;
    // DBL_MAX is about 1.8e308: below 10^308 every value fits, from 10^309 none does, between them it is exact.
    if (magnitude <= 308)
        return false;
    if (magnitude >= 310)
        return true;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc::result_out_of_range || (ec == std::errc() && std::isinf(value));
}

struct Repair
{
    std::string text; // the repaired text, when `changed`
    bool changed = false;
    std::vector<std::size_t> overflowAt; // ordinals of the numbers past a double, ascending
};

Repair repairText(const char *first, const char *last)
{
    Repair out;
    const char *copied = first; // bytes before this are in out.text (once changed)
    auto replace = [&](const char *at, std::size_t length, std::string_view with) {
        if (!out.changed) {
            out.changed = true;
            out.text.reserve(std::size_t(last - first) + 64);
        }
        out.text.append(copied, at);
        out.text.append(with);
        copied = at + length;
    };
    std::size_t numbers = 0;
    const char *p = first;
    while (p < last) {
        const char c = *p;
        if (c == '"') {
            ++p;
            while (p < last) {
                const auto byte = static_cast<unsigned char>(*p);
                if (byte == '"') {
                    ++p;
                    break;
                }
                if (byte == '\\') {
                    const int unit = escapeAt(p, last);
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        const int next = escapeAt(p + 6, last);
                        if (next >= 0xDC00 && next <= 0xDFFF) {
                            p += 12;
                        } else {
                            replace(p, 6, kReplacementEscape);
                            p += 6;
                        }
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        replace(p, 6, kReplacementEscape);
                        p += 6;
                    } else {
                        p += p + 1 < last ? 2 : 1; // anything else is the parser's to judge
                    }
                    continue;
                }
                if (byte < 0x80) {
                    ++p;
                    continue;
                }
                const int length = utf8SequenceAt(reinterpret_cast<const unsigned char *>(p),
                                                  reinterpret_cast<const unsigned char *>(last));
                if (length > 0) {
                    p += length;
                } else {
                    replace(p, std::size_t(-length), kReplacement);
                    p += -length;
                }
            }
            continue;
        }
        if (c == '-' || isDigit(c)) {
            // Outside strings, a valid text holds digits and '-' only in numbers, so each such run is the
            // parser's next number (in a text that is not valid the parser fails anyway).
            const char *start = p;
            while (p < last && (isDigit(*p) || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E'))
                ++p;
            if (overflows(start, p)) {
                replace(start, std::size_t(p - start), kOverflowStandIn);
                out.overflowAt.push_back(numbers);
            }
            ++numbers;
            continue;
        }
        ++p;
    }
    if (out.changed)
        out.text.append(copied, last);
    return out;
}

Json parseRepaired(const char *first, const char *last, const JsonLimits &limits, QString *why,
                   const std::vector<std::size_t> *overflowAt = nullptr);

} // namespace

Json parseBoundedJson(const char *first, const char *last, const JsonLimits &limits, QString *why)
{
    // The parser takes a NUL byte for the end of the text; here it is a byte that cannot stand outside a string
    // (nor, unescaped, inside one), so the text is refused rather than cut short.
    if (const void *nul = std::memchr(first, 0, std::size_t(last - first))) {
        if (why)
            *why = QStringLiteral("Not JSON at byte %1: a NUL byte").arg(static_cast<const char *>(nul) - first + 1);
        return Json(Json::value_t::discarded);
    }
    if (!limits.repairServiceText)
        return parseRepaired(first, last, limits, why);
    Repair repaired;
    try {
        repaired = repairText(first, last);
    } catch (const std::exception &e) { // the copy's allocation failing
        if (why)
            *why = QString::fromUtf8(e.what());
        return Json(Json::value_t::discarded);
    }
    if (!repaired.changed)
        return parseRepaired(first, last, limits, why);
    return parseRepaired(repaired.text.data(), repaired.text.data() + repaired.text.size(), limits, why,
                         &repaired.overflowAt);
}

namespace {

Json parseRepaired(const char *first, const char *last, const JsonLimits &limits, QString *why,
                   const std::vector<std::size_t> *overflowAt)
{
    Json result;
    BoundedBuilder builder(result, limits, overflowAt);
    bool ok = false;
    try {
        ok = Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true);
    } catch (const std::exception &e) { // the builder's allocation failing, say
        if (why)
            *why = QString::fromUtf8(e.what());
        return Json(Json::value_t::discarded);
    }
    if (!ok) {
        if (why)
            *why = builder.why().isEmpty() ? QStringLiteral("Not JSON") : builder.why();
        return Json(Json::value_t::discarded);
    }
    if (builder.dropped() > 0)
        qWarning().noquote() << "JSON: skipped" << builder.dropped()
                             << "list elements, each holding a number out of range";
    return result;
}

} // namespace

} // namespace vorela
