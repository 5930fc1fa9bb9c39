#pragma once
// The mail component's entry points: start-up, and one factory per object it hands out
// (e-mail object, web-archive converter, bundle), as the programs' factory controls did.
#include "EmailBundle.h"
#include "EmailObject.h"
#include "MhtConverter.h"

#include <memory>

// Sets up GMime. Programs call it in main before any thread starts; calling it again is harmless.
void MailComponentInit();

// A new, empty e-mail object of our own (with Date and Message-Id).
std::unique_ptr<EmailObject> NewEmail();
std::unique_ptr<MhtConverter> NewMhtConverter();
std::unique_ptr<EmailBundle> NewEmailBundle();
// Loads an ".eml" file into a new e-mail object (a 0-byte file gives an empty one); raises
// MailError when the file cannot be read.
std::unique_ptr<EmailObject> LoadEmailFile(const QString& path);
