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

#include "line_order.h"
#include "qml_warning_guard.h"
#include "screen_rig.h"

#include <QDirIterator>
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
    void outsideLines_data();
    void outsideLines();
    void fileFilters_data();
    void fileFilters();
    void qmlJoinsIsolateOutsideTexts();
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

void TestDisplayText::outsideLines_data()
{
    // The screen's own element (its QML, its properties), the item that shows the text, and the text.
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    const QString note = QStringLiteral("Nova Reed امروز با من قدم زد و ۳ کتاب خرید.");
    QTest::newRow("book title") << QByteArray("BookCard { width: 400; bookTitle: line }") << "bookTitle"
                                << QStringLiteral("The Night Garden");
    QTest::newRow("book title, mixed") << QByteArray("BookCard { width: 400; bookTitle: line }") << "bookTitle"
                                       << QStringLiteral("Nova Reed و پریسا ژاله");
    QTest::newRow("note, latin first") << QByteArray("NoteCard { width: 400; text: line }") << "noteText" << note;
    QTest::newRow("note, two paragraphs") << QByteArray("NoteCard { width: 400; text: line }") << "noteText"
                                          << QStringLiteral("Hello!\n") + note;
    QTest::newRow("note, override") << QByteArray("NoteCard { width: 400; text: line }") << "noteText"
                                    << QStringLiteral("\u202ENova Reed امروز.");
    QTest::newRow("own alarm") << QByteArray("OwnSoundTile { width: 400; selected: true; title: line }")
                               << "ownSoundTitle" << QStringLiteral("my_alarm");
}

void TestDisplayText::outsideLines()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, label);
    QFETCH(QString, text);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vorela\nItem { width: 400; height: 300; property string line\n"
                      "LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n"
                      + qml + " }",
                      QUrl());
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("line"), text}}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *item = root->findChild<QQuickItem *>(label);
    QVERIFY(item);
    const QString shown = item->property("text").toString();

    // On the card's reading side, whatever the first letter.
    QCOMPARE(item->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    const QFont font = item->property("font").value<QFont>();
    for (const QString &paragraph : shown.split(u'\n')) {
        testing::LineOrder line(paragraph, font);
        QVERIFY2(line.rightToLeft(), qPrintable(paragraph));
        const auto persianLetter = [](QChar c) { return isArabicLetter(c) && c.category() != QChar::Other_Format; };
        const bool persian = std::any_of(paragraph.cbegin(), paragraph.cend(), persianLetter);
        static const QRegularExpression latinWord(QStringLiteral("[A-Za-z_]+"));
        QList<testing::LineOrder::Span> latin;
        for (auto m = latinWord.globalMatch(paragraph); m.hasNext();) {
            const auto w = m.next();
            latin << line.span(w.capturedStart(), w.capturedEnd());
            // Each Latin word reads left to right.
            QVERIFY(line.span(w.capturedStart(), w.capturedStart() + 1).left
                    < line.span(w.capturedEnd() - 1, w.capturedEnd()).left);
        }
        qsizetype last = paragraph.size() - 1;
        while (last > 0 && paragraph.at(last).category() == QChar::Other_Format)
            --last;
        const auto stop = line.span(last, last + 1);
        const bool stopped = paragraph.at(last) == u'.' || paragraph.at(last) == u'!';
        if (persian) {
            // A mixed line reads from the right: its Latin start right of its Persian words, the full stop last
            // (leftmost).
            const qsizetype firstPersian = std::find_if(paragraph.cbegin(), paragraph.cend(), persianLetter) - paragraph.cbegin();
            QVERIFY(!latin.isEmpty());
            QVERIFY(testing::LineOrder::rightOf(latin.first(), line.span(firstPersian, paragraph.size())));
            if (stopped)
                QVERIFY(testing::LineOrder::rightOf(line.span(0, last), stop));
        } else {
            // A Latin line reads left to right inside itself, its punctuation after its words.
            for (qsizetype i = 1; i < latin.size(); ++i)
                QVERIFY(testing::LineOrder::rightOf(latin.at(i), latin.at(i - 1)));
            if (stopped)
                QVERIFY(testing::LineOrder::rightOf(stop, latin.last()));
        }
    }
    QVERIFY(!shown.contains(QChar(0x202E)));
}

void TestDisplayText::fileFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("globs");
    QTest::newRow("pictures") << QStringLiteral("تصویرها (*.jpg *.jpeg *.png *.webp *.bmp)") << QStringLiteral("تصویرها")
                              << QStringList{"*.jpg", "*.jpeg", "*.png", "*.webp", "*.bmp"};
    QTest::newRow("one pattern") << QStringLiteral("فایل‌های صوتی (*.mp3)") << QStringLiteral("فایل‌های صوتی")
                                 << QStringList{"*.mp3"};
}

void TestDisplayText::fileFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, description);
    QFETCH(QStringList, globs);
    const QString shown = displayFileFilter(filter);
    QCOMPARE(displayFileFilter(shown), shown);

    // Laid out in the dialog's font: the description right of the list, the list in its own order, each pattern
    // reading "*.jpg" from the left, the parentheses around it.
    testing::LineOrder line(shown, QFont(QStringLiteral("Vazirmatn"), 14));
    QVERIFY(line.rightToLeft());
    const qsizetype open = shown.lastIndexOf(u'(');
    QVERIFY(testing::LineOrder::rightOf(line.span(description), line.span(open, shown.size())));
    QVERIFY(testing::LineOrder::rightOf(line.span(shown.size() - 1, shown.size()), line.span(open + 1, shown.size() - 1)));
    QVERIFY(testing::LineOrder::rightOf(line.span(open + 1, shown.size() - 1), line.span(open, open + 1)));
    qsizetype from = open;
    testing::LineOrder::Span previous;
    for (const QString &glob : globs) {
        const qsizetype at = shown.indexOf(glob, from);
        QVERIFY(at > 0);
        const auto star = line.span(at, at + 1);
        const auto rest = line.span(at + 1, at + glob.size());
        QVERIFY2(testing::LineOrder::rightOf(rest, star), qPrintable(glob));
        if (!previous.empty())
            QVERIFY2(testing::LineOrder::rightOf(star, previous), qPrintable(glob));
        previous = rest;
        from = at + glob.size();
    }

    // Qt's own dialog still reads the patterns out of it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Dialogs
        FileDialog { property string filter; nameFilters: [filter] })",
                      QUrl());
    std::unique_ptr<QObject> dialog(component.create());
    QVERIFY2(dialog, qPrintable(component.errorString()));
    // (The chosen filter follows the list once it exists.)
    auto *selected = dialog->property("selectedNameFilter").value<QObject *>();
    QVERIFY(selected);
    dialog->setProperty("filter", shown);
    QCOMPARE(selected->property("globs").toStringList(), globs);
}

// No QML line joins a text that comes from outside (a profile, song, task, city or the service's quote) into a
// composed line with `+` but through DisplayText.isolated.
void TestDisplayText::qmlJoinsIsolateOutsideTexts()
{
    // (Regular expressions in plain literals: moc reads this file too.)
    static const QRegularExpression strings(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'"));
    static const QRegularExpression before(QStringLiteral("\\+\\s*([A-Za-z_][\\w.]*)(?![\\w.]*\\s*\\()"));
    static const QRegularExpression after(QStringLiteral("(?<![\\w.)])([A-Za-z_][\\w.]*)\\s*\\+(?![+=])"));
    static const QRegularExpression outside(QStringLiteral(
        "^(App\\.session\\.name|.*\\.(title|artistName|albumName|author|province|cityName|yearQuote\\w+)|artist|album)$"));
    QStringList faults;
    int files = 0;
    QDirIterator it(QStringLiteral(VORELA_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        int number = 0;
        for (const QString &raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
            ++number;
            QString line = raw.trimmed();
            if (line.startsWith(u"//") || line.startsWith(u"profileSignature:"))
                continue; // (the signature only tells a change of the profile, it is never shown)
            line.replace(strings, QStringLiteral("\"\""));
            for (const QRegularExpression *join : {&before, &after}) {
                for (auto m = join->globalMatch(line); m.hasNext();) {
                    const QString operand = m.next().captured(1);
                    if (outside.match(operand).hasMatch())
                        faults << QStringLiteral("%1:%2: %3").arg(QFileInfo(file.fileName()).fileName()).arg(number).arg(operand);
                }
            }
        }
    }
    QVERIFY(files > 50);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(TestDisplayText)
#include "tst_display_text.moc"
