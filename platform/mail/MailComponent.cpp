/*
 * Starts GMime once per process and hands out new mail objects as unique_ptr, so each caller owns
 * what it gets.
 */
#include "MailComponent.h"

#include <gmime/gmime.h>
#include <mutex>

void MailComponentInit() {
    // std::call_once runs g_mime_init only on the first call, even when threads race.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::unique_ptr<EmailObject> NewEmail() { return std::make_unique<EmailObject>(); }
std::unique_ptr<MhtConverter> NewMhtConverter() { return std::make_unique<MhtConverter>(); }
std::unique_ptr<EmailBundle> NewEmailBundle() { return std::make_unique<EmailBundle>(); }
std::unique_ptr<EmailObject> LoadEmailFile(const QString& path) { return EmailObject::fromFile(path); }
