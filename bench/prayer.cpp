// The six prayer times for every city of the shipped table, for every day of a year.
#include "data/local/iran_cities.h"
#include "services/prayer_calculator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <cstdio>
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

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
#if defined(__x86_64__) && defined(__GNUC__)
    {
        // Which register states the processor counts as in use (XGETBV 1): bit 2 is the upper halves of
        // YMM0-15, the one that slows plain SSE code; bits 5-7 are the AVX-512 states.
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        __cpuid_count(0xd, 1, eax, ebx, ecx, edx);
        if (eax & (1u << 2)) {
            uint32_t low = 0, high = 0;
            asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
            std::printf("vector state in use before the run: %#x (upper halves of YMM0-15 %s)\n", low,
                        low & (1u << 2) ? "dirty" : "clean");
        }
    }
#endif
    run("as linked");
#if defined(__x86_64__) && defined(__GNUC__)
    // Loading the QML library leaves the upper halves of the vector registers dirty on this platform, which slows
    // every plain SSE floating-point instruction until something clears them. Shown for comparison.
    asm volatile("vzeroupper");
    run("upper vector state cleared");
#endif
    return 0;
}
