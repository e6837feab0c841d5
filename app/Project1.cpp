#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "AllEdit.h"
#include "Unit1.h"

namespace {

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
    try {
        AllEdit all;
        all.executablePath = QApplication::applicationFilePath().toLocal8Bit().toStdString();
        TForm1 window(all);
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
        window.OnCreate(arguments);
        window.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QString());
    }
    return 0;
}
