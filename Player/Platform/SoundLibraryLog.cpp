/*
 * Silences OpenAL through its environment variable and puts alsaLine() in place as ALSA's error
 * handler, which turns each complaint into one redacted debug line. The variable has to be set
 * before OpenAL starts, as it is read there.
 */
#include "Player/Platform/SoundLibraryLog.h"

#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/Text.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

Q_LOGGING_CATEGORY(logSound, "ch.zuvo.ondivo.playback.sound", QtWarningMsg)

namespace {

// ALSA's error handler as libasound declares it.
using AlsaErrorHandler = void (*)(const char *file, int line, const char *function, int error, const char *format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void alsaLine(const char *file, int line, const char *function, [[maybe_unused]] int error, const char *format, ...)
{
    if (!logSound().isDebugEnabled())
        return;
    // A longer message is cut to 511 bytes and the closing zero.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qCDebug(logSound).noquote() << QStringLiteral("ALSA %1:%2 (%3): %4")
                                       .arg(Text::fromUtf8(file ? file : ""))
                                       .arg(line)
                                       .arg(Text::fromUtf8(function ? function : ""),
                                           Redaction::redact(Text::fromUtf8(text)));
}

} // namespace

void SoundLibraryLog::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Even an empty value set by the user counts as set and stays.
        if (!qEnvironmentVariableIsSet("ALSOFT_LOGLEVEL"))
            qputenv("ALSOFT_LOGLEVEL", "0");
        // The library the sound outputs load later is this same one: its handler is ours then.
        void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        // Without ALSA only the variable is set, and later calls do not try again. The handle is
        // never closed, as the handler stays registered in the library.
        if (!alsa)
            return;
        if (auto setHandler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            setHandler(&alsaLine);
    });
}
