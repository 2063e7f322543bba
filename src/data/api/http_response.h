#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

namespace vorela {

// One answer of the service as it came off the wire: status, headers in their order, and the raw body.
struct HttpResponse
{
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the first header of that name (compared without regard to case), or an empty array.
    QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    bool hasHeader(QByteArrayView name) const
    {
        for (const auto &entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

} // namespace vorela
