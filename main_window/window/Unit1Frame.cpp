// The frame's geometry: its outer size and place as the settings keep them,
// the least size its contents need, a place on the screen, and a second
// window a step beside the first.
#include "Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "Fonts.h"
#include "GameLaunch.h"
#include "ScintillaEditor.h"
#include "WindowPlace.h"

// A saved place off every screen (a monitor that is gone) would leave the
// window running where nobody sees it; a saved size larger than the screen's
// free area (a smaller screen, or the same one at 200 %) would leave its
// status line below the screen's edge. Sizes and places are Qt's
// device-independent pixels, so a size saved at one scale means the same at
// another.
void TForm1::keepOnScreen()
{
    applyLeastSize();
    std::vector<WindowPlace::Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        // At 150 % a screen's size in device-independent pixels is rounded
        // (1024 pixels high is 683, which is 1024.5): a window as high as
        // that would reach a pixel past the screen.
        const qreal scale = screen->devicePixelRatio();
        const auto whole = [scale](int length) {
            return int(std::floor(std::floor(length * scale) / scale));
        };
        screens.push_back({r.x(), r.y(), whole(r.width()), whole(r.height())});
    }
    const QSize outer = outerSize();
    const WindowPlace::Rect now{pos().x(), pos().y(), outer.width(), outer.height()};
    const WindowPlace::Rect placed = WindowPlace::ontoScreens(now, screens);
    if (placed.width != now.width || placed.height != now.height) {
        resizeOuter(QSize(placed.width, placed.height));
        cutTo_ = outerSize();
    }
    if (placed.left != now.left || placed.top != now.top) move(placed.left, placed.top);
}

void TForm1::placeBesideOpener()
{
    const QByteArray from = qgetenv(GameLaunch::kCascadeVariable);
    // Read once: a game or a window that this one starts is told its own.
    qunsetenv(GameLaunch::kCascadeVariable);
    const auto origin = GameLaunch::cascadeOrigin(from.toStdString());
    if (!origin) return;
    // One step down and right of the window that started this one, as
    // windows cascade; a window that would leave the screen starts again
    // from its corner.
    constexpr int kCascadeStep = 30;
    const QPoint opener(origin->first, origin->second);
    const QScreen* screen = QGuiApplication::screenAt(opener);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QSize outer = outerSize();
    QPoint at = opener + QPoint(kCascadeStep, kCascadeStep);
    if (at.x() + outer.width() > room.right() + 1 || at.x() < room.left()) at.setX(room.left());
    if (at.y() + outer.height() > room.bottom() + 1 || at.y() < room.top()) at.setY(room.top());
    move(at);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    features_.windowShown();
    // Without a window manager nothing activates a new window: typed letters
    // would reach the editor, but no key of the menus and tool bars would
    // work until a click.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        raise();
    });
    watchForFrame();
}

// The window manager frames the window some time after it shows, and says
// nothing when it has; without one there is never a frame. The frame is
// looked for for two seconds, and taken off the size once found, so that the
// outer size is the one the settings gave.
void TForm1::watchForFrame()
{
    auto* watch = new QTimer(this);
    watch->setInterval(50);
    connect(watch, &QTimer::timeout, this, [this, watch, ticks = 0]() mutable {
        const QSize frame = frameGeometry().size() - size();
        const bool framed = frame.width() > 0 || frame.height() > 0;
        if (!framed && ++ticks < 40) return;
        const QSize outer = size();
        framePending_ = false;
        if (framed) {
            const QSize meant = cutTo_.value_or(askedSize_);
            resizeOuter(outer);
            // Windows itself keeps a window no taller than its screen: a
            // size it cut is not the author's either.
            const QSize now = outerSize();
            if (now.width() < meant.width() || now.height() < meant.height()) cutTo_ = now;
        }
        watch->deleteLater();
    });
    watch->start();
}

// Position and size are the frame's, as the settings file means them. The
// frame is only known once the window is shown and framed; until then the
// size given is the window's own, and it is what comes back (see
// watchForFrame), so that a size survives a run whatever frames the window.
QSize TForm1::outerSize() const
{
    return framePending_ ? size() : frameGeometry().size();
}

void TForm1::resizeOuter(QSize outer)
{
    const QSize frame = framePending_ ? QSize(0, 0) : frameGeometry().size() - size();
    resize(outer - frame);
}

int TForm1::top() const
{
    return pos().y();
}

int TForm1::left() const
{
    return pos().x();
}

// The size the settings keep: the author's, also where it was cut to fit.
int TForm1::width() const
{
    return keptSize().width();
}

int TForm1::height() const
{
    return keptSize().height();
}

QSize TForm1::keptSize() const
{
    const QSize now = outerSize();
    if (!cutTo_) return now;
    const WindowPlace::Size kept =
        WindowPlace::keptSize({askedSize_.width(), askedSize_.height()},
                              {cutTo_->width(), cutTo_->height()}, {now.width(), now.height()});
    return QSize(kept.width, kept.height);
}

void TForm1::setTop(int top)
{
    move(pos().x(), top);
}

void TForm1::setLeft(int left)
{
    move(left, pos().y());
}

void TForm1::setWidth(int width)
{
    resizeOuter(QSize(width, outerSize().height()));
    askedSize_.setWidth(width);
    cutTo_.reset();
}

void TForm1::setHeight(int height)
{
    resizeOuter(QSize(outerSize().width(), height));
    askedSize_.setHeight(height);
    cutTo_.reset();
}

// The least size at which nothing overlaps and every control shows: the
// main tool bar and the menu bar whole; beside the browser, the status
// panels and the template bar in as many rows as it needs, over an editor
// with room for a few lines; the browser's lists a few rows each.
QSize TForm1::leastSize() const
{
    const int browserWidth = Panel1->width();
    const int pageWidth = std::max({PageControl1->minimumSizeHint().width(),
                                    StatusBar1->minimumSizeHint().width(), ComboBox1->width() + 8});
    const int width = std::max(
        {ToolBar1->sizeHint().width(), menuBar()->sizeHint().width(), browserWidth + pageWidth});
    const int templateRows = ToolBar2->layout()->heightForWidth(width - browserWidth);
    const QTabBar* tabs = PageControl1->tabBar();
    const int editorLines = 5 * SynEdit1->textHeight(0) +
                            SynEdit1->horizontalScrollBar()->sizeHint().height() +
                            2 * SynEdit1->frameWidth();
    const int page =
        tabs->sizeHint().height() + templateRows + editorLines + StatusBar1->sizeHint().height();
    const int listRows =
        4 * std::max(FileListBox1->sizeHintForRow(0), 16) + 2 * FileListBox1->frameWidth();
    const QMargins m = Panel1->layout()->contentsMargins();
    const int browser = m.top() + m.bottom() + Label1->sizeHint().height() +
                        DriveComboBox1->sizeHint().height() + 2 * listRows +
                        CheckBox1->sizeHint().height() + 4 * Panel1->layout()->spacing();
    const int height =
        menuBar()->sizeHint().height() + ToolBar1->height() + std::max(page, browser);
    return QSize(width, height).expandedTo(QMainWindow::minimumSizeHint());
}

// The least size, but never more than the screen's free area holds: at 200 %
// on a small screen the controls' least size is more than the screen, and a
// window held to it would leave its status line below the screen's edge.
void TForm1::applyLeastSize()
{
    QSize least = leastSize();
    if (const QScreen* room = screen()) {
        const QSize frame = framePending_ ? QSize(0, 0) : frameGeometry().size() - size();
        least = least.boundedTo(room->availableGeometry().size() - frame);
    }
    setMinimumSize(least);
}
