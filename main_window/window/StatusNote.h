#pragma once

#include <QLabel>

// A note in the status line that is never cut and never hidden: it shows its
// text whole where the room allows, and otherwise a brief form of it. Its
// accessible name always carries the whole text, and its tooltip the reason
// where there is one. The window's least size keeps room for the brief
// form.
class StatusNote : public QLabel {
    Q_OBJECT
public:
    explicit StatusNote(QWidget* parent = nullptr);

    // The notes it may show, brief forms of each: the least width is the
    // widest brief form's.
    void setBriefForms(const QStringList& briefForms);
    // Shows `text`, or `brief` where `text` does not fit; `reason` goes to the
    // tooltip. An empty text clears the note.
    void setNote(const QString& text, const QString& brief, const QString& reason = {});
    const QString& note() const { return text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString text_, brief_;
};
