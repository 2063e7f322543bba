// The six prayer times for every city of the shipped table, for every day of a year.
#include "data/local/iran_cities.h"
#include "services/prayer_calculator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace vorela;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QElapsedTimer loadTimer;
    loadTimer.start();
    const QList<IranProvince> table = IranCities::load();
    const qint64 loadNs = loadTimer.nsecsElapsed();

    QList<IranCity> cities;
    for (const IranProvince &province : table)
        cities += province.cities;

    std::printf("city table load: %.3f ms (%lld cities)\n", loadNs / 1e6, static_cast<long long>(cities.size()));

    const auto run = [&](const char *label) {
        qint64 checksum = 0; // keeps the work from being optimised away
        QElapsedTimer timer;
        timer.start();
        for (const IranCity &city : cities) {
            for (QDate day(2025, 1, 1); day.year() == 2025; day = day.addDays(1)) {
                const PrayerTimes t = PrayerCalculator::forDay(day, city.lat, city.lng);
                checksum += t.fajr.toMSecsSinceEpoch() / 60000 + t.midnight.toMSecsSinceEpoch() / 60000;
            }
        }
        const qint64 ns = timer.nsecsElapsed();
        std::printf("%s: %lld city-years in %.1f ms: %.3f ms per city-year, %.2f us per day (checksum %lld)\n", label,
                    static_cast<long long>(cities.size()), ns / 1e6, ns / 1e6 / cities.size(),
                    ns / 1e3 / (cities.size() * 365.0), static_cast<long long>(checksum % 1000));
    };
    run("as linked");
#if defined(__x86_64__) && defined(__GNUC__)
    // Loading the QML library leaves the upper halves of the vector registers dirty on this platform, which slows
    // every plain SSE floating-point instruction until something clears them. Shown for comparison.
    asm volatile("vzeroupper");
    run("upper vector state cleared");
#endif
    return 0;
}
