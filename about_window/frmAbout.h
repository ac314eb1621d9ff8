#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The About window, the program's splash at start-up: the title, a picture
// and two credit lines. It goes for good on the first of its timer's tick,
// the loss of the focus and being closed; none of these ends the program.
class frmAbout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TimerInterval = 2500;  // ms, counted from creation

    // Creates the window hidden, with its controls; Timer1 starts counting.
    frmAbout();

    // Loads the window and shows it modally with no owner; returns once it
    // has been unloaded.
    static void showSplash();

    // Centred on the screen and modal; returns once the window has been
    // unloaded (at once, when it has been already).
    void ShowModal();
    void Unload();
    bool isUnloaded() const { return m_unloaded; }

    // Handlers, named after their control and event.
    void Load();
    void LostFocus();
    void Timer1_Timer();

    QLabel *Label1 = nullptr;  // first credit line
    QLabel *Image1 = nullptr;  // the splash picture
    QLabel *Label3 = nullptr;  // the title
    QLabel *Label2 = nullptr;  // second credit line
    QTimer *Timer1 = nullptr;

signals:
    void unloaded();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void centreOnScreen();

    bool m_unloaded = false;
};
