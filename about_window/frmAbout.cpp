#include "about_window/frmAbout.h"

#include "platform/Units.h"
#include "platform/WindowFont.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {

const QString ApplicationTitle = QStringLiteral("ZELPA");
const QString Title = QStringLiteral("Η τράπουλα του Zuvex");

// The two credit lines, one to a line of the resource.
QStringList creditLines()
{
    QFile file(QStringLiteral(":/credits.txt"));
    QStringList lines;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    while (lines.size() < 2)
        lines.append(QString());
    return lines;
}

QLabel *makeLabel(QWidget *parent, const QRect &twips, const QFont &font, const QColor &text)
{
    auto *label = new QLabel(parent);
    label->setGeometry(Units::pixelRectFromScreenTwips(twips));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    return label;
}

} // namespace

// Without an owner, X11 still marks a dialog transient for the program's
// group, which keeps it off the task bar.
frmAbout::frmAbout()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Closing the splash is no reason to end the program: the main window is
    // not on the screen yet, so this would otherwise count as the last one.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(QIcon(QStringLiteral(":/about-icon.png")));
    setFixedSize(Units::pixelRectFromScreenTwips(QRect(0, 0, 8025, 4935)).size());

    QPalette background = palette();
    background.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::HighlightedText));
    setPalette(background);
    setAutoFillBackground(true);

    createControls();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);  // its one tick unloads the window
    Timer1->setInterval(TimerInterval);
    connect(Timer1, &QTimer::timeout, this, &frmAbout::Timer1_Timer);
    Timer1->start();
}

void frmAbout::createControls()
{
    const QStringList credits = creditLines();

    Label1 = makeLabel(this, QRect(210, 4500, 4245, 300),
                       windowFont(QStringLiteral("MS Sans Serif"), 9.75), QColor(255, 0, 0));
    Label1->setText(credits.at(0));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette opaque = Label1->palette();
    opaque.setColor(QPalette::Window, QColor(255, 255, 255));
    Label1->setPalette(opaque);
    Label1->setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setGeometry(Units::pixelRectFromScreenTwips(QRect(2460, 225, 3375, 3210)));
    Image1->setScaledContents(true);  // stretched to its box, proportions not kept
    Image1->setPixmap(QPixmap(QStringLiteral(":/splash.jpg")));

    Label3 = makeLabel(this, QRect(1215, 3510, 5910, 630),
                       windowFont(QStringLiteral("Tahoma"), 26.25), QColor(0, 128, 0));
    Label3->setText(Title);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->adjustSize();  // sizes itself to the title, keeping its left and top edges

    Label2 = makeLabel(this, QRect(3240, 4530, 4575, 360),
                       windowFont(QStringLiteral("MS Sans Serif"), 8.25), QColor(0, 0, 192));
    Label2->setText(credits.at(1));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // The design's names, by which tests and tools find the controls.
    Label1->setObjectName(QStringLiteral("Label1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label2->setObjectName(QStringLiteral("Label2"));
}

void frmAbout::showSplash()
{
    frmAbout form;
    form.Load();
    form.ShowModal();
}

void frmAbout::Load()
{
    setWindowTitle(QStringLiteral("About ") + ApplicationTitle);
    // Enabling a timer that is counting already leaves its count alone.
    if (!Timer1->isActive() && !m_unloaded)
        Timer1->start();
}

void frmAbout::centreOnScreen()
{
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    create();  // where the platform knows the frame before the window maps, centre it too
    QRect frame = frameGeometry();
    frame.moveCenter(where->geometry().center());
    move(frame.topLeft());
}

void frmAbout::ShowModal()
{
    if (m_unloaded)
        return;
    QEventLoop loop;
    connect(this, &frmAbout::unloaded, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    centreOnScreen();
    show();
    activateWindow();
    if (!m_unloaded)
        loop.exec(QEventLoop::DialogExec);
}

void frmAbout::Unload()
{
    close();
}

void frmAbout::LostFocus()
{
    Unload();
}

void frmAbout::Timer1_Timer()
{
    Unload();
}

bool frmAbout::event(QEvent *event)
{
    // Only a window that was active is deactivated, so a splash that never
    // got the focus is left to its timer or its close box.
    if (event->type() == QEvent::WindowDeactivate && !m_unloaded && isVisible())
        LostFocus();
    return QWidget::event(event);
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_unloaded)
        return;
    m_unloaded = true;
    Timer1->stop();
    emit unloaded();
}
