#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The view of every picture from a source (logo, poster, backdrop, programme image): the
// picture at the size the caller chose, through the shared image loader, and the caller's
// placeholder while there is none. A picture already decoded shows at once without a load; a
// new address keeps the old picture on screen until the new one is there (or gives the
// placeholder when it fails). There is no transition between the two. Corners are rounded by
// clipping while painting, so that a list of pictures needs no layer or effect per item.
class CachedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(ContentMode contentMode READ contentMode WRITE setContentMode NOTIFY contentModeChanged)
    Q_PROPERTY(int maxPixel READ maxPixel WRITE setMaxPixel NOTIFY maxPixelChanged)
    Q_PROPERTY(Interpolation interpolation READ interpolation WRITE setInterpolation NOTIFY interpolationChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QQmlComponent *placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)

public:
    enum class ContentMode { fit, fill };
    Q_ENUM(ContentMode)
    enum class Interpolation { none, low, medium, high };
    Q_ENUM(Interpolation)

    explicit CachedImage(QQuickItem *parent = nullptr);
    ~CachedImage() override;

    // Empty, or an address that does not read, is no picture.
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    int maxPixel() const { return m_maxPixel; }
    void setMaxPixel(int maxPixel);
    Interpolation interpolation() const { return m_interpolation; }
    void setInterpolation(Interpolation interpolation);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QQmlComponent *placeholder() const { return m_placeholder; }
    void setPlaceholder(QQmlComponent *placeholder);

    bool hasImage() const { return !m_image.isNull(); }
    QSize imageSize() const { return m_image.size(); }
    const QImage &image() const { return m_image; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void urlChanged();
    void contentModeChanged();
    void maxPixelChanged();
    void interpolationChanged();
    void radiusChanged();
    void placeholderChanged();
    void imageChanged();

protected:
    void componentComplete() override;

private:
    static QCoro::Task<> load(QPointer<CachedImage> self, quint64 generation);
    void restartLoad();
    void setImage(QImage image);
    void updatePlaceholder();

    QString m_url;
    ContentMode m_contentMode = ContentMode::fit;
    int m_maxPixel = 0;
    Interpolation m_interpolation = Interpolation::medium;
    qreal m_radius = 0;
    QPointer<QQmlComponent> m_placeholder;
    QPointer<QQuickItem> m_placeholderItem;
    QImage m_image;
    // Each change of address starts a new load; a load that finds its generation outdated
    // changes nothing.
    quint64 m_generation = 0;
};
