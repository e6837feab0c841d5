/*
 * Each new note and each resize ends in fit(), which picks the long or the brief form for the
 * label's present width.
 */
#include "StatusNote.h"

StatusNote::StatusNote(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void StatusNote::setBriefForms(const QStringList& briefForms)
{
    int widest = 0;
    for (const QString& brief : briefForms)
        widest = std::max(widest, fontMetrics().horizontalAdvance(brief));
    setMinimumWidth(widest + 2 * margin() + 2 * frameWidth() + fontMetrics().averageCharWidth());
}

void StatusNote::setNote(const QString& text, const QString& brief, const QString& reason)
{
    text_ = text;
    brief_ = brief;
    setToolTip(reason);
    setAccessibleName(text);
    fit();
}

void StatusNote::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void StatusNote::fit()
{
    // Measured from text_, not from the label's own text, so that the whole note comes back once a
    // widened label has room for it again.
    const int room = contentsRect().width() - 2 * margin();
    setText(fontMetrics().horizontalAdvance(text_) <= room ? text_ : brief_);
}
