/*
 * Turns paths into the forms the program stores and shows: absolute and cleaned for keeping, or
 * shortened to a pixel width for menu captions. The caller supplies the function that measures the
 * width.
 */
#include "common/FileNameText.h"

#include "common/PlainCaption.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString MinimizeFileName(const QString& FileName, const std::function<int(const QString&)>& textWidth, int MaxWidth)
{
    if (textWidth(FileName) <= MaxWidth)
        return FileName;
    const QChar separator = u'/';
    QStringList parts = FileName.split(separator);
    const QString name = parts.takeLast();
    // The root: a drive ("C:") or the empty text before the leading separator of an absolute path.
    const bool rooted = !parts.isEmpty() && (parts.front().isEmpty() || parts.front().endsWith(u':'));
    // Example: "C:/a/b/c.txt" splits into the root "C:/", the folders a and b, and the name c.txt;
    // the loop then tries "C:/.../b/c.txt" and "C:/.../c.txt" before the rootless forms.
    const QString root = rooted ? parts.takeFirst() + separator : QString();
    for (qsizetype dropped = 1; dropped <= parts.size(); ++dropped) {
        QStringList kept = parts.mid(dropped);
        kept.prepend(QStringLiteral("..."));
        kept.append(name);
        const QString candidate = root + kept.join(separator);
        if (textWidth(candidate) <= MaxWidth)
            return candidate;
    }
    const QString withoutRoot = QStringLiteral("...") + separator + name;
    if (textWidth(withoutRoot) <= MaxWidth)
        return withoutRoot;
    return name;
}

QString AbsoluteFilePath(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    // cleanPath folds "." and ".." segments, so "../x" from /home/u gives /home/x.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString RecentFileMenuCaption(const QString& FileName, const std::function<int(const QString&)>& textWidth)
{
    return PlainCaption(MinimizeFileName(FileName, textWidth, 400));
}
