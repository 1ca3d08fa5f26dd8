#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The options of a picker over the cases of an enumeration: one title per case, in the order of
// all its cases, and the way between a case and its place in the picker.
class PickerCaseRows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "Live TV", "Filme", "Serien".
    Q_PROPERTY(QList<QString> groupAreaTitles READ groupAreaTitles CONSTANT)
    // "Kompakt", "Normal", "Gross".
    Q_PROPERTY(QList<QString> tileSizeTitles READ tileSizeTitles CONSTANT)

public:
    explicit PickerCaseRows(QObject *parent = nullptr);

    // The titles of the cases of an enumeration with allCases() and title().
    template <class Enumeration> static QList<QString> titles()
    {
        QList<QString> titles;
        for (const Enumeration value : Enumeration::allCases())
            titles.append(value.title());
        return titles;
    }
    // The place of a case among all cases, or -1.
    template <class Enumeration> static int indexOf(int value)
    {
        const QList<Enumeration> cases = Enumeration::allCases();
        for (qsizetype i = 0; i < cases.size(); ++i) {
            if (int(cases.at(i).value()) == value)
                return int(i);
        }
        return -1;
    }
    // The case at a place, or -1 outside.
    template <class Enumeration> static int caseAt(int index)
    {
        const QList<Enumeration> cases = Enumeration::allCases();
        return index >= 0 && index < cases.size() ? int(cases.at(index).value()) : -1;
    }

    static QList<QString> groupAreaTitles();
    static QList<QString> tileSizeTitles();
    Q_INVOKABLE static int groupAreaIndex(int area);
    Q_INVOKABLE static int groupAreaAt(int index);
    Q_INVOKABLE static int tileSizeIndex(int size);
    Q_INVOKABLE static int tileSizeAt(int index);
};
