#include "card_table/ImageControl.h"

#include "card_table/Layouts.h"

#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(bool border, QWidget *parent) : QWidget(parent), m_border(border)
{
    setFocusPolicy(Qt::NoFocus);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        // only the decode still awaited, and only once it is done
        if (m_pending && m_pending->isFinished()) {
            collect();
            update();
        }
    });
}

ImageControl::~ImageControl()
{
    dropPending();
}

void ImageControl::dropPending()
{
    if (!m_pending)
        return;
    m_watcher.setFuture(QFuture<Picture>());
    // a decode not yet started never starts; one running ends unheard
    m_pending->cancel();
    m_pending.reset();
}

void ImageControl::setPicture(const Picture &picture)
{
    dropPending();
    m_picture = picture;
    m_scaled = QPixmap();
    update();
}

void ImageControl::setPendingPicture(QFuture<Picture> decode)
{
    setPicture(Picture());
    m_pending = decode;
    m_watcher.setFuture(decode);
}

void ImageControl::collect() const
{
    if (!m_pending)
        return;
    QFuture<Picture> decode = std::move(*m_pending);
    m_pending.reset();
    // the watcher lets go of it too, so no copy outlives the slot's picture
    m_watcher.setFuture(QFuture<Picture>());
    decode.waitForFinished();
    // a cancelled decode has no result: the slot stays empty
    m_picture = decode.resultCount() > 0 ? decode.result() : Picture();
    m_scaled = QPixmap();
}

const Picture &ImageControl::picture() const
{
    collect();
    return m_picture;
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
    if (m_pending && m_pending->isFinished())
        collect();
    if (!m_pending && !m_picture.isNull() && !deviceSize.isEmpty()) {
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
