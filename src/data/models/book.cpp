/*
 * Copies, measures and converts a book's reading record. Reading keeps the page numbers as they
 * come, even when they disagree, so copyWith and progress each do their own clamping. A book read
 * at page 250 of 200 keeps 250 until copyWith brings it down to 200.
 */
#include "data/models/book.h"

#include "data/models/json_fields.h"

#include <algorithm>

namespace vorela {

Book Book::copyWith(const Changes &c) const
{
    Book out = *this;
    if (c.title)
        out.title = *c.title;
    if (c.author)
        out.author = *c.author;
    if (c.totalPages)
        out.totalPages = *c.totalPages;
    if (c.currentPage)
        out.currentPage = *c.currentPage;
    // An absent value means no change, so a copy can gain or replace a deletion time but never
    // lose one.
    if (c.deletedAt)
        out.deletedAt = c.deletedAt;
    // A negative total (only the service can send one) leaves no range to clamp into: the page becomes 0.
    out.currentPage = std::clamp(out.currentPage, 0, std::max(out.totalPages, 0));
    return out;
}

double Book::progress() const
{
    if (totalPages < 1)
        return 0.0;
    // Both numbers become doubles first, since an integer division would drop the fraction: page
    // 30 of 120 gives 0.25. The clamp covers unclamped pages as read, so 250 of 200 gives 1.0.
    return std::clamp(double(currentPage) / double(totalPages), 0.0, 1.0);
}

Json Book::toJson() const
{
    Json map = Json::object();
    map["id"] = vorela::toJson(id);
    map["title"] = vorela::toJson(title);
    map["author"] = vorela::toJson(author);
    map["totalPages"] = totalPages;
    map["currentPage"] = currentPage;
    map["writtenAt"] = toJsonUtc(writtenAt);
    map["deletedAt"] = toJsonUtc(deletedAt);
    return map;
}

Book Book::fromJson(const Json &map)
{
    const FieldReader in(map, "Book");
    Book out;
    out.id = in.requiredText("id");
    out.title = in.requiredText("title");
    out.author = in.text("author", QString());
    out.totalPages = in.requiredInteger("totalPages");
    out.currentPage = in.integer("currentPage", 0);
    out.writtenAt = in.requiredDateTime("writtenAt");
    out.deletedAt = in.optionalDateTime("deletedAt");
    return out;
}

} // namespace vorela
