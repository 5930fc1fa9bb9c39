#pragma once
// Text to whole numbers the way the programs convert what a user typed or a command line gave.
#include "core/NuvixError.h"

#include <QString>
#include <optional>

// A value that should be a whole number and is not.
class EConvertError : public NuvixError {
public:
    using NuvixError::NuvixError;
};

// A 32-bit whole number in decimal (a sign and blanks around it allowed); nullopt for anything
// else, an empty text included.
std::optional<int> TryStrToInt(const QString& text);
// The same; raises EConvertError "'<text>' is not a valid integer value" for anything else.
int StrToInt(const QString& text);
