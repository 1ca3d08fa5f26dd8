/*
 * Collects Qt's warnings and worse for a test to inspect, by hooking into Qt's process-wide
 * message handler. The handler is a plain function, so it finds the live object through a static
 * pointer; that allows one recorder at a time.
 */
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

// Every warning and worse that Qt reports, from any thread, while it exists; each still goes on
// to the handler that was there before.
class QtMessageRecorder
{
public:
    QtMessageRecorder()
    {
        // Set before the handler goes in, because record() uses the pointer without checking it.
        s_recorder = this;
        m_previous = qInstallMessageHandler(&QtMessageRecorder::record);
    }
    ~QtMessageRecorder()
    {
        qInstallMessageHandler(m_previous.load());
        s_recorder = nullptr;
    }
    QtMessageRecorder(const QtMessageRecorder &) = delete;
    QtMessageRecorder &operator=(const QtMessageRecorder &) = delete;

    QStringList messages() const
    {
        const QMutexLocker locker(&m_lock);
        return m_messages;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageRecorder *recorder = s_recorder;
        if (type != QtDebugMsg && type != QtInfoMsg) {
            // The lock ends with this block, so the previous handler runs without it.
            const QMutexLocker locker(&recorder->m_lock);
            recorder->m_messages.append(message);
        }
        if (const QtMessageHandler previous = recorder->m_previous)
            previous(type, context, message);
    }

    static inline std::atomic<QtMessageRecorder *> s_recorder = nullptr;
    std::atomic<QtMessageHandler> m_previous = nullptr;
    mutable QMutex m_lock;
    QStringList m_messages;
};
