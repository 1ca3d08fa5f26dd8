#pragma once

#include "TV/Composition/AppEnvironment.h"
#include "UI/Shell/AppShell.h"
#include "tests/UI/x11/RealPlayback.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

// The program in a real window for the tests on an X server: a home of its own and the program
// as its main() builds it on that home.

// What stays of the program between two starts on one computer: its data folder and its items in
// the keychain.
struct Home
{
    QTemporaryDir folder;
    QString service = QStringLiteral("ch.zuvo.ondivo.test.%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));

    UserDefaults defaults() const { return UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))); }
};

// The program as its main() builds it, on a home of its own, in a real window of 1920 by 1080:
// the composition root, the root object and the window's QML.
class Program
{
public:
    explicit Program(std::shared_ptr<Home> home)
        : m_home(std::move(home))
    {
        AppEnvironment::Options options;
        options.dataFolder = m_home->folder.path();
        options.defaults = m_home->defaults();
        options.credentialsService = m_home->service + QStringLiteral(".credentials");
        options.parentalService = m_home->service + QStringLiteral(".parental");
        // The real engine pair; libvlc without a sound card, as on a build machine.
        options.platform.makeEngine = [] { return realEngine(); };
        m_environment = AppEnvironment::live(options);
        m_shell = std::make_unique<AppShell>(m_environment->appModel(), m_environment->settings(),
            m_environment->loginModel(), m_environment->backup(), m_environment->makeSession(), nullptr,
            m_home->defaults());
        QQmlEngine::setObjectOwnership(m_shell.get(), QQmlEngine::CppOwnership);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->setInitialProperties({ { QStringLiteral("shell"), QVariant::fromValue(m_shell.get()) },
            { QStringLiteral("width"), 1920 }, { QStringLiteral("height"), 1080 } });
        m_engine->load(QUrl::fromLocalFile(QStringLiteral(ONDIVO_SOURCE_DIR "/TV/qml/Main.qml")));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
    }

    ~Program()
    {
        // As main() ends: the session and its players go while the window stands, then the
        // window, then the root object and the stores.
        if (m_shell)
            m_shell->shutdown();
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_shell.reset();
        m_environment.reset();
    }

    QQuickWindow *window() const { return m_window; }

private:
    const std::shared_ptr<Home> m_home;
    std::unique_ptr<AppEnvironment> m_environment;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

inline QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline bool isShown(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->isVisible() || up->opacity() <= 0.01)
            return false;
    }
    return true;
}
