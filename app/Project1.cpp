#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "AllEdit.h"
#include "Fonts.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "Unit1.h"

namespace {

void showException(const QString& message)
{
    QMessageBox::critical(nullptr, QApplication::applicationName(), message);
}

}  // namespace

int main(int argc, char* argv[])
{
    // The toolkit sees the program's name only: it would take arguments such
    // as "-reverse" or "-style" as options of its own, and the first argument
    // is the document, whatever it looks like.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication app(toolkitArgc, toolkitArgv);
    // No display name: the windowing system would append it to the title of
    // every box, and each box has a title of its own.
    QApplication::setApplicationName("JOV Mission Code Editor");
    // The window's font for the whole program, so that menus and boxes, which
    // are windows of their own, read like the window, and the editor component
    // starts from a font that is already loaded.
    QApplication::setFont(classicFont(kWindowFamily, 11));
    try {
        AllEdit all;
        all.executablePath = Platform::executablePath();
        TForm1 window(all);
        window.OnCreate(Platform::arguments(argc, argv));
        window.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        showException(Platform::pathToQt(e.what()));
    } catch (...) {
        showException(QString());
    }
    return 0;
}
