#include "Core/Runtime/Log.h"
#include "Core/Runtime/LogSwitches.h"
#include "TV/Composition/AppEnvironment.h"
#include "TV/LinkHandover.h"
#include "UI/Shell/AppShell.h"
#include "UI/Theme/BrandFonts.h"
#include "UI/Theme/QtTranslations.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QVariantMap>

#include <csignal>
#include <exception>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A termination request from outside (the session ending, kill) quits like closing the window,
// so that sessions and players are taken down in order.
int terminationPipe[2] = { -1, -1 };

void requestQuit(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

void quitOnTermination(QGuiApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// The link the system started the program with (the .desktop entry passes it as the one
// argument); empty without one.
QString startLink(const QStringList &arguments)
{
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        if (!arguments.at(index).startsWith(u'-'))
            return arguments.at(index);
    }
    return QString();
}

}

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    LogSwitches::applyEnvironment();
    // Every text of the program is Swiss German; its dates, times and numbers follow, whatever
    // language the desktop is set to.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    // Qt's own dialogs and buttons speak the program's language too.
    QtTranslations::install(QLocale());
    QGuiApplication::setApplicationName(QStringLiteral("Ondivo"));
    QGuiApplication::setApplicationVersion(QStringLiteral(ONDIVO_VERSION));
    QGuiApplication::setOrganizationDomain(QStringLiteral("ch.zuvo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zuvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ch.zuvo.ondivo"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // A program already running on the same data takes the link and stays the only one.
    const QString link = startLink(QCoreApplication::arguments());
    LinkHandover handover;
    if (!handover.listen()) {
        if (LinkHandover::handOver(link))
            return 0;
        qCWarning(logApp) << "Die Verbindung zum laufenden Programm ist nicht möglich";
    }
    quitOnTermination(app);

    // Before any text exists, so that nothing is ever laid out in a fallback face.
    BrandFonts::registerFonts(QStringLiteral(":/fonts"));
    QGuiApplication::setFont(QFont(QStringLiteral("Geist")));

    // Built once, before the window; it owns every store thread, so it is declared after the
    // application object and goes before it. A store that cannot be opened leaves the window with
    // nothing but the failure text.
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<AppShell> shell;
    QVariantMap rootProperties;
    try {
        environment = AppEnvironment::live();
        shell = std::make_unique<AppShell>(environment->appModel(), environment->settings(), environment->loginModel(),
            environment->backup(), environment->makeSession(), nullptr, UserDefaults::standard());
        QQmlEngine::setObjectOwnership(shell.get(), QQmlEngine::CppOwnership);
        rootProperties.insert(QStringLiteral("shell"), QVariant::fromValue(shell.get()));
    } catch (...) {
        rootProperties.insert(QStringLiteral("shell"), QVariant::fromValue<AppShell *>(nullptr));
        rootProperties.insert(QStringLiteral("failureText"), AppEnvironment::failureText(std::current_exception()));
        rootProperties.insert(QStringLiteral("failureAdvice"), AppEnvironment::failureAdvice(std::current_exception()));
    }

    auto open = [&shell](const QString &received) {
        if (received.isEmpty())
            return;
        if (!shell) {
            qCInfo(logApp) << "Link nicht geöffnet: der Speicher ist nicht offen";
            return;
        }
        shell->openLink(received);
    };
    QObject::connect(&handover, &LinkHandover::linkReceived, &app, open);
    open(link);

    QQmlApplicationEngine engine;
    // Every module's qmldir sits at the root of the resources, where the engine does not look by
    // itself; without them the modules' QML files are no types.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(rootProperties);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Ondivo/Main.qml")));

    // A face that did not load falls back silently; the resolved face shows it.
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0))) {
        const QFontInfo face(window->property("font").value<QFont>());
        qCDebug(logApp) << "Schrift des Fensters:" << face.family() << face.styleName() << face.pixelSize();
        // The start-up measure (bench/app) and the start test wait for this line.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [sinceStart] { qCInfo(logApp) << "Erstes Bild nach" << sinceStart.elapsed() << "ms"; },
            Qt::SingleShotConnection);
    }
    const int status = app.exec();
    // The session, its players and their threads go while the window and the engine still
    // stand; then the window, then the stores.
    if (shell)
        shell->shutdown();
    return status;
}
