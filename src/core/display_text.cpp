/*
 * Prepares outside texts for drawing in two passes: cleaned() drops unwanted characters and cuts
 * to the length limit, then balanced() repairs the direction isolates. displayText() and
 * displayFileName() run both passes and differ in whether tabs and newlines survive; displayLine()
 * and isolated() add marks of their own around such a result. displayFileFilter() stands apart: it
 * inserts one mark and neither cleans nor cuts.
 */
#include "core/display_text.h"

#include <algorithm>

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
    // A text over the limit starts with clean false and skips this scan, as it needs the rebuild
    // below in any case.
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        clean = !dropped(c) && !(oneLine && (c == u'\t' || c == u'\n'));
    }
    if (clean)
        return text;

    QString out;
    // The extra unit is for the ellipsis, which is added beyond maxChars.
    out.reserve(std::min(text.size(), maxChars + 1));
    bool cut = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        if (dropped(c))
            continue;
        if (oneLine && (c == u'\t' || c == u'\n'))
            c = u' ';
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // The limit counts what is kept, so a text that is too long only by its dropped characters
        // gets no ellipsis. With maxChars 5 and 4 units kept, an emoji (2 units) does not fit and
        // the cut falls before it.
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

constexpr char16_t kLri = 0x2066, kRli = 0x2067, kFsi = 0x2068, kPdi = 0x2069;

bool opensIsolate(char16_t c)
{
    return c == kLri || c == kRli || c == kFsi;
}

// The position of the PDI that closes the isolate opened at `open`, or -1.
qsizetype closingOf(const QString &text, qsizetype open)
{
    int depth = 0;
    // Counting depth tells one isolate around everything from two side by side: in FSI a PDI b FSI
    // c PDI the first closes at index 2, not at the end, so balanced() must not unwrap it.
    for (qsizetype i = open; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (opensIsolate(c))
            ++depth;
        else if (c == kPdi && --depth == 0)
            return i;
        else if (c == u'\n')
            return -1;
    }
    return -1;
}

QString balanced(const QString &text)
{
    const bool any = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return opensIsolate(c.unicode()) || c.unicode() == kPdi;
    });
    if (!any)
        return text;

    // A line break ends every isolate (it ends the paragraph): the open ones are closed before it.
    QString out;
    out.reserve(text.size() + 4);
    int depth = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == kPdi) {
            if (depth == 0)
                continue;
            --depth;
        } else if (opensIsolate(c)) {
            ++depth;
        } else if (c == u'\n') {
            out.append(QString(depth, QChar(kPdi)));
            depth = 0;
        }
        out.append(ch);
    }
    out.append(QString(depth, QChar(kPdi)));

    // An isolate around the whole text hides all its letters from the direction a line takes from its first
    // strong letter: unwrap it (and any directly inside it).
    while (out.size() >= 2 && opensIsolate(out.front().unicode()) && closingOf(out, 0) == out.size() - 1)
        out = out.mid(1, out.size() - 2);
    return out;
}

} // namespace

QString displayText(const QString &text, qsizetype maxChars)
{
    // Balancing has to come after the cut, which can take away a closing PDI. The PDIs it adds may
    // carry the result past maxChars.
    return balanced(cleaned(text, maxChars, false));
}

QString displayFileName(const QString &name, qsizetype maxChars)
{
    return balanced(cleaned(name, maxChars, true));
}

QString displayLine(const QString &text, qsizetype maxChars)
{
    constexpr char16_t kRlm = 0x200F;
    const QString shown = displayText(text, maxChars);
    if (shown.isEmpty())
        return shown;
    QString out;
    out.reserve(shown.size() + 8);
    for (const QStringView paragraph : QStringView(shown).split(u'\n')) {
        if (!out.isEmpty())
            out.append(u'\n');
        if (paragraph.isEmpty())
            continue;
        bool rightToLeft = false, leftToRight = false;
        // Read as whole code points, since half of a surrogate pair has no letter's direction of
        // its own.
        for (const char32_t c : paragraph.toUcs4()) {
            const QChar::Direction d = QChar::direction(c);
            rightToLeft = rightToLeft || d == QChar::DirR || d == QChar::DirAL;
            leftToRight = leftToRight || d == QChar::DirL;
        }
        out.append(QChar(kRlm));
        // Digits and punctuation set neither flag, so "12:30" gets the RLM but no isolate.
        const bool wrap = leftToRight && !rightToLeft;
        if (wrap)
            out.append(QChar(kLri));
        out.append(paragraph);
        if (wrap)
            out.append(QChar(kPdi));
    }
    return out;
}

QString displayFileFilter(const QString &filter)
{
    constexpr char16_t kLre = 0x202A;
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    // The last parentheses are taken, so a description may hold some of its own. Text after the
    // closing one means this is no pattern list, and an LRE already in place makes a second call
    // change nothing.
    if (open < 0 || close < open || !filter.mid(close + 1).trimmed().isEmpty()
        || (open > 0 && filter.at(open - 1) == QChar(kLre)))
        return filter;
    return filter.left(open) + QChar(kLre) + filter.mid(open);
}

QString isolated(const QString &name, qsizetype maxChars)
{
    // The inner text is balanced and on one line, so the final PDI closes this FSI. An empty name
    // still gives the two marks, so test for emptiness before calling.
    return QChar(kFsi) + displayFileName(name, maxChars) + QChar(kPdi);
}

} // namespace vorela

#include "moc_display_text.cpp"
