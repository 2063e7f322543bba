/*
 * Puts the program's look in place once and reports which look is really in effect.
 * applyShippedLook works in a fixed order: style, application font name, the caller's step, then
 * the font files. The reporting functions change nothing; they ask Qt what it resolved and compare
 * that with the same list of bundled families.
 */
#include "core/theme/shipped_look.h"

#include "core/theme/fonts.h"
#include "core/theme/quick_style.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <algorithm>

namespace vorela::theme {

namespace {

QStringList bundledFamilies()
{
    return {QString::fromLatin1(fonts::text), QString::fromLatin1(fonts::iconsOutlined),
            QString::fromLatin1(fonts::iconsFilled)};
}

// Walks the item tree depth first and appends each new family to `out`. A hidden item ends the
// walk for its whole subtree.
void collectFamilies(const QQuickItem *item, QStringList &out)
{
    if (!item->isVisible())
        return;
    // Text, Label, TextField, TextEdit: every item that draws text has a `text` and a `font`.
    const QMetaObject *meta = item->metaObject();
    // Properties are looked up by name because the text items share no public C++ type. Empty text
    // draws nothing, so its font is not counted.
    if (meta->indexOfProperty("text") >= 0 && meta->indexOfProperty("font") >= 0
        && !item->property("text").toString().isEmpty()) {
        const QVariant font = item->property("font");
        if (font.canConvert<QFont>()) {
            // QFontInfo gives the family actually matched, not the one asked for: if Vazirmatn is
            // absent, the substitute's name is recorded, which foreignFamilies then picks out.
            const QString family = QFontInfo(font.value<QFont>()).family();
            if (!out.contains(family))
                out.append(family);
        }
    }
    for (const QQuickItem *child : item->childItems())
        collectFamilies(child, out);
}

} // namespace

void applyShippedLook(const std::function<void()> &styled)
{
    static bool applied = false;
    if (applied)
        return;
    // Set before the work starts, so a call made from inside `styled` returns at once instead of
    // starting over.
    applied = true;
    useProjectStyle();
    // The style's theme takes the application font as its imports resolve: it must already be Vazirmatn then.
    fonts::nameApplicationFont();
    if (styled)
        styled();
    fonts::load();
}

bool LookInUse::isShipped() const
{
    // One missing icon family is enough to make this false, even when style and text font are
    // right.
    return style == QLatin1String(kQuickStyle) && textFamily == QLatin1String(fonts::text) && missingFamilies.isEmpty();
}

QString LookInUse::describe() const
{
    QString line = QStringLiteral("style %1, text %2").arg(style.isEmpty() ? QStringLiteral("(Qt's default)") : style,
                                                          textFamily);
    if (!missingFamilies.isEmpty())
        line += QStringLiteral(", missing ") + missingFamilies.join(QStringLiteral(" + "));
    return line;
}

LookInUse lookInUse()
{
    LookInUse look;
    look.style = QQuickStyle::name();
    look.textFamily = QFontInfo(QGuiApplication::font()).family();
    const QStringList known = QFontDatabase::families();
    for (const QString &family : bundledFamilies()) {
        if (!known.contains(family))
            look.missingFamilies.append(family);
    }
    return look;
}

QStringList familiesShown(QQuickWindow *window)
{
    QStringList out;
    if (!window)
        return out;
    // Starts from the content item's parent when it has one, so that items beside the content item
    // are walked too.
    const QQuickItem *root = window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                                 : window->contentItem();
    collectFamilies(root, out);
    std::sort(out.begin(), out.end());
    return out;
}

QStringList foreignFamilies(const QStringList &families)
{
    const QStringList bundled = bundledFamilies();
    QStringList out;
    for (const QString &family : families) {
        if (!bundled.contains(family))
            out.append(family);
    }
    return out;
}

} // namespace vorela::theme
