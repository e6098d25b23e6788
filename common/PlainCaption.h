#pragma once
// Captions of menu items and buttons made from the user's texts (file paths, structure names):
// Qt takes an "&" in a caption as the mark of a mnemonic and hides it.
#include <QString>

// The text as a caption that shows it as it stands: every "&" doubled.
QString PlainCaption(const QString& text);
