#include "Core/Log.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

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

    registerFonts();
    QGuiApplication::setFont(QFont(QStringLiteral("Geist")));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    return app.exec();
}
