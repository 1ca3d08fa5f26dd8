#include "Core/Rules/TextSearch.h"

#include <algorithm>
#include <array>

namespace {

// The general road: compatibility decomposition, combining marks dropped, case folding.
QString foldedByTheTables(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t code = decomposed.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            units = 2;
        }
        switch (QChar::category(code)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            result.append(QStringView(decomposed).mid(i, units));
        }
        i += units - 1;
    }
    return result.toCaseFolded();
}

// The folded form of each Latin-1 character. None of them decomposes into anything that its
// neighbours change, so a Latin-1 text folds as the folded forms of its characters in turn.
const std::array<QString, 256> &latin1Folds()
{
    static const std::array<QString, 256> folds = [] {
        std::array<QString, 256> made;
        for (char16_t unit = 0; unit < 256; ++unit)
            made[unit] = foldedByTheTables(QStringView(&unit, 1));
        return made;
    }();
    return folds;
}

} // namespace

QString TextSearch::folded(QStringView text)
{
    // Plain ASCII, most titles and names, has nothing to decompose and no marks, and folds by
    // lowering its capitals: an import folds a million titles, and the general road made that a
    // good part of the import's time.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        QString result(text.size(), Qt::Uninitialized);
        char16_t *to = reinterpret_cast<char16_t *>(result.data());
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            *to++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
        }
        return result;
    }
    // Latin-1, most of the rest of the titles and names of the languages the program speaks, takes
    // each character's folded form from a table made once.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; })) {
        const std::array<QString, 256> &folds = latin1Folds();
        QString result;
        result.reserve(text.size() + text.size() / 8);
        for (const QChar c : text)
            result += folds[c.unicode()];
        return result;
    }
    return foldedByTheTables(text);
}

bool TextSearch::contains(QStringView text, QStringView query)
{
    return folded(text).contains(folded(query));
}
