#include "card_table/ImageControl.h"

#include "card_table/Layouts.h"

#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(bool border, QWidget *parent) : QWidget(parent), m_border(border)
{
    setFocusPolicy(Qt::NoFocus);
}

void ImageControl::setPicture(const Picture &picture)
{
    m_picture = picture;
    m_scaled = QPixmap();
    update();
}

QRect ImageControl::pictureRect() const
{
    return m_border ? rect().adjusted(1, 1, -1, -1) : rect();
}

const QPixmap &ImageControl::scaledPixmap(const QSize &deviceSize)
{
    if (m_scaled.size() != deviceSize || m_scaled.devicePixelRatio() != devicePixelRatioF()) {
        // A preview at least as large scales down at a fraction of the cost
        // of the full picture, which only the large views need.
        const QImage &preview = m_picture.preview;
        const bool previewServes = preview.width() >= deviceSize.width()
                                   && preview.height() >= deviceSize.height();
        const QImage &source = previewServes ? preview : m_picture.image;
        m_scaled = QPixmap::fromImage(
            source.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
    }
    return m_scaled;
}

void ImageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect target = pictureRect();
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = Layouts::pictureDeviceSize(size(), m_border, ratio);
    if (!m_picture.isNull() && !deviceSize.isEmpty()) {
        const QImage &preview = m_picture.preview;
        if (preview.size() == deviceSize && preview.devicePixelRatio() == ratio) {
            painter.drawImage(target.topLeft(), preview);  // made for this very size
            m_scaled = QPixmap();
        } else {
            painter.drawPixmap(target.topLeft(), scaledPixmap(deviceSize));
        }
    }
    if (m_border) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ImageControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
