#pragma once

#include "UI/ListEditor/ListEditorPage.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// How a screen asks for the list editor on one of its pages. A new opener does nothing; the main
// view installs one that shows the editor as a sheet. A page text that names no page is ignored.
//
// It also knows the editor's pages and the size of the sheet for a window's content.
class ListEditorOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The raw values and the picker titles of the pages, in picker order.
    Q_PROPERTY(QList<QString> pages READ pages CONSTANT)
    Q_PROPERTY(QList<QString> pageTitles READ pageTitles CONSTANT)

public:
    using Open = std::function<void(ListEditorPage)>;

    explicit ListEditorOpener(QObject *parent = nullptr);

    void setOpen(Open open);
    void open(ListEditorPage page) const;
    Q_INVOKABLE void open(const QString &page) const;

    static QStringList pages();
    static QStringList pageTitles();
    // The page of a text, or categories when it names none.
    Q_INVOKABLE static QString pageOrFirst(const QString &page);
    // A page's place in the picker, and the page at a place (categories outside).
    Q_INVOKABLE static int pageIndex(const QString &page);
    Q_INVOKABLE static QString pageAt(int index);

    // The sheet's frame for the content of the main window: 80 narrower and 152 lower than it,
    // at most 820 by 760 and never below 320 by 280; 820 by 760 without a window.
    static QSizeF sheetSize(std::optional<QSizeF> content);
    Q_INVOKABLE static QSizeF sheetSizeFor(const QSizeF &content) { return sheetSize(content); }

private:
    Open m_open;
};
