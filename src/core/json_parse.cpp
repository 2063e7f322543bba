#include "core/json_parse.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorela {

namespace {

// The library's own tree builder, with a count of open containers and of each open map's members in front.
class BoundedBuilder
{
public:
    using Inner = nlohmann::detail::json_sax_dom_parser<Json>;

    BoundedBuilder(Json &root, const JsonLimits &limits) : m_inner(root, false), m_limits(limits) {}

    bool null() { return m_inner.null(); }
    bool boolean(bool v) { return m_inner.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_inner.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_inner.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &s) { return m_inner.number_float(v, s); }
    bool string(Json::string_t &v) { return m_inner.string(v); }
    bool binary(Json::binary_t &v) { return m_inner.binary(v); }

    bool start_object(std::size_t n)
    {
        if (!open())
            return false;
        m_members.push_back(0);
        return m_inner.start_object(n);
    }
    bool key(Json::string_t &v)
    {
        if (++m_members.back() > m_limits.maxMembers) {
            m_why = QStringLiteral("A map has more than %1 entries").arg(m_limits.maxMembers);
            return false;
        }
        return m_inner.key(v);
    }
    bool end_object()
    {
        m_members.pop_back();
        --m_depth;
        return m_inner.end_object();
    }
    bool start_array(std::size_t n)
    {
        if (!open())
            return false;
        m_members.push_back(0); // keeps the stack in step; lists have no member limit
        return m_inner.start_array(n);
    }
    bool end_array()
    {
        m_members.pop_back();
        --m_depth;
        return m_inner.end_array();
    }
    bool parse_error(std::size_t position, const std::string &token, const nlohmann::detail::exception &e)
    {
        // The library's message quotes the whole last token, which may be most of a long text: a few hundred
        // bytes of it say enough.
        const std::string_view message(e.what());
        m_why = QStringLiteral("Not JSON at byte %1: %2")
                    .arg(position)
                    .arg(QString::fromUtf8(message.data(), qsizetype(std::min<std::size_t>(message.size(), 300))));
        return m_inner.parse_error(position, token, e);
    }

    const QString &why() const { return m_why; }

private:
    bool open()
    {
        if (++m_depth > m_limits.maxNesting) {
            m_why = QStringLiteral("Nested deeper than %1 levels").arg(m_limits.maxNesting);
            return false;
        }
        return true;
    }

    Inner m_inner;
    const JsonLimits &m_limits;
    int m_depth = 0;
    std::vector<std::size_t> m_members;
    QString m_why;
};


// ---- Repairs made before parsing
//
// The parser refuses a whole text for one bad character or one number it cannot hold. Text from another client
// may well hold an emoji cut in half, so the text is first scanned once: inside strings, bytes that are not
// UTF-8 (invalid, overlong, surrogate codes, cut sequences) become U+FFFD, one for each maximal ill-formed
// part, and so do \u escapes of an unpaired surrogate. A number past the range of a double becomes a marker
// string; after parsing, the outermost list element holding a marker is dropped (that is the record, in every
// answer of the service), and a marker outside any list fails the text. A text that needs none of this is
// parsed as it is, without a copy.

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";     // U+FFFD in UTF-8
constexpr std::string_view kReplacementEscape = "\\ufffd";    // the same length as the escape it stands for
constexpr std::string_view kOverflowMarker = "\"\\u0000\\u0001number out of range\"";
const std::string kOverflowValue("\0\1number out of range", 21);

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

// Whether the number token [first, last) is too large in magnitude for a double (an underflow reads as zero).
bool overflows(const char *first, const char *last)
{
    bool worthChecking = last - first > 300;
    for (const char *p = first; p < last && !worthChecking; ++p)
        worthChecking = *p == 'e' || *p == 'E';
    if (!worthChecking)
        return false;
    double value = 0;
    const char *from = first + (*first == '-' ? 1 : 0);
    const auto [end, ec] = std::from_chars(from, last, value, std::chars_format::general);
    if (ec != std::errc::result_out_of_range)
        return false;
    // Out of range either way: the decimal magnitude tells an overflow from an underflow.
    long long magnitude = 0;
    const char *p = from;
    while (p < last && *p == '0')
        ++p;
    const char *digits = p;
    while (p < last && *p >= '0' && *p <= '9')
        ++p;
    magnitude = p - digits;
    if (magnitude == 0 && p < last && *p == '.') {
        ++p;
        while (p < last && *p == '0') {
            ++p;
            --magnitude;
        }
    }
    while (p < last && *p != 'e' && *p != 'E')
        ++p;
    if (p < last) {
        long long exponent = 0;
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), last, exponent);
        magnitude += exponent;
    }
    return magnitude > 0;
}

struct Repair
{
    std::string text; // the repaired text, when `changed`
    bool changed = false;
    int overflows = 0;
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
        if (c == '-' || (c >= '0' && c <= '9')) {
            const char *start = p;
            while (p < last
                   && ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E'))
                ++p;
            if (overflows(start, p)) {
                replace(start, std::size_t(p - start), kOverflowMarker);
                ++out.overflows;
            }
            continue;
        }
        ++p;
    }
    if (out.changed)
        out.text.append(copied, last);
    return out;
}

bool holdsOverflow(const Json &value)
{
    if (value.is_string())
        return value.get_ref<const std::string &>() == kOverflowValue;
    if (value.is_structured()) {
        for (const Json &inner : value)
            if (holdsOverflow(inner))
                return true;
    }
    return false;
}

// Drops each outermost list element that holds a marker; true when a marker stands outside every list.
bool dropOverflowingElements(Json &value)
{
    if (value.is_array()) {
        std::size_t at = 0;
        for (auto it = value.begin(); it != value.end(); ++at) {
            if (holdsOverflow(*it)) {
                qWarning().noquote() << "JSON: skipping element" << at << "of a list: it holds a number out of range";
                it = value.erase(it);
            } else {
                ++it;
            }
        }
        return false;
    }
    if (value.is_object()) {
        bool outside = false;
        for (auto &[key, inner] : value.items())
            outside = dropOverflowingElements(inner) || outside;
        return outside;
    }
    return holdsOverflow(value);
}

Json parseRepaired(const char *first, const char *last, const JsonLimits &limits, QString *why);

} // namespace

Json parseBoundedJson(const char *first, const char *last, const JsonLimits &limits, QString *why)
{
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
    Json result = parseRepaired(repaired.text.data(), repaired.text.data() + repaired.text.size(), limits, why);
    if (repaired.overflows > 0 && !result.is_discarded() && dropOverflowingElements(result)) {
        if (why)
            *why = QStringLiteral("A number is out of range");
        return Json(Json::value_t::discarded);
    }
    return result;
}

namespace {

Json parseRepaired(const char *first, const char *last, const JsonLimits &limits, QString *why)
{
    Json result;
    BoundedBuilder builder(result, limits);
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
    return result;
}

} // namespace

} // namespace vorela
