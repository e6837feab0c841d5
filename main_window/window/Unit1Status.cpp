// The status line: the caret's place and the line count, "Modified", and what
// is said of the recovery record; each panel tells a screen reader its text
// when it changes.
#include "Unit1.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "AllEdit.h"
#include "Paths.h"
#include "RecoveryJournal.h"
#include "ScintillaEditor.h"
#include "StatusNote.h"

namespace {

// The status line's panels: caret and line count, "Modified", and an empty one.
constexpr int kStatusPanelWidths[3] = {80, 60, 50};
// What the status line says of the recovery record.
const QString kUnprotectedText = QStringLiteral("Unsaved text is not protected");
const QString kProtectedAgainText = QStringLiteral("Unsaved text is protected again");
const QString kUnprotectedBrief = QStringLiteral("Unprotected");
const QString kProtectedAgainBrief = QStringLiteral("Protected");
// How long a note on the document stays.
constexpr int kDocumentNoteMs = 8000;

}  // namespace

void TForm1::createStatusLine()
{
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel;
        StatusPanels[i]->setFixedWidth(kStatusPanelWidths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        // A panel of a fixed size takes a new text without laying out the
        // status bar and the window again, as it does at every key.
        StatusPanels[i]->setFixedHeight(StatusPanels[i]->sizeHint().height());
        // An opaque panel repaints alone: the bar beneath it is not drawn
        // again for each new caret place.
        StatusPanels[i]->setAutoFillBackground(true);
        StatusBar1->addWidget(StatusPanels[i]);
    }
    StatusPanels[0]->setAccessibleName("Line, column and line count");
    StatusPanels[1]->setAccessibleName("Not modified");
    // The third panel is blank: it has no name to say.
    StatusPanels[2]->setAccessibleName(QString());
}

void TForm1::tell(const std::string& text, const std::string& brief)
{
    // A warning that unsaved text is not protected stays until it is safe
    // again: nothing said of the document takes its place.
    if (warningShown_) return;
    // The fixed words are ASCII and the names are the system's bytes: the
    // whole note reads as a path does. Where only the brief form fits, the
    // whole text is the tooltip.
    const QString whole = shownPath(text, all_.codePage);
    recoveryState->setNote(whole, shownPath(brief, all_.codePage), whole);
    noteClear_->start(kDocumentNoteMs);
}

void TForm1::showRecoveryState()
{
    // Unsaved text that cannot be kept safe on the disk is said in the status
    // line, with the reason in its tooltip, until it is safe again.
    auto* state = recoveryState = new StatusNote;
    state->setObjectName("RecoveryState");
    // It takes the room the panels leave, and the window's least size keeps
    // room for it: a warning no one can see warns no one.
    // The notes on the document share its place: their brief forms are no
    // wider than these.
    state->setBriefForms({kUnprotectedBrief, kProtectedAgainBrief, "Saved", "Copy saved",
                          "Not saved", "No change", "Mixed breaks", "NUL bytes", "UTF-16",
                          "Restored", "Old not kept", "Replaced", "No match", "Fixed", "No fix"});
    // A permanent widget, which the status tips of the menus do not hide.
    StatusBar1->addPermanentWidget(state, 1);
    auto* clear = noteClear_ = new QTimer(state);
    clear->setSingleShot(true);
    connect(clear, &QTimer::timeout, state, [state] { state->setNote({}, {}); });
    connect(journal_.get(), &RecoveryJournal::protectionChanged, state,
            [this, state, clear](const QString& problem) {
                const bool wasShown = !state->note().isEmpty();
                warningShown_ = !problem.isEmpty();
                if (!problem.isEmpty()) {
                    clear->stop();
                    state->setNote(kUnprotectedText, kUnprotectedBrief, problem);
                } else if (wasShown) {
                    state->setNote(kProtectedAgainText, kProtectedAgainBrief);
                    clear->start(5000);
                }
            });
}

void TForm1::UpdateStatus()
{
    // Called on every key down and up and every click: a panel whose text
    // stays is left alone, so that nothing is measured, laid out, painted or
    // announced for it.
    const int line = SynEdit1->caretLine(), column = SynEdit1->caretColumn();
    const int lines = SynEdit1->lineCount();
    const bool modified = SynEdit1->modified();
    const QString place = QString("  %1: %2: %3").arg(line).arg(column).arg(lines);
    if (StatusPanels[0]->text() != place) {
        StatusPanels[0]->setText(place);
        fitStatusPanel(StatusPanels[0], kStatusPanelWidths[0]);
        // What a screen reader says of the panels: their text in words.
        StatusPanels[0]->setAccessibleName(
            QString("Line %1, column %2, %3 lines").arg(line).arg(column).arg(lines));
    }
    const QString mark = modified ? "Modified" : "";
    if (StatusPanels[1]->text() != mark) {
        StatusPanels[1]->setText(mark);
        StatusPanels[1]->setAccessibleName(modified ? "Modified" : "Not modified");
    }
}

// A panel keeps the width it is laid out with at least, and is as wide as its
// text needs in the font it is drawn with, which may be wider than the font
// it was laid out for. The caret's place changes at every key, its form (how
// many digits stand where) seldom: the text is measured with every digit as
// wide as the widest, and only when the form or the font has changed.
void TForm1::fitStatusPanel(QLabel* panel, int least)
{
    QString form = panel->text();
    for (QChar& c : form)
        if (c.isDigit()) c = u'0';
    if (form == fittedForm_ && panel->font() == fittedFont_) return;
    fittedForm_ = form;
    fittedFont_ = panel->font();
    const QFontMetrics metrics = panel->fontMetrics();
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    form.replace(u'0', widest);
    const QMargins m = panel->contentsMargins();
    const int needed = metrics.horizontalAdvance(form) +
                       2 * (panel->frameWidth() + panel->margin()) + m.left() + m.right() + 4;
    const int width = std::max(least, needed);
    if (panel->width() == width && panel->minimumWidth() == width) return;
    panel->setFixedWidth(width);
    applyLeastSize();
}

void TForm1::refreshStatus()
{
    UpdateStatus();
}
