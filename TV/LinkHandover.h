#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running program per data folder. The first start listens on a local socket that only this
// user can reach; a later start hands its link (or nothing, when it has none) to the running one
// and ends. What arrives is one line of at most kMaximumLength bytes; anything longer is dropped.
class LinkHandover : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaximumLength = 4096;

    explicit LinkHandover(QObject *parent = nullptr);
    ~LinkHandover() override;

    // The socket's path: the user's runtime folder, named after the data folder.
    static QString socketPath();
    // True when a running program took the link; false when none listens.
    static bool handOver(const QString &link);
    // Starts listening; false when another program listens already or the socket cannot be made.
    bool listen();

Q_SIGNALS:
    // A later start asked; `link` is empty when it brought none.
    void linkReceived(const QString &link);

private:
    void accept();

    QLocalServer m_server;
};
