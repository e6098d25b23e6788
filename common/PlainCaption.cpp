/*
 * Doubles each ampersand so that Qt shows it instead of marking a mnemonic.
 */
#include "common/PlainCaption.h"

QString PlainCaption(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
