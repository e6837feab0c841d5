// The baseline of the whole-process timings: a bare main window holding the
// bare component with a lexer, loading the file named on the command line in
// one SCI_APPENDTEXT. The process ends right after the component's first
// paint, as the benchmarks' build of the editor does.
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <cstdint>

#include "FirstPaintExit.h"

namespace {

void load(QsciScintilla& editor, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, uintptr_t(bytes.size()),
                         bytes.constData());
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* editor = new QsciScintilla;
    editor->setLexer(new QsciLexerCPP(editor));
    window.setCentralWidget(editor);
    window.resize(880, 629);
    if (argc > 1) load(*editor, QString::fromLocal8Bit(argv[1]));
    exitAfterFirstPaint(editor->viewport());
    window.show();
    return QApplication::exec();
}
