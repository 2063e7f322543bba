#pragma once

#include "data/models/remote_config.h"

#include <QFuture>
#include <QObject>

namespace vorela {

class ContentRepository;

// The service's switches and texts for every screen that shows or obeys them (the update gate's `minVersion`,
// the assistant's `aiEnabled`, the support and year-quote cards). Starts from the copy cached in `meta` (or the
// default: AI on, no support phone, no quote, minimum version "0.0.0") and takes the service's answer as soon as
// it arrives; a refresh that fails changes nothing. The first refresh is started right after construction, from
// the event loop.
class RemoteConfigController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool aiEnabled READ aiEnabled NOTIFY configChanged)
    Q_PROPERTY(QString supportPhone READ supportPhone NOTIFY configChanged)
    Q_PROPERTY(bool hasYearQuote READ hasYearQuote NOTIFY configChanged)
    Q_PROPERTY(QString yearQuoteTitle READ yearQuoteTitle NOTIFY configChanged)
    Q_PROPERTY(QString yearQuoteText READ yearQuoteText NOTIFY configChanged)
    Q_PROPERTY(QString yearQuoteAuthor READ yearQuoteAuthor NOTIFY configChanged)
    Q_PROPERTY(QString minVersion READ minVersion NOTIFY configChanged)

public:
    explicit RemoteConfigController(ContentRepository &content, QObject *parent = nullptr);

    const RemoteConfig &config() const { return m_config; }
    bool aiEnabled() const { return m_config.aiEnabled; }
    QString supportPhone() const { return m_config.supportPhone; }
    bool hasYearQuote() const { return m_config.yearQuote.has_value(); }
    QString yearQuoteTitle() const { return m_config.yearQuote ? m_config.yearQuote->title : QString(); }
    QString yearQuoteText() const { return m_config.yearQuote ? m_config.yearQuote->text : QString(); }
    QString yearQuoteAuthor() const { return m_config.yearQuote ? m_config.yearQuote->author : QString(); }
    QString minVersion() const { return m_config.minVersion; }

    // Asks the service; completes when the answer is in force or was dropped. Never fails.
    QFuture<void> refresh();

signals:
    // Emitted only when a refresh brought a different value.
    void configChanged();

private:
    ContentRepository &m_content;
    RemoteConfig m_config;
};

} // namespace vorela
