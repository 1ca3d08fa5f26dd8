#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A symbol of the symbol table, fitted into the item and tinted in one colour. The tinted
// picture is made on the main thread when symbol, colour or size change, and pictures of the
// same symbol, colour and size are shared, so a list of icons costs one rendering per kind.
class Icon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit Icon(QQuickItem *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The picture drawn; null for a symbol the table lacks.
    const QImage &image() const { return m_image; }
    // The symbol's picture at `size` device pixels, every pixel in `color` at the picture's own
    // coverage; null when the table lacks the symbol.
    static QImage tinted(const QString &symbol, const QColor &color, const QSize &size);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void symbolChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;

private:
    QString m_symbol;
    QColor m_color = Qt::black;
    QImage m_image;
};
