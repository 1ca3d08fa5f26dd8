/*
 * Takes over the log output of GStreamer and GLib at run time, through functions looked up in the
 * libraries already loaded. install() fills library() and registers two callbacks, debugLine() for
 * the framework's debug log and glibLine() for GLib's messages. Both turn the level into a Qt one,
 * build a key that identifies the complaint and hand key and text to write(), which redacts the
 * text, counts repeats through the shared filter() and logs. GLib messages of other domains go on
 * to the handler that was there before.
 */
#include "Player/Platform/GStreamerLog.h"

#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/Text.h"
#include "Player/VLC/VLCLogFilter.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtGlobal>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(logGStreamer, "ch.zuvo.ondivo.playback.gstreamer", QtWarningMsg)

namespace {

// The few declarations of the framework and of its base library that are needed here, as their
// headers give them; the libraries are the ones the platform player loaded.
struct GstDebugCategory;
struct GstDebugMessage;
struct GObject;
using GstLogFunction = void (*)(GstDebugCategory *category, int level, const char *file, const char *function, int line,
    GObject *object, GstDebugMessage *message, void *data);
using GLogFunc = void (*)(const char *domain, int level, const char *message, void *data);

enum GstLevel { gstNone = 0, gstError = 1, gstWarning = 2, gstFixme = 3, gstInfo = 4, gstDebug = 5 };
enum GLogLevel { gError = 1 << 2, gCritical = 1 << 3, gWarning = 1 << 4, gMessage = 1 << 5, gInfo = 1 << 6 };

struct Library
{
    const char *(*messageText)(GstDebugMessage *) = nullptr;
    const char *(*categoryName)(GstDebugCategory *) = nullptr;
    GLogFunc defaultHandler = nullptr;
};

Library &library()
{
    static Library functions;
    return functions;
}

VLCLogFilter &filter()
{
    static VLCLogFilter repeats;
    return repeats;
}

void write(QtMsgType type, const QString &key, const QString &text)
{
    if (!logGStreamer().isEnabled(type))
        return;
    QString line = Redaction::redact(text);
    // Debug lines skip the filter: they are written each time and leave the counts alone.
    if (type != QtDebugMsg) {
        const VLCLogFilter::Verdict verdict = filter().admit(key);
        if (!verdict.write)
            return;
        if (verdict.count > 1)
            line += QStringLiteral(" (%1 times so far)").arg(verdict.count);
    }
    switch (type) {
    case QtWarningMsg:
        qCWarning(logGStreamer).noquote() << line;
        break;
    case QtInfoMsg:
        qCInfo(logGStreamer).noquote() << line;
        break;
    default:
        qCDebug(logGStreamer).noquote() << line;
        break;
    }
}

// On the framework's streaming threads.
void debugLine(GstDebugCategory *category, int level, const char *file, const char *function, int line, GObject *,
    GstDebugMessage *message, void *)
{
    // Errors become warnings, levels 2 to 4 info, 5 and above debug: a gstFixme (3) is not 1 but
    // at most 4, so info.
    const QtMsgType type = level == gstError ? QtWarningMsg : level <= gstInfo ? QtInfoMsg : QtDebugMsg;
    if (!logGStreamer().isEnabled(type))
        return;
    const char *name = category && library().categoryName ? library().categoryName(category) : nullptr;
    const char *text = message && library().messageText ? library().messageText(message) : nullptr;
    // The key is the place in the source, not the text: two messages from the same line of one
    // file count as one complaint even when their wording differs.
    const QString where
        = QStringLiteral("%1 %2:%3")
              .arg(Text::fromUtf8(name ? name : "gst"), Text::fromUtf8(file ? file : ""), QString::number(line));
    write(type, where,
        QStringLiteral("%1 (%2): %3")
            .arg(Text::fromUtf8(name ? name : "gst"), Text::fromUtf8(function ? function : ""),
                Text::fromUtf8(text ? text : "")));
}

// The base library's lines of every domain; the framework's domains all begin "GStreamer".
void glibLine(const char *domain, int level, const char *message, void *data)
{
    const QByteArrayView domainName(domain ? domain : "");
    if (!domainName.startsWith("GStreamer")) {
        if (library().defaultHandler)
            library().defaultHandler(domain, level, message, data);
        return;
    }
    // The level is a set of bits and may carry further flags, so it is masked rather than
    // compared: 10 (gCritical 8 plus 2) & 28 gives 8, a warning.
    const QtMsgType type = level & (gError | gCritical | gWarning) ? QtWarningMsg
        : level & (gMessage | gInfo)                               ? QtInfoMsg
                                                                   : QtDebugMsg;
    // Some run over several lines; one line says it all.
    const QString text = Text::fromUtf8(message ? message : "").simplified();
    // The same complaint about another element or object differs only in the number of its name.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // Digits leave only the key, from a copy: "sink3 failed" and "sink12 failed" share "sink
    // failed", while the line written keeps its number.
    write(type, Text::fromUtf8(domainName) + u'\x1f' + QString(text).remove(digits),
        QStringLiteral("%1: %2").arg(Text::fromUtf8(domainName), text));
}

} // namespace

void GStreamerLog::install()
{
    static bool installed = false;
    if (installed)
        return;
    // Only the framework that is already there: the program never loads it for its log.
    void *gst = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    void *glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!gst || !glib)
        return;
    auto isInitialized = reinterpret_cast<int (*)()>(dlsym(gst, "gst_is_initialized"));
    auto addLog = reinterpret_cast<void (*)(GstLogFunction, void *, void (*)(void *))>(
        dlsym(gst, "gst_debug_add_log_function"));
    auto removeLog = reinterpret_cast<unsigned (*)(GstLogFunction)>(dlsym(gst, "gst_debug_remove_log_function"));
    auto defaultLog = reinterpret_cast<GstLogFunction>(dlsym(gst, "gst_debug_log_default"));
    auto setThreshold = reinterpret_cast<void (*)(int)>(dlsym(gst, "gst_debug_set_default_threshold"));
    auto setDefaultHandler = reinterpret_cast<GLogFunc (*)(GLogFunc, void *)>(dlsym(glib, "g_log_set_default_handler"));
    // Filled before the callbacks that read them are registered. Neither is required below:
    // without them debugLine() writes "gst" as the name and an empty text.
    library().messageText = reinterpret_cast<const char *(*)(GstDebugMessage *)>(dlsym(gst, "gst_debug_message_get"));
    library().categoryName
        = reinterpret_cast<const char *(*)(GstDebugCategory *)>(dlsym(gst, "gst_debug_category_get_name"));
    if (!isInitialized || !addLog || !removeLog || !defaultLog || !setThreshold || !setDefaultHandler
        || !isInitialized())
        return;
    // Set only once everything required was found and the framework runs, so a call that came too
    // early can be followed by another.
    installed = true;
    library().defaultHandler = setDefaultHandler(&glibLine, nullptr);
    // GLib's messages are routed even then; only the debug log keeps its default function and
    // threshold.
    if (qEnvironmentVariableIsSet("GST_DEBUG"))
        return;
    // Otherwise the default function would go on printing beside debugLine().
    removeLog(defaultLog);
    addLog(&debugLine, nullptr, nullptr);
    // Read once: switching the category to a finer level later does not raise this threshold.
    const int threshold = logGStreamer().isDebugEnabled() ? gstDebug
        : logGStreamer().isInfoEnabled()                  ? gstInfo
                                                          : gstError;
    setThreshold(threshold);
}
