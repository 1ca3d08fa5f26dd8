#include "UI/Theme/Icon.h"

#include "Core/Runtime/Log.h"
#include "UI/Theme/SymbolTable.h"

#include <QCache>
#include <QPainter>
#include <QQuickWindow>
#include <QSet>
#include <QSvgRenderer>

namespace {

// Pictures are made and looked up on the main thread only (updatePolish).
QCache<QString, QImage> &pictures()
{
    static QCache<QString, QImage> cache(4 * 1024 * 1024);
    return cache;
}

} // namespace

Icon::Icon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(20, 20);
}

void Icon::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    Q_EMIT symbolChanged();
    polish();
}

void Icon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    polish();
}

QImage Icon::tinted(const QString &symbol, const QColor &color, const QSize &size)
{
    const QString path = SymbolTable::shared().path(symbol);
    if (path.isEmpty() || size.isEmpty())
        return {};
    const QString key
        = QStringLiteral("%1|%2x%3|%4").arg(symbol).arg(size.width()).arg(size.height()).arg(color.rgba());
    if (const QImage *picture = pictures().object(key))
        return *picture;

    QSvgRenderer renderer(path);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(
        &painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
    // The set's shapes are black: the colour takes over their coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), color);
    painter.end();
    pictures().insert(key, new QImage(picture), int(picture.sizeInBytes()));
    return picture;
}

void Icon::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(boundingRect(), m_image);
}

void Icon::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void Icon::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        polish();
}

void Icon::updatePolish()
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    QImage next = tinted(m_symbol, m_color, pixels);
    if (next.isNull() && !m_symbol.isEmpty() && SymbolTable::shared().path(m_symbol).isEmpty()) {
        static QSet<QString> reported;
        if (!reported.contains(m_symbol)) {
            reported.insert(m_symbol);
            qCWarning(logApp) << "Symbol fehlt in der Symboltabelle:" << m_symbol;
        }
    }
    m_image = std::move(next);
    update();
}
