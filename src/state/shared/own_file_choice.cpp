/*
 * Turns a pick's outcome into at most one message and then runs the caller's closing step. The
 * continuation takes the future itself, not its value, so it is entered after a failed pick too,
 * and the failure is sorted by type there.
 */
#include "state/shared/own_file_choice.h"

#include "core/messages.h"
#include "services/device_media.h"
#include "services/device_media_texts.h"

#include <QDebug>

namespace vorela {

void chooseOwnFile(QObject *context, QFuture<bool> pick, const QString &successText, std::function<void()> finally)
{
    pick.then(context, [successText, finally = std::move(finally)](QFuture<bool> finished) {
        try {
            finished.waitForFinished(); // rethrows the pick's failure
            // A pick cut short (its owner went with the account) has no answer and says nothing.
            if (!finished.isCanceled() && finished.resultCount() > 0 && finished.result())
                Messages::instance().showMessage(successText);
        } catch (const DeviceMediaException &e) {
            Messages::instance().showMessage(e.message());
        } catch (const std::exception &e) {
            qWarning().noquote() << "Own file: the pick failed:" << e.what();
            Messages::instance().showMessage(QString::fromUtf8(devicemediatexts::notOpened));
        } catch (...) {
            Messages::instance().showMessage(QString::fromUtf8(devicemediatexts::notOpened));
        }
        // Stands after the try block, so a failed pick reaches it as well; the default argument is
        // an empty function, hence the check.
        if (finally)
            finally();
    });
}

} // namespace vorela
