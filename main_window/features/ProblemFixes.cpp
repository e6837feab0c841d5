/*
 * Finds the fix that belongs to a position, puts it in the text, and lends a menu entry its title
 * while a context menu is open. offerIn stores the fix in offered_ and takeOffered hands it over,
 * so the choice must be taken before the delayed reset runs.
 */
#include "ProblemFixes.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <utility>

#include "ProblemsView.h"
#include "ScintillaEditor.h"

ProblemFixes::ProblemFixes(ScintillaEditor& editor, ProblemsView& problems)
    : QObject(&problems), editor_(editor), problems_(problems)
{
}

std::optional<Checks::Fix> ProblemFixes::fixAt(long position) const
{
    if (!problems_.upToDate() || position < 0) return std::nullopt;
    const size_t at = size_t(position);
    const long line = editor_.lineFromPosition(position);
    const Checks::Problem* nearest = nullptr;
    size_t distance = SIZE_MAX;
    for (const Checks::Problem& p : problems_.problems()) {
        if (!p.fix) continue;
        // Both ends count, so a caret just past the problem still gets its fix.
        if (at >= p.position && at <= p.position + p.length) return p.fix;
        // Problems count lines from 1, the editor from 0.
        if (p.line - 1 != line) continue;
        // For a problem at 10 of length 5, positions 7 and 18 are both 3 away; on a tie the
        // earlier in the list stays.
        const size_t away = at < p.position ? p.position - at : at - (p.position + p.length);
        if (away < distance) {
            nearest = &p;
            distance = away;
        }
    }
    if (!nearest) return std::nullopt;
    return nearest->fix;
}

std::string ProblemFixes::apply(const Checks::Fix& fix)
{
    const long start = long(fix.position);
    editor_.replaceRange(start, start + long(fix.length), fix.replacement);
    // The caret after what was put in, where the author goes on typing.
    editor_.goToPosition(start + long(fix.replacement.size()));
    // The start lies before the replaced text, so its line number still holds after the edit.
    return fix.done + " on line " + std::to_string(editor_.lineFromPosition(start) + 1);
}

void ProblemFixes::offerIn(QAction* entry, QMenu* menu, long position)
{
    offered_ = fixAt(position);
    if (!offered_) offered_ = fixAt(editor_.currentPosition());
    const QString caption = entry->text();
    entry->setVisible(offered_.has_value());
    if (offered_) entry->setText(QString::fromStdString(offered_->title));
    // The entry is the Edit menu's too: once this menu is closed (and its
    // choice, if any, made), it reads and shows as before.
    connect(
        menu, &QMenu::aboutToHide, this,
        [this, entry, caption] {
            // The menu hides before its chosen action triggers, so clearing waits for the event
            // loop; done at once, it would leave takeOffered empty.
            QTimer::singleShot(0, this, [this, entry, caption] {
                offered_.reset();
                entry->setText(caption);
                entry->setVisible(true);
            });
        },
        Qt::SingleShotConnection);
}

std::optional<Checks::Fix> ProblemFixes::takeOffered()
{
    return std::exchange(offered_, std::nullopt);
}
