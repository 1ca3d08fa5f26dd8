#include "Core/Runtime/LogSwitches.h"

#include <QLoggingCategory>
#include <QStringList>

QString LogSwitches::rulesFor(const QString &switches)
{
    QStringList rules;
    for (const QString &entry : switches.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = entry.trimmed();
        const qsizetype equals = trimmed.indexOf(u'=');
        const QString area = (equals < 0 ? trimmed : trimmed.left(equals)).trimmed();
        const QString level = equals < 0 ? QStringLiteral("debug") : trimmed.mid(equals + 1).trimmed().toLower();
        if (area.isEmpty())
            continue;
        const QString category = area == QStringLiteral("all") ? QStringLiteral("ch.zuvo.ondivo.*")
                                                               : QStringLiteral("ch.zuvo.ondivo.%1*").arg(area);
        const bool debug = level == QStringLiteral("debug");
        const bool info = debug || level == QStringLiteral("info");
        rules << QStringLiteral("%1.debug=%2").arg(category, debug ? QStringLiteral("true") : QStringLiteral("false"))
              << QStringLiteral("%1.info=%2").arg(category, info ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return rules.join(u'\n');
}

void LogSwitches::applyEnvironment()
{
    const QString switches = qEnvironmentVariable("ONDIVO_LOG");
    if (!switches.isEmpty())
        QLoggingCategory::setFilterRules(rulesFor(switches));
}
