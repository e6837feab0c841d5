#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "RecoveryJournal.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"

// The window tests' fixture: the real main window with scripted dialogs. A
// test class derives from it, opens a window in init() (or in a test) and
// closes it in cleanup(), which checks that every box was the one expected.
class WindowTest : public QObject {
protected:
    std::unique_ptr<AllEdit> all;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> stateHome;
    QString stateTest;
    // The browser makes the folder it shows the current one; Windows removes
    // no folder that is current, so each window's end goes back here.
    const QString startFolder = QDir::currentPath();

    // How a window is opened: `prepare` sets the shared state before the
    // window exists; `arguments`, when given, run the start-up sequence with
    // them; `errors` are the error boxes that start-up must show, in order.
    struct Opening {
        std::function<void(AllEdit&)> prepare = {};
        std::optional<std::vector<std::string>> arguments = std::nullopt;
        std::vector<std::string> errors = {};
        bool show = true;
        // The other boxes that start-up must show, after the errors.
        std::vector<ScriptedDialogs::Step> script = {};
    };

    // A fresh window (replacing any open one); QVERIFY-style failures end the
    // test at the caller's next QTest::currentTestFailed() check.
    void openWindow() { openWindow(Opening{}); }
    void openWindow(const Opening& opening)
    {
        endWindow();
        // Each test keeps its recovery and backup files apart: a window that
        // a test ends without closing leaves its record for the next start,
        // which in another test would be a question nobody expects.
        if (stateTest != QTest::currentTestFunction()) {
            stateTest = QTest::currentTestFunction();
            stateHome = std::make_unique<QTemporaryDir>();
            qputenv("XDG_STATE_HOME", stateHome->path().toLocal8Bit());
        }
        all = std::make_unique<AllEdit>();
        if (opening.prepare) opening.prepare(*all);
        dialogs = std::make_unique<ScriptedDialogs>();
        for (const auto& error : opening.errors) dialogs->expect(ScriptedDialogs::Error{error});
        for (const auto& step : opening.script) dialogs->expect(step);
        form = std::make_unique<TForm1>(*all, dialogs.get());
        if (opening.arguments) form->OnCreate(*opening.arguments);
        if (opening.show) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        }
        QCOMPARE(QString::fromStdString(dialogs->problems()), QString());
        QCOMPARE(dialogs->errorsShown.size(), opening.errors.size());
    }

    // Every scripted box was shown as expected; the window goes.
    void closeWindow()
    {
        if (dialogs) QCOMPARE(QString::fromStdString(dialogs->problems()), QString());
        if (form) form->setAttribute(Qt::WA_DeleteOnClose, false);
        endWindow();
        dialogs.reset();
        all.reset();
    }

    // The window goes as a closed window goes, leaving no unsaved text to
    // recover; `crashWindow` leaves it, as a window that dies does.
    void endWindow()
    {
        if (form) form->journal().closed();
        leaveWindow();
    }
    void crashWindow() { leaveWindow(); }
    void leaveWindow()
    {
        if (!form) return;
        form.reset();
        QDir::setCurrent(startFolder);
    }
};
