#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>

class QWidget;

// The windows measure in points (1/72 inch) and the zoom frame's contents in
// twips (20 to the point); the About window in twips at 15 to the pixel.
// This is the one place that turns those units into Qt's device-independent
// pixels, from the screen's logical DPI.
class Units
{
public:
    static constexpr float TwipsPerPoint = 20.0f;

    explicit Units(qreal logicalDpi = 96.0) : m_dpi(logicalDpi > 0 ? logicalDpi : 96.0) {}
    static Units forWidget(const QWidget *widget);

    qreal dpi() const { return m_dpi; }

    qreal pixelsFromPoints(float points) const { return qreal(points) * m_dpi / 72.0; }
    float pointsFromPixels(qreal pixels) const { return float(pixels * 72.0 / m_dpi); }

    // Widgets take whole pixels; negative sizes are clamped at 0.
    QRect pixelRect(const QRectF &points) const;
    QSizeF pointSize(const QSize &pixels) const;

    static float pointsFromTwips(float twips) { return twips / TwipsPerPoint; }
    static QRectF pointsFromTwips(const QRectF &twips);

    // The About window is laid out in twips at a fixed 15 twips to the
    // pixel, whatever the screen's DPI.
    static constexpr int TwipsPerPixel = 15;
    static QRect pixelRectFromScreenTwips(const QRect &twips);

private:
    qreal m_dpi;
};

// Places a control at a rectangle given in points and remembers that
// rectangle exactly, so the single-precision values stay visible to tests.
void setPointGeometry(QWidget *control, const Units &units, const QRectF &points);
QRectF pointGeometry(const QWidget *control);
