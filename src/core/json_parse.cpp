#include "core/json_parse.h"

#include <algorithm>
#include <string_view>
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

} // namespace

Json parseBoundedJson(const char *first, const char *last, const JsonLimits &limits, QString *why)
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

} // namespace vorela
