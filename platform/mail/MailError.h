#pragma once
// Errors of the mail component: a message that cannot be read or written, an index out of range,
// a file that cannot be attached or saved.
#include "core/NuvixError.h"

class MailError : public NuvixError {
public:
    using NuvixError::NuvixError;
};
