#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A layer's picture inside a rounded rectangle: the parts of the corners beyond the radius are
// not drawn at all, so whatever lies below the item shows there. Meant as an item's layer
// effect (the layer hands its texture in as `source`; with the layer's default mirroring its
// texture reads top down on every graphics API).
//
// Qt Quick clips only to rectangles, and this build has no shader tools for a mask; the layer's
// texture on a rounded outline with the scene graph's own texture material needs neither. The
// outline's edge is not smoothed: a soft shadow below hides the steps.
class RoundedLayerEffect : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // An item with a texture provider (the layer's ShaderEffectSource).
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    // Straight pieces per quarter circle.
    static constexpr int kSegments = 8;

    explicit RoundedLayerEffect(QQuickItem *parent = nullptr);

    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The outline of a rectangle of this size with corners of this radius (at most half the
    // shorter side), clockwise from the top of the left edge: kSegments + 1 points per corner.
    static QList<QPointF> outline(QSizeF size, qreal radius);

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

private:
    QPointer<QQuickItem> m_source;
    qreal m_radius = 0;
};
