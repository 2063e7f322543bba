// The profile's name from the service in the lines the screens compose around it, in the real window: the
// welcome heading, the today greeting, the settings card's name and details line, and the avatar's letter. Names
// in Latin and Persian letters and names carrying direction controls (an override, an unclosed isolate, a stray
// close) are laid out as the screens' Text items lay them out; each line is checked by where its parts land: the
// line right to left, the name one piece, the Persian words right and left of it in reading order.

#include "app_window_rig.h"
#include "core/display_text.h"
#include "core/theme/fonts.h"
#include "line_order.h"
#include "state/shared/session_controller.h"

#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using testing::LineOrder;

namespace {

constexpr char16_t kFsi = 0x2068, kPdi = 0x2069;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QFont fontOf(QQuickItem *item)
{
    return item->property("font").value<QFont>();
}

// The name's isolate in `line`: [after its FSI, its PDI).
std::pair<qsizetype, qsizetype> isolateOf(const QString &line)
{
    const qsizetype start = line.indexOf(QChar(kFsi));
    if (start < 0)
        return {-1, -1};
    int depth = 0;
    for (qsizetype i = start; i < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        if (c >= 0x2066 && c <= 0x2068)
            ++depth;
        else if (c == kPdi && --depth == 0)
            return {start + 1, i};
    }
    return {start + 1, line.size()};
}

} // namespace

class TestComposedLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        fonts::load();
    }

    void profileName_data()
    {
        QTest::addColumn<QString>("name");
        // What the screens show of the name, and the letter of the avatar.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << u("Sara") << u("Sara") << u("S");
        QTest::newRow("persian") << u("سارا") << u("سارا") << u("س");
        QTest::newRow("override and open isolate")
            << u("\u202Edrawkcab \u2067Sara") << u("drawkcab \u2067Sara\u2069") << u("d");
        QTest::newRow("override first") << u("\u202E\u2067Sara") << u("Sara") << u("S");
        QTest::newRow("stray close and embedding") << u("\u2069Nova\u202B Reed") << u("Nova\u202B Reed") << u("N");
        QTest::newRow("mixed, latin first") << u("Nova رضایی") << u("Nova رضایی") << u("N");
    }
    void profileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, initial);

        // Signed in with the name, the welcome screen not yet seen.
        testing::AppWindowRig ui(false);
        ui.rig.store->set(QStringLiteral("theme_choice"), "light");
        UserProfile profile;
        profile.id = QStringLiteral("u1");
        profile.phone = QStringLiteral("+989121234567");
        profile.name = name;
        profile.age = 25;
        // (After the session's own start, which finds no account on this machine.)
        QTRY_VERIFY(!ui.rig.services->session().isLoading());
        ui.rig.services->session().onLoggedIn(profile);
        QCOMPARE(ui.rig.services->session().name(), shown);
        ui.router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
        ui.router->setProfile(true, true);
        ui.load(false);
        QVERIFY(ui.window);
        ui.window->resize(1000, 800);
        ui.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        // The welcome heading: the name first (rightmost), then "عزیز، به Vorela خوش آمدی".
        QTRY_VERIFY(ui.find("welcomeGreeting") && ui.find("welcomeGreeting")->isVisible());
        QQuickItem *heading = ui.find("welcomeGreeting");
        QString line = heading->property("text").toString();
        auto [from, to] = isolateOf(line);
        QVERIFY2(from > 0, qPrintable(line));
        QCOMPARE(line.mid(from, to - from), shown);
        LineOrder welcome(line, fontOf(heading));
        QVERIFY2(welcome.fault(from, to).isEmpty(), qPrintable(welcome.fault(from, to)));
        QVERIFY(LineOrder::rightOf(welcome.span(from, to), welcome.span(u("عزیز"))));
        QVERIFY(LineOrder::rightOf(welcome.span(u("به")), welcome.span(u("Vorela"))));
        QVERIFY(LineOrder::rightOf(welcome.span(u("Vorela")), welcome.span(u("خوش"))));
        ui.shoot(QStringLiteral("composed-welcome-") + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-'));
        ui.router->welcomeDone();

        // The today greeting: "سلام", the name, the leaf.
        QTRY_VERIFY(ui.find("dayTitle") && ui.find("dayTitle")->isVisible());
        QQuickItem *greeting = ui.find("dayTitle");
        line = greeting->property("text").toString();
        std::tie(from, to) = isolateOf(line);
        QVERIFY2(from > 0, qPrintable(line));
        LineOrder today(line, fontOf(greeting));
        QVERIFY2(today.fault(from, to).isEmpty(), qPrintable(today.fault(from, to)));
        QVERIFY(LineOrder::rightOf(today.span(u("سلام")), today.span(from, to)));
        QCOMPARE(greeting->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));

        // The avatar draws the name's first visible letter.
        QQuickItem *letter = ui.find("avatarInitial");
        QVERIFY(letter);
        QCOMPARE(letter->property("text").toString(), initial);
        QVERIFY(letter->property("contentWidth").toReal() > 1);

        // The settings card: the name alone, on the reading side; the details line "name، ۲۵ سال".
        QMetaObject::invokeMethod(ui.find("mainShell"), "openTab", Q_ARG(QVariant, QStringLiteral("settings")));
        QTRY_VERIFY(ui.find("accountName") && ui.find("accountName")->isVisible());
        QQuickItem *account = ui.find("accountName");
        QCOMPARE(account->property("text").toString(), displayLine(shown));
        QCOMPARE(account->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        QVERIFY(LineOrder(account->property("text").toString(), fontOf(account)).rightToLeft());
        QQuickItem *row = ui.find("profileRow");
        QVERIFY(row);
        line = row->property("value").toString();
        std::tie(from, to) = isolateOf(line);
        QVERIFY2(from > 0, qPrintable(line));
        LineOrder details(line, fontOf(row));
        QVERIFY2(details.fault(from, to).isEmpty(), qPrintable(details.fault(from, to)));
        QVERIFY(LineOrder::rightOf(details.span(from, to), details.span(u("۲۵"))));
        QVERIFY(LineOrder::rightOf(details.span(u("۲۵")), details.span(u("سال"))));
        ui.shoot(QStringLiteral("composed-settings-") + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-'));
    }
};

QTEST_MAIN(TestComposedLines)
#include "tst_composed_lines.moc"
