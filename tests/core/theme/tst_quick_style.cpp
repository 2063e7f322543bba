// The project's Quick Controls style, read from the controls of a small sheet as every screen gets them (no
// screen sets these itself): fields, the three buttons, check box, radio buttons, switch, progress bar, chips,
// the segmented button, tool tips (the shared one of `ToolTip.text` too), popups, menus, dialogs with their
// standard buttons and their dim, in both palettes, and repainted at once when the palette changes under an
// open dialog.

#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "core/theme/quick_style.h"

#include "screen_rig.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {
const QByteArray kSheet = R"(
    Column {
        objectName: "sheet"
        spacing: 8
        readonly property Item yesButton: ask.standardButton(Dialog.Yes)
        TextField { objectName: "field"; width: 240 }
        TextField { objectName: "ltrField"; width: 240; LayoutMirroring.enabled: false }
        ComboBox { objectName: "combo"; width: 240; model: ["یک", "دو"] }
        Button { objectName: "filled"; text: "ذخیره"; highlighted: true }
        Button { objectName: "outlined"; text: "ویرایش" }
        Button { objectName: "textButton"; text: "انصراف"; flat: true }
        Button { objectName: "dangerButton"; text: "حذف همیشگی حساب"; highlighted: true; danger: true }
        Button { objectName: "dangerOutlined"; text: "برداشت"; danger: true }
        CheckBox { objectName: "dangerCheck"; checked: true; danger: true }
        TextField { objectName: "dangerField"; width: 240; danger: true }
        CheckBox { objectName: "bareCheck" }
        CheckBox { objectName: "check"; checked: true; text: "انجام شد" }
        RadioButton { objectName: "radio"; checked: true; text: "روشن" }
        RadioButton { objectName: "radioOff"; text: "تیره" }
        Switch { objectName: "switch"; checked: true }
        Row {
            Switch { objectName: "labelledSwitch"; text: "اعلان‌ها" }
            RadioButton { objectName: "labelledRadio"; text: "عصر" }
            CheckBox { objectName: "labelledCheck"; text: "مانده" }
            CheckBox {
                objectName: "wrappedCheck"
                width: 160
                wrapMode: Text.Wrap
                text: "متوجه شدم؛ می‌خواهم حسابم برای همیشه حذف شود."
            }
        }
        ProgressBar { objectName: "progress"; value: 0.4; width: 200 }
        Row {
            spacing: 8
            Chip { objectName: "chip"; text: "امروز" }
            Chip { objectName: "chosenChip"; text: "هفته"; selected: true; checkMark: true }
        }
        SegmentedButton {
            objectName: "segmented"
            width: 300
            namePrefix: "part_"
            current: "light"
            segments: [{ value: "dark", label: "تیره" }, { value: "light", label: "روشن" }]
        }
        Item { objectName: "tipOwner"; width: 40; height: 20; ToolTip.text: "راهنما" }
        ToolTip { objectName: "tip"; text: "راهنما" }
        Popup { objectName: "popup" }
        Menu { objectName: "menu" }
        Menu {
            objectName: "itemsMenu"
            MenuItem { objectName: "editItem"; text: "ویرایش" }
            MenuItem { objectName: "latinItem"; text: "Edit" }
        }
        Dialog { objectName: "dialog"; title: "پرسش"; width: 700; modal: true; parent: Overlay.overlay; anchors.centerIn: parent }
        Dialog { objectName: "second"; width: 300; modal: true; parent: Overlay.overlay }
        Dialog { id: ask; objectName: "ask"; standardButtons: Dialog.Yes | Dialog.No; parent: Overlay.overlay }
        TimePickerDialog { objectName: "picker"; title: "ساعت" }
        Dialog {
            objectName: "listDialog"
            modal: true
            parent: Overlay.overlay
            ComboBox { objectName: "longCombo"; width: 200; model: 60 }
        }
    }
)";

using PaletteColor = QColor AppPalette::*;
} // namespace

Q_DECLARE_METATYPE(PaletteColor)

class TestQuickStyle : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        AppColors::instance().setPalette(AppPalette::dark());
        m_rig = std::make_unique<ScreenRig>(QDateTime(QDate(2025, 10, 15), QTime(9, 0)));
        QVERIFY(m_rig->show(kSheet, 800, 700));
    }
    void cleanup()
    {
        m_rig.reset();
        AppColors::instance().setPalette(AppPalette::dark());
    }

    // Each row: a control, the part of it to read ("" for the control, a property such as "background", then
    // "/name" for a child of that part), a property, and the value: a palette colour, or one for both palettes.
    void controlTable_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("property");
        QTest::addColumn<PaletteColor>("paletteColor");
        QTest::addColumn<QVariant>("fixed");
        const QVariant none;
        const auto colour = [&](const char *row, const char *control, const char *part, const char *property,
                                PaletteColor c) {
            QTest::newRow(row) << control << part << property << c << none;
        };
        const auto value = [&](const char *row, const char *control, const char *part, const char *property,
                               QVariant v) { QTest::newRow(row) << control << part << property << PaletteColor() << v; };
        colour("field fill", "field", "background", "color", &AppPalette::surfaceRaised);
        colour("field line", "field", "background", "border.color", &AppPalette::border);
        value("field radius", "field", "background", "radius", 12.0);
        colour("field hint", "field", "", "placeholderTextColor", &AppPalette::muted2);
        colour("field text", "field", "", "color", &AppPalette::text);
        // An empty field's caret and hint stand at its start: the right, unless the field is laid out left to right.
        value("empty field starts right", "field", "", "effectiveHorizontalAlignment", int(Qt::AlignRight));
        value("left-to-right field starts left", "ltrField", "", "effectiveHorizontalAlignment", int(Qt::AlignLeft));
        colour("drop-down fill", "combo", "background", "color", &AppPalette::surfaceRaised);
        value("drop-down radius", "combo", "background", "radius", 12.0);
        colour("drop-down list", "combo", "popup.background", "color", &AppPalette::surface);
        value("filled padding across", "filled", "", "leftPadding", 20.0);
        value("filled padding down", "filled", "", "topPadding", 14.0);
        value("filled fill", "filled", "background", "color", QColor(fixedcolors::accent));
        value("filled text", "filled", "", "contentColor", QColor(Qt::black));
        value("filled bold", "filled", "", "font.bold", true);
        value("filled radius", "filled", "background", "radius", 12.0);
        value("danger fill", "dangerButton", "background", "color", QColor(fixedcolors::danger));
        value("danger text", "dangerButton", "", "contentColor", QColor(Qt::white));
        value("danger outline", "dangerOutlined", "background", "border.color", QColor(fixedcolors::danger));
        value("danger outlined text", "dangerOutlined", "", "contentColor", QColor(fixedcolors::danger));
        value("danger tick", "dangerCheck", "indicator", "color", QColor(fixedcolors::danger));
        value("danger field focus", "dangerField", "", "tone", QColor(fixedcolors::danger));
        value("bare check box width", "bareCheck", "", "implicitWidth", 36.0);
        value("outlined line", "outlined", "background", "border.width", 1.0);
        value("outlined line colour", "outlined", "background", "border.color", QColor(fixedcolors::accent));
        colour("outlined text", "outlined", "", "contentColor", &AppPalette::primaryLight);
        colour("text button", "textButton", "", "contentColor", &AppPalette::primaryLight);
        value("check fill", "check", "indicator", "color", QColor(fixedcolors::accent));
        value("check tick", "check", "indicator/checkMark", "color", QColor(Qt::black));
        colour("check box line", "check", "indicator", "border.color", &AppPalette::muted2);
        value("switch thumb", "switch", "indicator/switchThumb", "color", QColor(fixedcolors::accent));
        colour("switch track", "switch", "indicator", "color", &AppPalette::primaryDark);
        colour("progress track", "progress", "background", "color", &AppPalette::border);
        value("progress value", "progress", "contentItem/progressValue", "color", QColor(fixedcolors::accent));
        value("dialog width cap", "dialog", "", "width", 480.0);
        value("narrow dialog kept", "second", "", "width", 300.0);
        colour("dialog fill", "dialog", "background", "color", &AppPalette::surface);
        value("radio on", "radio", "indicator", "border.color", QColor(fixedcolors::accent));
        colour("radio off", "radioOff", "indicator", "border.color", &AppPalette::muted2);
        colour("chip fill", "chip", "background", "color", &AppPalette::surfaceRaised);
        colour("chip line", "chip", "background", "border.color", &AppPalette::border);
        colour("chip label", "chip", "contentItem/chipLabel", "color", &AppPalette::textSoft);
        value("chip tick hidden", "chip", "contentItem/chipCheckMark", "visible", false);
        colour("chosen chip fill", "chosenChip", "background", "color", &AppPalette::primaryDark);
        colour("chosen chip label", "chosenChip", "contentItem/chipLabel", "color", &AppPalette::primaryPale);
        colour("chosen chip tick", "chosenChip", "contentItem/chipCheckMark", "color", &AppPalette::primaryPale);
        colour("segment chosen fill", "part_light", "background", "color", &AppPalette::primaryDark);
        colour("segment chosen text", "part_light", "", "contentColor", &AppPalette::primaryPale);
        value("segment other fill", "part_dark", "background", "color", QColor(Qt::transparent));
        colour("segment other text", "part_dark", "", "contentColor", &AppPalette::textSoft);
        colour("segmented outline", "segmented", "background", "border.color", &AppPalette::border);
        value("segments share the width", "part_dark", "", "width", 150.0);
        colour("tool tip fill", "tip", "background", "color", &AppPalette::surfaceRaised);
        colour("tool tip text", "tip", "contentItem", "color", &AppPalette::text);
        colour("shared tool tip fill", "tipOwner", "ToolTip.toolTip/toolTipBackground", "color", &AppPalette::surfaceRaised);
        colour("shared tool tip text", "tipOwner", "ToolTip.toolTip/toolTipText", "color", &AppPalette::text);
        colour("popup fill", "popup", "background", "color", &AppPalette::surface);
        colour("menu fill", "menu", "background", "color", &AppPalette::surface);
        value("standard button is a text button", "sheet", "yesButton", "flat", true);
        colour("standard button text", "sheet", "yesButton", "contentColor", &AppPalette::primaryLight);
    }
    void controlTable()
    {
        QFETCH(QString, control);
        QFETCH(QString, part);
        QFETCH(QString, property);
        QFETCH(PaletteColor, paletteColor);
        QFETCH(QVariant, fixed);
        for (const AppPalette &palette : {AppPalette::dark(), AppPalette::lightPalette()}) {
            AppColors::instance().setPalette(palette);
            QObject *target = partOf(control, part);
            QVERIFY2(target, qPrintable(control + QLatin1Char(' ') + part));
            const QVariant read = QQmlProperty::read(target, property, qmlContext(target));
            const QVariant expected = paletteColor ? QVariant(palette.*paletteColor) : fixed;
            if (expected.typeId() == QMetaType::QColor)
                QCOMPARE(read.value<QColor>(), expected.value<QColor>());
            else if (expected.typeId() == QMetaType::Double)
                QCOMPARE(read.toDouble(), expected.toDouble());
            else if (expected.typeId() == QMetaType::Int)
                QCOMPARE(read.toInt(), expected.toInt());
            else
                QCOMPARE(read, expected);
        }
    }

    // A labelled switch, radio button or check box draws its text beside the indicator, never under it: in the
    // theme's text colour and Vazirmatn, at the start of the line, left of the indicator in the right-to-left
    // layout, with room for the whole text; a check box asked to wrap takes a narrow width in more lines.
    void labelStandsBesideTheIndicator_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("switch") << "labelledSwitch" << QStringLiteral("اعلان‌ها") << false;
        QTest::newRow("radio button") << "labelledRadio" << QStringLiteral("عصر") << false;
        QTest::newRow("check box") << "labelledCheck" << QStringLiteral("مانده") << false;
        QTest::newRow("wrapping check box") << "wrappedCheck"
                                            << QStringLiteral("متوجه شدم؛ می‌خواهم حسابم برای همیشه حذف شود.") << true;
    }
    void labelStandsBesideTheIndicator()
    {
        QFETCH(QString, control);
        QFETCH(QString, label);
        QFETCH(bool, wraps);
        QQuickItem *item = m_rig->find(control);
        QVERIFY(item);
        auto *content = item->property("contentItem").value<QQuickItem *>();
        auto *text = content ? content->findChild<QQuickItem *>(QStringLiteral("controlLabel")) : nullptr;
        auto *indicator = item->property("indicator").value<QQuickItem *>();
        QVERIFY(text && indicator);
        QCOMPARE(text->property("text").toString(), label);
        QVERIFY(text->isVisible());
        QCOMPARE(text->property("font").value<QFont>().family(), QStringLiteral("Vazirmatn"));
        QCOMPARE(text->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        // Where the letters are: the text is aligned to its item's right edge.
        const double inkWidth = text->property("contentWidth").toDouble();
        QVERIFY(inkWidth > 10);
        const QRectF ink = text->mapRectToItem(item, QRectF(text->width() - inkWidth, 0, inkWidth, text->height()));
        const QRectF mark = indicator->mapRectToItem(item, QRectF(0, 0, indicator->width(), indicator->height()));
        QVERIFY2(ink.right() <= mark.left() - 4,
                 qPrintable(QStringLiteral("text ends at %1, indicator starts at %2").arg(ink.right()).arg(mark.left())));
        QVERIFY(ink.left() >= 0);
        QVERIFY(!text->property("truncated").toBool());
        QCOMPARE(text->property("lineCount").toInt() > 1, wraps);
        QVERIFY(item->height() >= text->property("contentHeight").toDouble());
        for (const AppPalette &palette : {AppPalette::dark(), AppPalette::lightPalette()}) {
            AppColors::instance().setPalette(palette);
            QCOMPARE(text->property("color").value<QColor>(), palette.text);
        }
    }

    // A menu is a popup, outside the mirrored window content: its items still read from the right, a Latin one
    // too, their text at the item's right edge.
    void menuItemsStandAtTheRight()
    {
        QObject *menu = m_rig->find("sheet")->findChild<QObject *>(QStringLiteral("itemsMenu"));
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        for (const char *name : {"editItem", "latinItem"}) {
            auto *item = menu->findChild<QQuickItem *>(QString::fromLatin1(name));
            QVERIFY(item);
            QVERIFY(item->property("mirrored").toBool());
            auto *content = item->property("contentItem").value<QQuickItem *>();
            QVERIFY(content);
            // The label's letters: the rightmost text child of the content, within a few pixels of its edge.
            const auto texts = content->findChildren<QQuickItem *>();
            QQuickItem *label = nullptr;
            for (QQuickItem *child : texts) {
                if (child->property("text").toString() == item->property("text").toString())
                    label = child;
            }
            QVERIFY2(label, name);
            const QRectF ink = label->mapRectToItem(item, QRectF(0, 0, label->width(), label->height()));
            QVERIFY2(ink.right() >= item->width() - item->property("rightPadding").toDouble() - 2,
                     qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(QLatin1String(name)).arg(ink.right()).arg(item->width())));
            QVERIFY2(ink.left() > item->width() / 2,
                     qPrintable(QStringLiteral("%1 starts at %2 of %3").arg(QLatin1String(name)).arg(ink.left()).arg(item->width())));
        }
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // The page under a dialog, and under a dialog over it, gets darker in both palettes; a palette change while
    // it is open repaints dialog and dim at once.
    void dimIsDarkAndFollowsThePalette()
    {
        QObject *dialog = m_rig->find(QStringLiteral("stack"))->window()->findChild<QObject *>(QStringLiteral("dialog"));
        QObject *second = m_rig->find(QStringLiteral("stack"))->window()->findChild<QObject *>(QStringLiteral("second"));
        QVERIFY(dialog && second);
        QMetaObject::invokeMethod(dialog, "open");
        QMetaObject::invokeMethod(second, "open");
        QTRY_VERIFY(second->property("opened").toBool());
        for (const AppPalette &palette : {AppPalette::dark(), AppPalette::lightPalette()}) {
            AppColors::instance().setPalette(palette);
            const QList<QColor> dims = openDims();
            QCOMPARE(dims.size(), 2);
            // Two dims stacked over the page's background: what the eye gets, darker each time.
            QColor seen = palette.background;
            for (const QColor &dim : dims) {
                QCOMPARE(dim.red() + dim.green() + dim.blue(), 0);
                QVERIFY(dim.alphaF() > 0.2);
                const QColor under = seen;
                seen = QColor::fromRgbF(under.redF() * (1 - dim.alphaF()), under.greenF() * (1 - dim.alphaF()),
                                        under.blueF() * (1 - dim.alphaF()));
                QVERIFY(seen.lightnessF() < under.lightnessF());
            }
            QCOMPARE(partOf(QStringLiteral("dialog"), QStringLiteral("background"))->property("color").value<QColor>(),
                     palette.surface);
        }
    }

    // The one time picker turns by the mouse wheel, a row a notch (parts of a notch add up, a sideways scroll
    // turns nothing), and by Up and Down: alone, and over a modal dialog, which in Qt 6.4 swallows every wheel
    // turn over a popup that is not its own.
    void timePickerTurnsByWheelAndKeys_data()
    {
        QTest::addColumn<bool>("overDialog");
        QTest::newRow("alone") << false;
        QTest::newRow("over a dialog") << true;
    }
    void timePickerTurnsByWheelAndKeys()
    {
        QFETCH(bool, overDialog);
        if (overDialog) {
            QObject *dialog = partOf(QStringLiteral("dialog"), QString());
            QMetaObject::invokeMethod(dialog, "open");
            QTRY_VERIFY(dialog->property("opened").toBool());
        }
        QObject *picker = partOf(QStringLiteral("picker"), QString());
        QVERIFY(picker);
        QVERIFY(QMetaObject::invokeMethod(picker, "openAt", Q_ARG(QVariant, 5), Q_ARG(QVariant, 0)));
        QTRY_VERIFY(picker->property("opened").toBool());
        QQuickItem *hours = m_rig->find(QStringLiteral("hourWheel"));
        QQuickItem *minutes = m_rig->find(QStringLiteral("minuteWheel"));
        QVERIFY(hours && minutes);
        QCOMPARE(hours->property("currentIndex").toInt(), 5);
        turnWheel(hours, -120);
        QCOMPARE(hours->property("currentIndex").toInt(), 6);
        turnWheel(hours, 120);
        turnWheel(hours, 120);
        QCOMPARE(hours->property("currentIndex").toInt(), 4);
        turnWheel(hours, -60);
        QCOMPARE(hours->property("currentIndex").toInt(), 4);
        turnWheel(hours, -60);
        QCOMPARE(hours->property("currentIndex").toInt(), 5);
        turnWheel(hours, 0, 120);
        QCOMPARE(hours->property("currentIndex").toInt(), 5);
        turnWheel(minutes, -120);
        turnWheel(minutes, -120);
        QCOMPARE(minutes->property("currentIndex").toInt(), 2);
        QCOMPARE(picker->property("minute").toInt(), 2);
        // A turn over the dim, beside the picker, turns nothing.
        QQuickWindow *window = hours->window();
        turnWheelAt(window, QPointF(10, 10), -120);
        QCOMPARE(hours->property("currentIndex").toInt(), 5);
        QCOMPARE(minutes->property("currentIndex").toInt(), 2);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        hours->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(hours->property("currentIndex").toInt(), 6);
        QCOMPARE(picker->property("hour").toInt(), 6);
    }

    // A drop-down's list inside a modal dialog scrolls by the mouse wheel too.
    // The shared tool tip of a new engine is made from the event loop once its file is in (the interface thread
    // never waits for the loader thread for it), and an engine destroyed while that file still loads makes
    // nothing as it goes.
    void sharedToolTipIsMadeOnceItsFileIsIn()
    {
        const char *shared = "_q_QQuickToolTip";
        {
            QQmlEngine gone;
            gone.addImportPath(QStringLiteral("qrc:/"));
            theme::useProjectToolTip(&gone);
        }
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        theme::useProjectToolTip(&engine);
        QTRY_VERIFY(engine.property(shared).value<QObject *>());
        QObject *tip = engine.property(shared).value<QObject *>();
        QVERIFY(tip->inherits("QQuickToolTip"));
        auto *text = tip->property("contentItem").value<QObject *>();
        QVERIFY(text);
        QCOMPARE(text->objectName(), QStringLiteral("toolTipText"));
        // Asked again, the engine keeps the one it has.
        theme::useProjectToolTip(&engine);
        QTest::qWait(50);
        QCOMPARE(engine.property(shared).value<QObject *>(), tip);
    }
    void dropDownInADialogScrollsByTheWheel()
    {
        QObject *dialog = partOf(QStringLiteral("listDialog"), QString());
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject *list = partOf(QStringLiteral("longCombo"), QStringLiteral("popup"));
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "open");
        QTRY_VERIFY(list->property("opened").toBool());
        auto *rows = QQmlProperty::read(list, QStringLiteral("contentItem")).value<QQuickItem *>();
        QVERIFY(rows);
        QCOMPARE(rows->property("contentY").toDouble(), rows->property("originY").toDouble());
        for (int i = 0; i < 3; ++i)
            turnWheel(rows, -120);
        QTRY_VERIFY(rows->property("contentY").toDouble() > rows->property("originY").toDouble() + 20);
    }

private:
    // A turn of the mouse wheel over the middle of `item`, as the window gets it from the system: `down` and
    // `across` in eighths of a degree (a notch is 120; positive is away from the user).
    static void turnWheel(QQuickItem *item, int down, int across = 0)
    {
        turnWheelAt(item->window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)), down, across);
    }
    static void turnWheelAt(QQuickWindow *window, const QPointF &at, int down, int across = 0)
    {
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(across, down), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &wheel);
    }

    // The control by its name (a popup is found among the window's objects, a repeater's item in the item
    // tree), then `part`: a property of it (attached ones included), and "/name" for a child of that part.
    QObject *partOf(const QString &control, const QString &part) const
    {
        QObject *object = m_rig->find(QStringLiteral("stack"))->window()->findChild<QObject *>(control);
        if (!object)
            object = m_rig->find(control);
        if (!object || part.isEmpty())
            return object;
        const QStringList steps = part.split(QLatin1Char('/'));
        object = QQmlProperty::read(object, steps[0], qmlContext(object)).value<QObject *>();
        if (object && steps.size() > 1)
            object = object->findChild<QObject *>(steps[1]);
        return object;
    }
    // The colours of the dims the overlay shows now.
    QList<QColor> openDims() const
    {
        QList<QColor> dims;
        QQuickItem *overlay = m_rig->find(QStringLiteral("stack"))->window()->contentItem();
        const QList<QQuickItem *> layers = overlay->childItems();
        for (QQuickItem *layer : layers) {
            if (QString::fromLatin1(layer->metaObject()->className()) != QLatin1String("QQuickOverlay"))
                continue;
            for (QQuickItem *item : layer->childItems()) {
                if (item->isVisible() && item->objectName().isEmpty() && item->inherits("QQuickRectangle")
                    && qFuzzyCompare(item->width(), layer->width()))
                    dims << item->property("color").value<QColor>();
            }
        }
        return dims;
    }

    std::unique_ptr<ScreenRig> m_rig;
};

QTEST_MAIN(TestQuickStyle)
#include "tst_quick_style.moc"
