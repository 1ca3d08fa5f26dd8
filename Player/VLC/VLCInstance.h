#pragma once

#include <QStringList>

#include <memory>

struct libvlc_instance_t;

// One libvlc instance: the loaded modules and the log. Every line libvlc logs reaches our log
// only after Redaction::redact, since libvlc quotes whole addresses, credentials included.
// Lines go to "ch.zuvo.ondivo.playback.vlc"; libvlc's debug lines only when that category's
// debug level is switched on.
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

private:
    libvlc_instance_t *m_handle = nullptr;
};
