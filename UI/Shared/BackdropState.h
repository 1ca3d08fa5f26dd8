#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The artwork address of the tile that last gained focus, for a page that draws it behind its
// content. One per main tab view; tiles write it through BackdropReporter. Observers hear only of
// a different value: two absent addresses are equal, an absent and a present one differ.
class BackdropState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main tab view makes its backdrop.")
    // Empty while absent.
    Q_PROPERTY(QString url READ urlText NOTIFY urlChanged)
    Q_PROPERTY(bool hasUrl READ hasUrl NOTIFY urlChanged)

public:
    explicit BackdropState(QObject *parent = nullptr);

    const std::optional<QString> &url() const { return m_url; }
    QString urlText() const { return m_url.value_or(QString()); }
    bool hasUrl() const { return m_url.has_value(); }
    void setUrl(const std::optional<QString> &url);
    // What a focused tile reports: its artwork address, empty for a tile without artwork.
    Q_INVOKABLE void report(const QString &url);

Q_SIGNALS:
    void urlChanged();

private:
    std::optional<QString> m_url;
};
