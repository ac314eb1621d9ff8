#pragma once

#include <QPushButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListView>
#include <QTimer>

#include <functional>

// Answers the real file dialog in place of a user: once a QFileDialog is up,
// act runs on it and must close it. Should it fail to, every dialog still
// open after a few seconds is rejected, so no test hangs.
class FileDialogDriver
{
public:
    explicit FileDialogDriver(std::function<void(QFileDialog *)> act) : m_act(std::move(act))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QFileDialog *dialog = shownDialog()) {
                m_poll.stop();
                m_act(dialog);
            }
        });
        m_poll.start();

        m_safety.setSingleShot(true);
        QObject::connect(&m_safety, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_safety.start(5000);
    }

    static QFileDialog *shownDialog()
    {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            return dialog;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Presses the dialog's Open button, as the user would.
    static void pressOpen(QFileDialog *dialog)
    {
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (QPushButton *open = box ? box->button(QDialogButtonBox::Open) : nullptr)
            open->click();
    }

    // The names that the dialog lists in its current folder.
    static QStringList listedNames(QFileDialog *dialog)
    {
        QStringList names;
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        if (!view || !view->model())
            return names;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names.append(view->model()->index(row, 0, root).data().toString());
        return names;
    }

private:
    std::function<void(QFileDialog *)> m_act;
    QTimer m_poll;
    QTimer m_safety;
};
