#pragma once

#include "platform/PictureLoader.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPixmap>
#include <QWidget>

#include <optional>

// An image control: shows its picture stretched to its own size, with or
// without a single-line border. Click comes on the release of a press, and
// the second press of a double-click raises DblClick after that Click.
class ImageControl : public QWidget
{
    Q_OBJECT

public:
    explicit ImageControl(bool border, QWidget *parent = nullptr);
    ~ImageControl() override;

    // A new picture replaces the one being decoded too: a late decode never
    // overwrites it.
    void setPicture(const Picture &picture);
    // The picture comes when the decode finishes; the control shows nothing
    // until then.
    void setPendingPicture(QFuture<Picture> decode);
    bool isPending() const { return m_pending.has_value(); }
    // Waits for a decode still running, so every reader sees the picture the
    // control will have.
    const Picture &picture() const;
    bool hasBorder() const { return m_border; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect pictureRect() const;
    void collect() const;
    void dropPending();
    const QPixmap &scaledPixmap(const QSize &deviceSize);

    mutable Picture m_picture;
    mutable std::optional<QFuture<Picture>> m_pending;
    mutable QFutureWatcher<Picture> m_watcher;  // brings a finished decode in on the window's thread
    bool m_border;
    bool m_pressed = false;
    mutable QPixmap m_scaled;  // the picture scaled once for the current size
};
