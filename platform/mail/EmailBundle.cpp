/*
 * Owns a batch's e-mail objects in the order they were added. Null objects are refused, and
 * indexes outside 0..count-1 raise MailError.
 */
#include "EmailBundle.h"

void EmailBundle::addEmail(std::unique_ptr<EmailObject> email) {
    if (!email)
        throw MailError(QStringLiteral("No e-mail object to add"));
    m_emails.push_back(std::move(email));
}

EmailObject& EmailBundle::getEmail(int index) const {
    if (index < 0 || index >= messageCount())
        throw MailError(QStringLiteral("Bundle index %1 out of range").arg(index));
    return *m_emails[size_t(index)];
}
