#pragma once

// The Persian texts that belong to the shared records: space names, journal and money kinds, and the default
// title of the year's quote.

#include <QString>

namespace vorela::texts {

inline const QString spaceDailyLabel = QStringLiteral("کارهای روزانه");
inline const QString spaceDailyShortLabel = QStringLiteral("روزانه");
inline const QString spaceStudyLabel = QStringLiteral("زمینه درسی");
inline const QString spaceStudyShortLabel = QStringLiteral("درسی");

// A task's status on one day, as the tiles and the search cards name it.
inline const QString taskStatusNoneLabel = QStringLiteral("شروع نشده");
inline const QString taskStatusInProgressLabel = QStringLiteral("در جریان");
inline const QString taskStatusDoneLabel = QStringLiteral("انجام شد");
inline const QString taskStatusFailedLabel = QStringLiteral("انجام نشد");

inline const QString noteKindNoteLabel = QStringLiteral("یادداشت\u200cهای روزانه");
inline const QString noteKindMistakeLabel = QStringLiteral("اشتباهات روزانه");

inline const QString moneyKindDepositLabel = QStringLiteral("واریز");
inline const QString moneyKindWithdrawLabel = QStringLiteral("برداشت");

inline const QString yearQuoteDefaultTitle = QStringLiteral("جمله سال");

} // namespace vorela::texts
