#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <exception>

#include "AllEdit.h"
#include "Fonts.h"
#include "ScintillaEditor.h"
#include "Unit1.h"

namespace {

// JOV_EXIT_AFTER_FIRST_PAINT=1 ends the process as soon as the editor has
// painted once: bench/run.sh times start-up and opening a file that way, from
// the start of the process to the first paint. The process ends on the spot
// (no settings written, no widgets torn down), so that the figure holds the
// way to the first paint and nothing after it.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool quitting_ = false;
};

void quitAfterFirstPaintWhenAsked(TForm1& window)
{
    if (qgetenv("JOV_EXIT_AFTER_FIRST_PAINT") != "1") return;
    QWidget* viewport = window.SynEdit1->viewport();
    viewport->installEventFilter(new QuitAfterFirstPaint(viewport));
}

void showException(const QString& message)
{
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("JOV Mission Code Editor");
    QApplication::setApplicationDisplayName("JOV Mission Code Editor");
    // The window's font for the whole program, so that menus and boxes, which
    // are windows of their own, read like the window, and the editor component
    // starts from a font that is already loaded.
    QApplication::setFont(classicFont("MS Sans Serif", 11));
    try {
        AllEdit all;
        all.executablePath = QApplication::applicationFilePath().toLocal8Bit().toStdString();
        TForm1 window(all);
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
        window.OnCreate(arguments);
        quitAfterFirstPaintWhenAsked(window);
        window.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QString());
    }
    return 0;
}
