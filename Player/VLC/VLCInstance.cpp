#include "Player/VLC/VLCInstance.h"

#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/Text.h"
#include "Player/Platform/PictureMemory.h"
#include "Player/Platform/SoundLibraryLog.h"
#include "Player/VLC/VLCLogFilter.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>
#include <vlc/vlc.h>

Q_LOGGING_CATEGORY(logVlc, "ch.zuvo.ondivo.playback.vlc", QtWarningMsg)

namespace {

QString formatLine(const char *format, va_list arguments)
{
    char stackBuffer[512];
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (length < 0)
        return QString();
    if (std::size_t(length) < sizeof stackBuffer)
        return Text::fromUtf8(stackBuffer, length);
    std::vector<char> buffer(std::size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return Text::fromUtf8(buffer.data(), length);
}

QString redactLine(const QString &line);

// Runs on libvlc's threads. Nothing unredacted leaves this function: libvlc names the address
// it opens in many of its lines.
void logLine(void *data, int level, const libvlc_log_t *context, const char *format, va_list arguments)
{
    QtMsgType type = QtDebugMsg;
    switch (level) {
    case LIBVLC_ERROR:
        type = QtWarningMsg;
        break;
    // libvlc warns of every late picture and dropped buffer: news for the curious, not for us.
    case LIBVLC_WARNING:
    case LIBVLC_NOTICE:
        type = QtInfoMsg;
        break;
    default:
        break;
    }
    if (!logVlc().isEnabled(type))
        return;
    const char *module = nullptr;
    const char *file = nullptr;
    unsigned line = 0;
    libvlc_log_get_context(context, &module, &file, &line);
    const QString moduleName = Text::fromUtf8(module ? module : "libvlc");
    const QString key = moduleName + u'\x1f' + Text::fromUtf8(format);
    // What libvlc says about a video output the bridge refused on purpose is no failure.
    if (type == QtWarningMsg && VLCLogFilter::takeExpected(key)) {
        type = QtDebugMsg;
        if (!logVlc().isEnabled(type))
            return;
    }
    // Whoever turned the debug lines on wants every one of them.
    quint64 count = 1;
    if (type != QtDebugMsg) {
        const VLCLogFilter::Verdict verdict = static_cast<VLCLogFilter *>(data)->admit(key);
        if (!verdict.write)
            return;
        count = verdict.count;
    }
    QString text = redactLine(QStringLiteral("%1: %2").arg(moduleName, formatLine(format, arguments)));
    if (count > 1)
        text += QStringLiteral(" (%1 times so far)").arg(count);
    switch (type) {
    case QtWarningMsg:
        qCWarning(logVlc).noquote() << text;
        break;
    case QtInfoMsg:
        qCInfo(logVlc).noquote() << text;
        break;
    default:
        qCDebug(logVlc).noquote() << text;
        break;
    }
}

// libvlc also quotes an address without its scheme ("path `user:pass@host/live/u/p/1.ts'"),
// which the redaction of whole addresses would not recognise: each such word is redacted as the
// address it is.
QString redactLine(const QString &line)
{
    static const QRegularExpression word(QStringLiteral("[^\\s`'\"<>()]+"));
    static const QString probe = QStringLiteral("vlc://");
    QString result;
    qsizetype copied = 0;
    for (auto match = word.globalMatch(line); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString text = found.captured();
        if (text.contains(QStringLiteral("://")) || (!text.contains(u'@') && !text.contains(u'/')))
            continue;
        const QString redacted = Redaction::redact(probe + text);
        result += QStringView(line).mid(copied, found.capturedStart() - copied);
        result += redacted.startsWith(probe) ? redacted.mid(probe.size()) : Redaction::mask();
        copied = found.capturedEnd();
    }
    result += QStringView(line).mid(copied);
    return Redaction::redact(result);
}

} // namespace

VLCInstance::VLCInstance(const QStringList &arguments)
    : m_logFilter(std::make_unique<VLCLogFilter>())
{
    PictureMemory::returnLargeBlocks();
    std::vector<QByteArray> encoded;
    encoded.reserve(std::size_t(arguments.size()));
    for (const QString &argument : arguments)
        encoded.push_back(argument.toUtf8());
    std::vector<const char *> argv;
    argv.reserve(encoded.size());
    for (const QByteArray &argument : encoded)
        argv.push_back(argument.constData());
    m_handle = libvlc_new(int(argv.size()), argv.data());
    if (m_handle) {
        libvlc_log_set(m_handle, &logLine, m_logFilter.get());
    } else {
        qCWarning(logVlc) << "libvlc could not be started";
    }
}

VLCInstance::~VLCInstance()
{
    if (!m_handle)
        return;
    libvlc_log_unset(m_handle);
    libvlc_release(m_handle);
}

QStringList VLCInstance::defaultArguments()
{
    return {
        QStringLiteral("--no-video-title-show"),
        QStringLiteral("--no-snapshot-preview"),
        QStringLiteral("--no-stats"),
        QStringLiteral("--no-osd"),
        QStringLiteral("--no-xlib"),
        QStringLiteral("--no-lua"),
        // Keeps the decoders' own library from writing to the terminal; libvlc's lines still
        // reach the log above.
        QStringLiteral("--quiet"),
    };
}

bool VLCInstance::soundOutputExists()
{
    // A sound server (PulseAudio, or PipeWire in its place) answers on its socket.
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")))
        return true;
    // Else a sound card that ALSA opens directly.
    return !QDir(QStringLiteral("/dev/snd"))
                .entryList({ QStringLiteral("pcmC*") }, QDir::System | QDir::Files)
                .isEmpty();
}

std::shared_ptr<VLCInstance> VLCInstance::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<VLCInstance> current;
    static bool toldSoundless = false;
    std::lock_guard lock(mutex);
    if (auto instance = current.lock())
        return instance;
    SoundLibraryLog::install();
    QStringList arguments = defaultArguments();
    // Without anything to play sound on, libvlc would try to open an output for every block of
    // sound of every stream, and fail with a page of lines each time: it is given the output that
    // plays nothing instead, once, and the pictures play as ever.
    if (!soundOutputExists()) {
        if (!std::exchange(toldSoundless, true))
            qCWarning(logVlc) << "no sound device or sound server: libvlc plays without sound";
        arguments << QStringLiteral("--aout=adummy");
    }
    auto instance = std::make_shared<VLCInstance>(arguments);
    current = instance;
    return instance;
}
