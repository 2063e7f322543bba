// The bounded JSON reader under the address and undefined-behaviour sanitizers: every case of its table, and
// every cut of each (the text ending after each byte), in both modes, each from a heap block of exactly its
// length, so that reading one byte past the end of a text stops the run. The whole texts are also checked
// against the table, so the sanitized build reads them as the shipped one does.
#include "core/json_parse.h"

#include "json_reader_cases.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace vorela;

namespace {

Json readExactly(const std::string &text, std::size_t length, bool serviceText, QString *why)
{
    const std::unique_ptr<char[]> block(new char[length]);
    std::memcpy(block.get(), text.data(), length);
    JsonLimits limits;
    limits.repairServiceText = serviceText;
    return parseBoundedJson(block.get(), block.get() + length, limits, why);
}

} // namespace

int main()
{
    // The skipped-elements lines are expected by the thousand here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int failures = 0;
    std::size_t reads = 0;
    for (const vorela::test::JsonReaderCase &c : vorela::test::jsonReaderCases()) {
        QString why;
        const Json whole = readExactly(c.text, c.text.size(), c.serviceText, &why);
        ++reads;
        const bool ok = c.accepted ? !whole.is_discarded() && whole.dump() == c.why
                                   : whole.is_discarded() && why.toStdString().find(c.why) != std::string::npos;
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "FAIL %s: %s\n", c.name, qPrintable(why));
        }
        // Every cut of a short text; of a long one, the cuts near its start and its end.
        const std::size_t n = c.text.size();
        for (std::size_t length = 0; length < n; ++length) {
            if (n > 4096 && length > 256 && length < n - 256)
                length = n - 256;
            for (bool serviceText : {true, false}) {
                readExactly(c.text, length, serviceText, nullptr);
                ++reads;
            }
        }
    }
    std::printf("%zu reads, %d failures\n", reads, failures);
    return failures == 0 ? 0 : 1;
}
