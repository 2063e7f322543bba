#pragma once

// A deposit or a withdrawal, in toman.

#include "core/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorela {

enum class MoneyKind { deposit, withdraw };

// Only the text "withdraw" gives withdraw; anything else gives deposit.
MoneyKind parseMoneyKind(const Json &value);
QString moneyKindName(MoneyKind kind);
QString moneyKindLabel(MoneyKind kind);

struct MoneyTransaction
{
    QString id;
    MoneyKind kind = MoneyKind::deposit;
    qint64 amount = 0;
    QString note; // a remark; empty when none
    QString date; // date key
    QDateTime writtenAt; // set once, when the record is first written
    std::optional<QDateTime> deletedAt;

    struct Changes
    {
        std::optional<MoneyKind> kind = std::nullopt;
        std::optional<qint64> amount = std::nullopt;
        std::optional<QString> note = std::nullopt;
        std::optional<QString> date = std::nullopt;
        std::optional<QDateTime> deletedAt = std::nullopt;
    };
    MoneyTransaction copyWith(const Changes &changes) const;

    bool isDeleted() const { return deletedAt.has_value(); }

    Json toJson() const;
    static MoneyTransaction fromJson(const Json &map);

    friend bool operator==(const MoneyTransaction &, const MoneyTransaction &) = default;
};

} // namespace vorela
