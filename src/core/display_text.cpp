#include "core/display_text.h"

namespace vorela {

namespace {

bool dropped(char16_t c)
{
    if (c == u'\t' || c == u'\n')
        return false;
    return c < 0x20 || c == 0x7F || c == 0x202D || c == 0x202E;
}

QString cleaned(const QString &text, qsizetype maxChars, bool oneLine)
{
    // Most texts need nothing: answer the same (shared) string without copying.
    bool clean = text.size() <= maxChars;
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        clean = !dropped(c) && !(oneLine && (c == u'\t' || c == u'\n'));
    }
    if (clean)
        return text;

    QString out;
    out.reserve(std::min(text.size(), maxChars + 1));
    bool cut = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        if (dropped(c))
            continue;
        if (oneLine && (c == u'\t' || c == u'\n'))
            c = u' ';
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (out.size() + (pair ? 2 : 1) > maxChars) {
            cut = true;
            break;
        }
        out.append(QChar(c));
        if (pair)
            out.append(text.at(++i));
    }
    if (cut)
        out.append(QChar(0x2026));
    return out;
}

} // namespace

QString displayText(const QString &text, qsizetype maxChars)
{
    return cleaned(text, maxChars, false);
}

QString displayFileName(const QString &name, qsizetype maxChars)
{
    return cleaned(name, maxChars, true);
}

} // namespace vorela
