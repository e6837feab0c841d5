/*
 * Decodes a path for display, the whole of it through a single decoder and never a mixture.
 */
#include "Paths.h"

#include <QString>
#include <QStringDecoder>

#include "CodePage.h"

QString shownPath(std::string_view bytes, const CodePage& codePage)
{
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? codePage.toUnicode(bytes) : text;
}
