#include "UI/Theme/QtTranslations.h"

#include "Core/Runtime/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt 6.4's German catalogues lack the labels of the Quick file dialog (context "FileDialog");
// without this its name field would stay "File name" among German buttons. "Filter" is the
// same word in German.
class FileDialogLabels final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "FileDialog") == 0 && qstrcmp(sourceText, "File name") == 0)
            return QStringLiteral("Dateiname");
        return QString();
    }
};

}

QStringList QtTranslations::catalogues()
{
    // qtbase: standard buttons and the platform's texts; qtdeclarative: the Quick file dialog's
    // labels; qtmultimedia: the media back ends' messages.
    return { QStringLiteral("qtbase"), QStringLiteral("qtdeclarative"), QStringLiteral("qtmultimedia") };
}

QStringList QtTranslations::install(const QLocale &locale)
{
    return install(locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QStringList QtTranslations::install(const QLocale &locale, const QString &folder)
{
    QStringList installed;
    for (const QString &catalogue : catalogues()) {
        // Owned by the application, which asks its translators for as long as it lives.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(locale, catalogue, QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator)) {
            installed.append(catalogue);
        } else {
            qCInfo(logApp).noquote() << QStringLiteral("Keine Übersetzung von Qt gefunden: %1 für %2 in %3")
                                            .arg(catalogue, locale.name(), folder);
            delete translator;
        }
    }
    if (locale.language() == QLocale::German)
        QCoreApplication::installTranslator(new FileDialogLabels(QCoreApplication::instance()));
    return installed;
}
