#pragma once

// Parsing JSON text that comes from outside the program: the service's answers, the keyring, the token file,
// alarm payloads. Limits are checked while parsing, so a hostile text is refused as soon as it passes one,
// before it costs more memory or time than the limit allows; what it built so far is dropped.
#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace vorela {

struct JsonLimits
{
    int maxNesting = 64;            // lists and maps inside each other; the box refuses deeper values anyway
    std::size_t maxMembers = 10000; // entries of one map (lists are bounded by the text's own size cap)
    // The service's answers only: text that is not UTF-8 (and lone surrogate escapes) inside strings reads as
    // U+FFFD, and a number past a double drops the outermost list element (the record) that holds it, or refuses
    // the text when no list holds it; one console line gives the count of dropped elements. A number too small
    // for a double reads as zero, in both modes. Texts the program wrote itself (the token file, the keyring,
    // alarm payloads, the lock file) stay strict: damage refuses them.
    bool repairServiceText = false;
};

// The value, or a discarded value (is_discarded()) when the text is not JSON or passes a limit; `why` then says
// which (English, for the console). A NUL byte anywhere makes the text not JSON (never the end of it). Time is
// linear in the text's length, and no byte outside [first, last) is read.
Json parseBoundedJson(const char *first, const char *last, const JsonLimits &limits = {}, QString *why = nullptr);
inline Json parseBoundedJson(const QByteArray &text, const JsonLimits &limits = {}, QString *why = nullptr)
{
    return parseBoundedJson(text.constData(), text.constData() + text.size(), limits, why);
}
inline Json parseBoundedJson(const std::string &text, const JsonLimits &limits = {}, QString *why = nullptr)
{
    return parseBoundedJson(text.data(), text.data() + text.size(), limits, why);
}

} // namespace vorela
