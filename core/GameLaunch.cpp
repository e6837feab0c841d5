/*
 * Builds the command lines for the game and for a second window of this program, and starts them
 * as detached processes. A Command is plain data, filled by the builders and turned into a
 * QProcess only in start. The remaining functions run the current map or let the user set the game
 * folder and core name that the next launch uses.
 */
#include "GameLaunch.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "AllEdit.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Editor.h"
#include "Paths.h"

namespace GameLaunch {

namespace {

QString q(const std::string& text) { return QString::fromLocal8Bit(text); }

bool endsWithExe(const std::string& name)
{
    // The length test comes first because size() - 4 would wrap around on a shorter name.
    return name.size() >= 4 && q(name.substr(name.size() - 4)).compare(".exe", Qt::CaseInsensitive) == 0;
}

}  // namespace

Command gameCommand(const std::string& gamePath, const std::string& coreName,
                    const std::string& mapName)
{
    Command command;
    const std::string bin = gamePath + kPathSeparator + "bin";
    command.program = bin + kPathSeparator + coreName;
    command.workingFolder = bin;
#ifdef _WIN32
    // Native arguments reach the Windows command line as written, without Qt's quoting.
    command.nativeArguments = "+run " + mapName;
#else
    command.arguments.push_back("+run");
    // An empty name would otherwise be passed as an empty argument.
    if (!mapName.empty()) command.arguments.push_back(mapName);
    if (endsWithExe(coreName)) {
        const QString wine = QStandardPaths::findExecutable("wine");
        if (!wine.isEmpty()) {
            // The program moves to the front of the arguments before wine replaces it: wine,
            // /g/bin/a.exe, +run, m.map. Without wine the .exe is started directly.
            command.arguments.insert(command.arguments.begin(), command.program);
            command.program = wine.toLocal8Bit().toStdString();
        }
    }
#endif
    return command;
}

Command secondWindowCommand(const AllEdit& all, const std::string& file)
{
    Command command;
    command.program = all.executablePath;
    command.arguments = {file};
    command.workingFolder = all.ExeDir;
    return command;
}

void start(const Command& command)
{
    QProcess process;
    process.setProgram(q(command.program));
    QStringList arguments;
    for (const auto& argument : command.arguments) arguments << q(argument);
    process.setArguments(arguments);
#ifdef _WIN32
    if (!command.nativeArguments.empty()) process.setNativeArguments(q(command.nativeArguments));
#endif
    process.setWorkingDirectory(q(command.workingFolder));
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, the child outlives this local QProcess, whose destructor would kill an attached
    // one.
    process.startDetached();
}

void runMap(AllEdit& all)
{
    if (all.editor().modified() &&
        all.dialogs().question(Documents::kUnsavedText, Documents::kUnsavedTitle,
                               QuestionButtons::YesNoCancel) == Answer::Yes)
        Documents::fileSave(all);
    start(gameCommand(all.GamePath, all.CoreName, all.MapName));
}

void chooseGameFolder(AllEdit& all)
{
    // A folder that no longer exists is dropped before the dialog opens, so cancelling then leaves
    // the path empty.
    if (!QFileInfo(q(all.GamePath)).isDir()) all.GamePath.clear();
    if (const auto folder =
            all.dialogs().pickFolder("Indicate a path up to a folder JOV", all.GamePath))
        all.GamePath = *folder;
}

void chooseCoreName(AllEdit& all)
{
    all.CoreName = all.dialogs().input("Core Name", "Full name with .exe", "corejov.exe");
}

}  // namespace GameLaunch
