// Texts from outside as the screens draw them: cleaned, their isolates balanced, and isolated inside the Persian
// lines composed around them, laid out the way a QML Text lays them out (its own direction detection, the
// application's Vazirmatn font): the line is right to left, the name stays one piece and the Persian words keep
// their order. The compositions are the ones the screens show, in C++ and in QML.

#include "core/display_text.h"
#include "services/music/music_texts.h"
#include "state/journal/journal_sheets.h"
#include "state/journal/journal_texts.h"
#include "state/music/background_music_texts.h"
#include "state/music/music_texts.h"
#include "state/task/task_texts.h"
#include "state/task/task_tile.h"

#include "qml_warning_guard.h"
#include "screen_rig.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <functional>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace std::chrono_literals;

namespace {

using Compose = std::function<QString(const QString &name)>;

constexpr char16_t kLri = 0x2066, kRli = 0x2067, kFsi = 0x2068, kPdi = 0x2069;

bool isArabicLetter(QChar c)
{
    return c.direction() == QChar::DirAL || c.direction() == QChar::DirR;
}

// The visual span [left, right) of each logical character of `text` on one line.
struct Spans
{
    std::vector<qreal> left, right;
};

Spans layOut(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    Spans spans;
    for (int i = 0; i < text.size(); ++i) {
        const qreal a = line.cursorToX(i, QTextLine::Leading);
        const qreal b = line.cursorToX(i, QTextLine::Trailing);
        spans.left.push_back(std::min(a, b));
        spans.right.push_back(std::max(a, b));
    }
    return spans;
}

} // namespace

class TestDisplayText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleaned_data();
    void cleaned();
    void persianLines_data();
    void persianLines();
};

void TestDisplayText::initTestCase()
{
    testing::prepareQuickTests();
}

void TestDisplayText::cleaned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("My Song") << QStringLiteral("My Song");
    QTest::newRow("override dropped") << QStringLiteral("a\u202Egnp.exe") << QStringLiteral("agnp.exe");
    QTest::newRow("stray PDI dropped") << QStringLiteral("ab\u2069c") << QStringLiteral("abc");
    QTest::newRow("open isolate closed") << QStringLiteral("ab \u2067ج") << QStringLiteral("ab \u2067ج\u2069");
    QTest::newRow("closed before a line break") << QStringLiteral("\u2066a\nب") << QStringLiteral("\u2066a\u2069\nب");
    QTest::newRow("whole-text isolate unwrapped") << QStringLiteral("\u2067\u2066سلام\u2069\u2069") << QStringLiteral("سلام");
    QTest::newRow("inner isolates kept") << QStringLiteral("\u2066a\u2069 b \u2067ج\u2069") << QStringLiteral("\u2066a\u2069 b \u2067ج\u2069");
}

void TestDisplayText::cleaned()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(displayText(text), shown);
    // The isolated form is the shown one on one line, between FSI and PDI.
    QCOMPARE(isolated(text), QChar(kFsi) + displayFileName(text) + QChar(kPdi));
}

void TestDisplayText::persianLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("inQml");

    // Each composed line, its Persian text before and after the name (the rest is the name).
    struct Line
    {
        const char *tag;
        QString prefix, suffix;
        bool qml;
    };
    const QString quoteOpen = VORELA_JT(quoteOpen);
    const QStringList playsNow = QString::fromUtf8(backgroundmusictexts::playsNow).split(QStringLiteral("%1"));
    const Line lines[] = {
        {"cannot open", QStringLiteral("«"), QStringLiteral("» باز نشد"), false},
        {"plays now", playsNow.value(0), playsNow.value(1), false},
        {"page question", quoteOpen, VORELA_JT(pageQuestion), false},
        {"playlist delete (QML)", QString::fromUtf8(musicscreentexts::deleteQuestionPrefix),
         QString::fromUtf8(musicscreentexts::deleteQuestionSuffix), true},
        {"pinned", VORELA_TT(pinnedPrefix), VORELA_TT(pinnedSuffix), false},
    };
    const std::pair<const char *, QString> names[] = {
        {"latin", QStringLiteral("My Song")},
        {"persian", QStringLiteral("آهنگ من")},
        {"mixed", QStringLiteral("Track ۲ از Album")},
        {"stray isolates", QStringLiteral("\u2069Bad\u2066 name\u2067")},
    };
    for (const Line &line : lines) {
        for (const auto &[nameTag, name] : names)
            QTest::addRow("%s, %s", line.tag, nameTag) << name << line.prefix << line.suffix << line.qml;
    }
}

void TestDisplayText::persianLines()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(bool, inQml);

    // The line as the program composes it.
    QString line;
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    if (tag.startsWith(u"cannot open"))
        line = musictexts::cannotOpen(name);
    else if (tag.startsWith(u"plays now"))
        line = QString::fromUtf8(backgroundmusictexts::playsNow).arg(isolated(name));
    else if (tag.startsWith(u"page question"))
        line = JournalSheets().pageQuestion(name);
    else if (tag.startsWith(u"pinned"))
        line = tiletexts::pinMessage(false, name);

    // A Text as the screens have it, for its own direction detection (and, for the QML lines, the composition).
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Vorela
        Text {
            property string name
            property string prefix
            property string suffix
            property string line
            property bool composeHere: false
            width: 2000
            font.family: "Vazirmatn"
            textFormat: Text.PlainText
            // The screens' own composition (the playlist's delete question), or the line made in C++.
            text: composeHere ? MusicTexts.deleteQuestionPrefix + DisplayText.isolated(name) + MusicTexts.deleteQuestionSuffix
                              : line
        })",
                      QUrl());
    std::unique_ptr<QObject> text(component.createWithInitialProperties(
        {{QStringLiteral("name"), name}, {QStringLiteral("prefix"), prefix}, {QStringLiteral("suffix"), suffix}, {QStringLiteral("line"), line},
         {QStringLiteral("composeHere"), inQml}}));
    QVERIFY2(text, qPrintable(component.errorString()));
    line = text->property("text").toString();
    QCOMPARE(line, prefix + isolated(name) + suffix);
    QCOMPARE(text->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));

    // Laid out in the same font: every Persian letter outside the name stands left of those before it, the name
    // is one run that no other letter enters, right of what follows it and left of what comes before it.
    const qsizetype nameStart = line.indexOf(QChar(kFsi)) + 1;
    const qsizetype nameEnd = line.lastIndexOf(QChar(kPdi));
    QVERIFY(nameStart > 0 && nameEnd >= nameStart);
    const Spans spans = layOut(line, QFont(QStringLiteral("Vazirmatn"), 14));
    qreal nameLeft = 1e9, nameRight = -1e9;
    for (qsizetype i = nameStart; i < nameEnd; ++i) {
        const char16_t c = line.at(i).unicode();
        if (c == kLri || c == kRli || c == kFsi || c == kPdi || line.at(i).isSpace())
            continue;
        nameLeft = std::min(nameLeft, spans.left[size_t(i)]);
        nameRight = std::max(nameRight, spans.right[size_t(i)]);
    }
    // (Letters joined into one glyph, as lam and alef, share its span: edges may stay, never move right.)
    qreal previousLeft = 1e9, previousRight = 1e9;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if ((i >= nameStart && i < nameEnd) || !isArabicLetter(line.at(i)))
            continue;
        const qreal left = spans.left[size_t(i)], right = spans.right[size_t(i)];
        QVERIFY2(left <= previousLeft + 0.5 && right <= previousRight + 0.5,
                 qPrintable(QStringLiteral("letter %1 out of order").arg(i)));
        previousLeft = left;
        previousRight = right;
        if (i < nameStart)
            QVERIFY2(left >= nameRight - 0.5, qPrintable(QStringLiteral("letter %1 before the name is not right of it").arg(i)));
        else
            QVERIFY2(right <= nameLeft + 0.5, qPrintable(QStringLiteral("letter %1 after the name is not left of it").arg(i)));
    }
}

QTEST_MAIN(TestDisplayText)
#include "tst_display_text.moc"
