#include "Core/Records/AccentChoice.h"

#include <QCoreApplication>
#include <QHashFunctions>

QString AccentChoice::rawValue() const
{
    switch (m_value) {
    case mono:
        return QStringLiteral("mono");
    case signal:
        return QStringLiteral("signal");
    case blue:
        return QStringLiteral("blue");
    case green:
        return QStringLiteral("green");
    case red:
        return QStringLiteral("red");
    case purple:
        return QStringLiteral("purple");
    case orange:
        return QStringLiteral("orange");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<AccentChoice> AccentChoice::fromRawValue(QStringView rawValue)
{
    for (const AccentChoice accent : allCases()) {
        if (accent.rawValue() == rawValue)
            return accent;
    }
    return std::nullopt;
}

AccentChoice AccentChoice::fromStoredText(QStringView text)
{
    return fromRawValue(text).value_or(mono);
}

QList<AccentChoice> AccentChoice::allCases()
{
    return { mono, signal, blue, green, red, purple, orange };
}

QString AccentChoice::title() const
{
    switch (m_value) {
    case mono:
        return QCoreApplication::translate("AccentChoice", "Monochrom");
    case signal:
        return QCoreApplication::translate("AccentChoice", "Glut");
    case blue:
        return QCoreApplication::translate("AccentChoice", "Blau");
    case green:
        return QCoreApplication::translate("AccentChoice", "Grün");
    case red:
        return QCoreApplication::translate("AccentChoice", "Rot");
    case purple:
        return QCoreApplication::translate("AccentChoice", "Violett");
    case orange:
        return QCoreApplication::translate("AccentChoice", "Orange");
    }
    Q_UNREACHABLE();
    return QString();
}

size_t qHash(AccentChoice accent, size_t seed) noexcept
{
    return qHash(accent.rawValue(), seed);
}
