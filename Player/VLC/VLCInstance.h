#pragma once

#include <QStringList>

#include <memory>

struct libvlc_instance_t;
class VLCLogFilter;

// One libvlc instance: the loaded modules and the log. Every line libvlc logs reaches our log
// only after Redaction::redact, since libvlc quotes whole addresses, credentials included.
// Lines go to "ch.zuvo.ondivo.playback.vlc", which writes warnings only unless its lower levels
// are switched on (ONDIVO_LOG, or Qt's logging rules): libvlc's errors are warnings, its warnings
// and notices information, its debug lines debug. A line libvlc repeats is counted, not repeated
// (VLCLogFilter); debug lines, once switched on, all come.
class VLCInstance
{
public:
    // handle() is null when libvlc cannot start (no modules found); the players made on it
    // then fail every play.
    explicit VLCInstance(const QStringList &arguments);
    ~VLCInstance();
    VLCInstance(const VLCInstance &) = delete;
    VLCInstance &operator=(const VLCInstance &) = delete;

    libvlc_instance_t *handle() const { return m_handle; }

    // The program's instance, made on first use and kept while an engine uses it. The picture
    // always goes through our video callbacks, so libvlc never opens a window of its own.
    static std::shared_ptr<VLCInstance> shared();
    static QStringList defaultArguments();
    // Whether anything can play sound here: a sound server's socket or a sound card.
    static bool soundOutputExists();

private:
    std::unique_ptr<VLCLogFilter> m_logFilter;
    libvlc_instance_t *m_handle = nullptr;
};
