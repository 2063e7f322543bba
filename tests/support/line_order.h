#pragma once

// Where the parts of one line land when Qt lays it out as a QML Text does (its own direction detection, one line):
// for checks that a composed Persian line reads right to left with its outside name in one piece, by the x
// positions of its parts rather than by its characters.

#include <QFont>
#include <QString>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace vorela::testing {

class LineOrder
{
public:
    LineOrder(const QString &text, const QFont &font) : m_text(text)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        // A right-to-left line starts at its right end.
        m_rightToLeft = line.cursorToX(0) > line.cursorToX(int(text.size()));
        // Each character's ink as drawn: the glyphs Qt made of it, where it placed them (a character joined into
        // one glyph with its neighbour, as lam and alef, shares that glyph's extent).
        for (int i = 0; i < text.size(); ++i) {
            qreal left = 1e9, right = -1e9;
            for (const QGlyphRun &run : line.glyphRuns(i, 1)) {
                const QRectF ink = run.boundingRect();
                if (ink.isEmpty())
                    continue;
                left = std::min(left, ink.left());
                right = std::max(right, ink.right());
            }
            m_left.push_back(left);
            m_right.push_back(right);
        }
    }

    const QString &text() const { return m_text; }
    // The paragraph's direction, as the line's first strong letter outside any isolate gives it.
    bool rightToLeft() const { return m_rightToLeft; }

    struct Span
    {
        qreal left = 1e9, right = -1e9;
        bool empty() const { return right < left; }
    };
    // The visual extent of the characters [from, to) that draw something (controls and spaces left out).
    Span span(qsizetype from, qsizetype to) const
    {
        Span s;
        for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, m_text.size()); ++i) {
            const QChar c = m_text.at(i);
            if (c.isSpace() || c.category() == QChar::Other_Format || m_right[size_t(i)] < m_left[size_t(i)])
                continue;
            s.left = std::min(s.left, m_left[size_t(i)]);
            s.right = std::max(s.right, m_right[size_t(i)]);
        }
        return s;
    }
    // The extent of the first occurrence of `part` at or after `from`; empty when it is not there.
    Span span(const QString &part, qsizetype from = 0) const
    {
        const qsizetype at = m_text.indexOf(part, from);
        return at < 0 ? Span{} : span(at, at + part.size());
    }
    // Whether `a` lies wholly right of `b` (half a pixel of slack for joined glyphs).
    static bool rightOf(const Span &a, const Span &b) { return !a.empty() && !b.empty() && a.left >= b.right - 0.5; }

    // The first fault of a Persian line composed around the name at [nameStart, nameEnd): a line that is not right
    // to left, a Persian letter out of reading order (each left of the ones before it), one before the name that
    // is not right of it or one after it not left of it. Empty when there is none.
    QString fault(qsizetype nameStart, qsizetype nameEnd) const
    {
        if (!m_rightToLeft)
            return QStringLiteral("the line is laid out left to right");
        const Span name = span(nameStart, nameEnd);
        qreal previousLeft = 1e9, previousRight = 1e9;
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if ((i >= nameStart && i < nameEnd) || (c.direction() != QChar::DirAL && c.direction() != QChar::DirR))
                continue;
            const qreal left = m_left[size_t(i)], right = m_right[size_t(i)];
            if (right < left)
                continue;
            if (left > previousLeft + 0.5 || right > previousRight + 0.5)
                return QStringLiteral("letter %1 (%2) out of reading order").arg(i).arg(c);
            previousLeft = left;
            previousRight = right;
            if (name.empty())
                continue;
            if (i < nameStart && left < name.right - 0.5)
                return QStringLiteral("letter %1 (%2) before the name is not right of it").arg(i).arg(c);
            if (i >= nameEnd && right > name.left + 0.5)
                return QStringLiteral("letter %1 (%2) after the name is not left of it").arg(i).arg(c);
        }
        return {};
    }

private:
    QString m_text;
    bool m_rightToLeft = false;
    std::vector<qreal> m_left, m_right;
};

} // namespace vorela::testing
