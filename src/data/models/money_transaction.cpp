/*
 * Converts a money record to and from JSON and makes changed copies of it. The kind travels as a
 * word: toJson writes what moneyKindName gives and fromJson hands it to parseMoneyKind, so the two
 * must agree on "withdraw" or a withdrawal would come back as a deposit.
 */
#include "data/models/money_transaction.h"

#include "data/models/json_fields.h"
#include "data/models/models_texts.h"

namespace vorela {

MoneyKind parseMoneyKind(const Json &value)
{
    return value.is_string() && value.get_ref<const std::string &>() == "withdraw" ? MoneyKind::withdraw
                                                                                    : MoneyKind::deposit;
}

QString moneyKindName(MoneyKind kind)
{
    return kind == MoneyKind::withdraw ? QStringLiteral("withdraw") : QStringLiteral("deposit");
}

QString moneyKindLabel(MoneyKind kind)
{
    return kind == MoneyKind::withdraw ? texts::moneyKindWithdrawLabel : texts::moneyKindDepositLabel;
}

MoneyTransaction MoneyTransaction::copyWith(const Changes &c) const
{
    MoneyTransaction out = *this;
    // An absent change keeps the old value, while a given empty note does replace the remark. The
    // id and writtenAt have no change field, so each copy keeps them.
    if (c.kind)
        out.kind = *c.kind;
    if (c.amount)
        out.amount = *c.amount;
    if (c.note)
        out.note = *c.note;
    if (c.date)
        out.date = *c.date;
    if (c.deletedAt)
        out.deletedAt = c.deletedAt;
    return out;
}

Json MoneyTransaction::toJson() const
{
    Json map = Json::object();
    // The namespace is spelled out because inside this method the plain name toJson finds the
    // member and hides the free functions.
    map["id"] = vorela::toJson(id);
    map["kind"] = vorela::toJson(moneyKindName(kind));
    map["amount"] = amount;
    map["note"] = vorela::toJson(note);
    map["date"] = vorela::toJson(date);
    map["writtenAt"] = toJsonUtc(writtenAt);
    map["deletedAt"] = toJsonUtc(deletedAt);
    return map;
}

MoneyTransaction MoneyTransaction::fromJson(const Json &map)
{
    const FieldReader in(map, "MoneyTransaction");
    MoneyTransaction out;
    out.id = in.requiredText("id");
    // Without a kind the record stays a deposit, the default of the struct.
    if (const Json *kind = in.find("kind"))
        out.kind = parseMoneyKind(*kind);
    out.amount = in.requiredInteger64("amount");
    out.note = in.text("note", QString());
    out.date = in.requiredDateKey("date");
    out.writtenAt = in.requiredDateTime("writtenAt");
    out.deletedAt = in.optionalDateTime("deletedAt");
    return out;
}

} // namespace vorela
