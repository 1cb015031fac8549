#include "gui/app/WindowPlace.h"
#include "base/MessageText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>

namespace gui {

namespace windowplace {

namespace {

// Asks for the content's whole size, where a scroll area asks for a small one: the window
// opens as large as its content while the screen has room for it.
class ContentArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }
};

QString settingsKey(const QWidget* window)
{
    return QStringLiteral("windows/%1/geometry").arg(window->objectName());
}

// Saves the window's place as it is hidden or closed.
class Keeper : public QObject
{
public:
    explicit Keeper(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide && m_window->isWindow())
            QSettings().setValue(settingsKey(m_window), m_window->saveGeometry());
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

} // namespace

Frame scrolling(QWidget* window)
{
    Frame f;
    f.outer = new QVBoxLayout(window);
    f.outer->setContentsMargins(0, 0, 0, 0);
    f.outer->setSpacing(0);
    auto* area = new ContentArea(window);
    area->setObjectName(QStringLiteral("scrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    f.content = new QWidget(area);
    f.content->setObjectName(QStringLiteral("content"));
    area->setWidget(f.content);
    f.outer->addWidget(area, 1);
    return f;
}

QStatusBar* addStatusBar(QWidget* window, QVBoxLayout* outer)
{
    auto* bar = new QStatusBar(window);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    outer->addWidget(bar);
    return bar;
}

void keep(QWidget* window)
{
    const QByteArray saved = QSettings().value(settingsKey(window)).toByteArray();
    if (saved.isEmpty() || !window->restoreGeometry(saved)) {
        // The size the window asks for, within the screen it opens on.
        const QScreen* screen = window->screen();
        QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
        if (screen) {
            // Room for the frame the window manager puts around it.
            const QSize room = screen->availableGeometry().size() - QSize(16, 48);
            size = size.boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room));
        }
        window->resize(size);
    }
    window->installEventFilter(new Keeper(window));
}

QString savedNote(const QString& what, const QString& path)
{
    return QCoreApplication::translate("gui::windowplace", "%1 written to %2")
        .arg(what, base::msgtext::shownPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace windowplace

} // namespace gui
