#include "Core/Runtime/Log.h"
#include "TV/Composition/AppEnvironment.h"
#include "UI/Theme/BrandFonts.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QVariantMap>

#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ondivo"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("ch.zuvo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zuvo"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Before any text exists, so that nothing is ever laid out in a fallback face.
    BrandFonts::registerFonts(QStringLiteral(":/fonts"));
    QGuiApplication::setFont(QFont(QStringLiteral("Geist")));

    // Built once, before the window; it owns every store thread, so it is declared after the
    // application object and goes before it. A store that cannot be opened leaves the window with
    // nothing but the failure text.
    std::unique_ptr<AppEnvironment> environment;
    QVariantMap rootProperties;
    try {
        environment = AppEnvironment::live();
        QQmlEngine::setObjectOwnership(environment->appModel(), QQmlEngine::CppOwnership);
        rootProperties.insert(QStringLiteral("appModel"), QVariant::fromValue<QObject *>(environment->appModel()));
    } catch (...) {
        rootProperties.insert(QStringLiteral("failureText"), AppEnvironment::failureText(std::current_exception()));
    }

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
    if (const auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0))) {
        const QFontInfo face(window->property("font").value<QFont>());
        qCDebug(logApp) << "Schrift des Fensters:" << face.family() << face.styleName() << face.pixelSize();
        // The start-up measure (bench/app) and the start test wait for this line.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [sinceStart] { qCInfo(logApp) << "Erstes Bild nach" << sinceStart.elapsed() << "ms"; },
            Qt::SingleShotConnection);
    }
    return app.exec();
}
