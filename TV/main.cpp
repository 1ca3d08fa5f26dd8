#include "Core/Runtime/Log.h"
#include "TV/Composition/AppEnvironment.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QVariantMap>

#include <exception>
#include <memory>

static void registerFonts()
{
    for (const auto *name : { "Geist-Regular", "Geist-Medium", "GeistMono-Regular" }) {
        const QString path = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(name));
        if (QFontDatabase::addApplicationFont(path) < 0)
            qCWarning(logApp) << "Schrift nicht geladen:" << path;
    }
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ondivo"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("ch.zuvo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zuvo"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Before any text exists, so that nothing is ever laid out in a fallback face.
    registerFonts();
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
    engine.setInitialProperties(rootProperties);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Ondivo/Main.qml")));

    // A face that did not load falls back silently; the resolved face shows it.
    if (const auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0))) {
        const QFontInfo face(window->property("font").value<QFont>());
        qCDebug(logApp) << "Schrift des Fensters:" << face.family() << face.styleName() << face.pixelSize();
    }
    return app.exec();
}
