#include "card_table/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(bool border, QWidget *parent) : QWidget(parent), m_border(border)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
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
    if (m_scaled.size() != deviceSize) {
        m_scaled = QPixmap::fromImage(m_picture.image.scaled(deviceSize, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
    }
    return m_scaled;
}

void ImageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect target = pictureRect();
    if (!m_picture.isNull() && !target.isEmpty()) {
        const QSize deviceSize = (QSizeF(target.size()) * devicePixelRatioF()).toSize();
        painter.drawPixmap(target.topLeft(), scaledPixmap(deviceSize));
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
