#pragma once
// Dates and times on the view's labels and on the image, in the user's locale as the system shows
// them: the short date format and the long time format (without a time zone). File names as the
// labels, the caption and the thumbnail grid show them, all spelled alike (DisplayPathText).

#include <QDate>
#include <QString>
#include <QTime>

namespace calidarix {

QString ShortDateText(const QDate &date);
QString LongTimeText(const QTime &time);

// The bare name of a file as shown: its own name without its last four characters (the extension and
// its dot).
QString BareFileNameText(const QString &fileName);
// The folder of a file as the caption shows it, with its final "/".
QString FolderCaptionText(const QString &fileName);

} // namespace calidarix
