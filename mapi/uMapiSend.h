#pragma once
// Turning a Simple MAPI message into a message file and handing it to the editor.
#include "mapton.h"

#include <QString>

// The text of a MAPI string: UTF-8 when the caller says so or the bytes are valid UTF-8, else
// Windows-1252. A null pointer is the empty text.
QString MapiText(const char* s, bool utf8);
// An address without a leading "SMTP:" (only at the start: "Bob <SMTP:b@x>" stays as it is).
QString MapiAddress(const QString& address);

// Writes the message to a new work directory and starts the editor on it with "/MapiSend=<file>";
// the directory then belongs to the editor. SUCCESS_SUCCESS, or MAPI_E_FAILURE when there is no
// message, no work directory, no editor, or the editor does not start (the directory is removed).
// Raises nothing.
ULONG SendMapiMessage(const MapiMessage* message, ULONG callReserved) noexcept;
