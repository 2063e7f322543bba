// The system's font configuration read ahead, on a thread of its own, is the one the font database then works
// with: the toolkit reads no second one, and finds the system's families through it beside the bundled ones.

#include "core/theme/font_config_ahead.h"
#include "core/theme/fonts.h"

#include <QFontDatabase>
#include <QtTest>

#include <dlfcn.h>

using namespace vorela;

namespace {

// fontconfig's current configuration, as the toolkit's font database would use it.
void *currentConfig()
{
    using Current = void *(*)();
    const auto current = reinterpret_cast<Current>(dlsym(RTLD_DEFAULT, "FcConfigGetCurrent"));
    return current ? current() : nullptr;
}

} // namespace

class TestFontConfigAhead : public QObject
{
    Q_OBJECT
private slots:
    // Before anything in this process has used a font.
    void theDatabaseUsesTheConfigurationReadAhead()
    {
        fonts::FontConfigAhead ahead;
        ahead.wait();
        ahead.wait(); // a second wait returns at once
        void *read = currentConfig();
        QVERIFY(read);

        fonts::load();
        const QStringList families = QFontDatabase::families();
        QCOMPARE(currentConfig(), read);
        QVERIFY(families.contains(QLatin1String(fonts::text)));
        QVERIFY(families.contains(QLatin1String(fonts::iconsOutlined)));
        // The system's own fonts are there too (fallbacks for what Vazirmatn lacks come from them).
        QVERIFY2(families.size() > 3, qPrintable(families.join(QLatin1String(", "))));
    }

    // One that is never waited for finishes before it goes.
    void anUnwaitedReaderEndsWithItsOwner()
    {
        {
            fonts::FontConfigAhead ahead;
        }
        QVERIFY(currentConfig());
    }
};

QTEST_MAIN(TestFontConfigAhead)
#include "tst_font_config_ahead.moc"
